/*
 * Runs a share as a chain of steps in which a failure ends the rest: check the service address,
 * copy the presets, upload the copies, request the e-mail. The steps that use the network go
 * through the caller's runner, which may put them on another thread, and the outcome becomes a
 * Report for the panel.
 */
#include "PresetShare.h"
#include "SharedPresetCopies.h"

PresetShare::Report PresetShare::send (const ShareServiceAddress& service, const juce::Array<juce::File>& presets,
                                       const ShareMessage& message, const Services& services)
{
    if (! service.isUsable())
        return failure (Result::notSetUp, service.getProblem());

    // Lives until this function returns, so the copies exist throughout the requests and each
    // return below also removes them.
    SharedPresetCopies copies (services.temporaryFolder);

    for (const auto& preset : presets)
        if (! copies.add (preset))
            return failure (Result::copyFailed, "Could not copy the preset \"" + preset.getFileName()
                                                    + "\" for sharing. Nothing was sent.");

    // The lambda captures locals by reference, so the runner must not return while it is still
    // executing.
    auto result = services.runRequests (services.transport, [&] (const ShareUploader::Progress& progress)
    {
        return sendRequests (services.transport, service, copies, message, progress);
    });

    // A cancel was the user's own choice, so like a success it gets no box.
    if (result == Result::shared || result == Result::cancelled)
        return { result, {}, {} };

    return failure (result, failedText);
}

PresetShare::Result PresetShare::sendRequests (ShareTransport& transport, const ShareServiceAddress& service,
                                               const SharedPresetCopies& copies, const ShareMessage& message,
                                               const ShareUploader::Progress& progress)
{
    switch (ShareUploader::uploadAll (transport, service.getUploadEndpoint(), copies.getPaths(), progress))
    {
        case ShareUploader::Outcome::cancelled:  return Result::cancelled;
        case ShareUploader::Outcome::failed:     return Result::uploadFailed;
        case ShareUploader::Outcome::uploaded:   break;
    }

    // Reached only when every upload succeeded. The uploader has deleted the copies by now, but
    // their names come from the stored paths, not from the disk.
    auto status = transport.get (ShareEmailRequest::build (service.getEmailEndpoint(), copies.getFileNames(), message));

    // A request aborted by the cancel returns no status: it is a cancel, not a failure.
    if (progress.shouldStop())
        return Result::cancelled;

    return ShareTransport::succeeded (status) ? Result::shared : Result::emailFailed;
}
