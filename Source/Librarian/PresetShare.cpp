/*
 * Carries out one send in a fixed order: address check, copies, uploads, mail request. The first
 * step that does not succeed returns its report, and the later ones do not run.
 */
#include "PresetShare.h"
#include "SharedPresetCopies.h"

PresetShare::Report PresetShare::send (const ShareServiceAddress& service, const juce::Array<juce::File>& presets,
                                       const ShareMessage& message, const Services& services)
{
    if (! service.isUsable())
        return failure (Result::notSetUp, service.getProblem());

    SharedPresetCopies copies (services.temporaryFolder);

    for (const auto& preset : presets)
        if (! copies.add (preset))
            return failure (Result::copyFailed, "Could not copy the preset \"" + preset.getFileName()
                                                    + "\" for sharing. Nothing was sent.");

    switch (services.runUploads (services.transport, service.getUploadEndpoint(), copies.getPaths()))
    {
        case ShareUploader::Outcome::cancelled:  return { Result::cancelled, {}, {} };
        case ShareUploader::Outcome::failed:     return failure (Result::uploadFailed, failedText);
        case ShareUploader::Outcome::uploaded:   break;
    }

    // Names the files as the copies are called, not the originals, because the copies are what was
    // uploaded and what the mail has to refer to.
    auto request = ShareEmailRequest::build (service.getEmailEndpoint(), copies.getFileNames(), message);

    if (! ShareTransport::succeeded (services.transport.get (request)))
        return failure (Result::emailFailed, failedText);

    return { Result::shared, {}, {} };
}
