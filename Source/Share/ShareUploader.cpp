#include "ShareUploader.h"

ShareUploader::Outcome ShareUploader::uploadAll (ShareTransport& transport, const juce::URL& endpoint,
                                                 const juce::StringArray& copyPaths, const Progress& progress)
{
    for (int i = 0; i < copyPaths.size(); ++i)
    {
        if (progress.shouldStop())
            return Outcome::cancelled;

        juce::File copy (copyPaths[i]);
        auto status = transport.upload (endpoint, copy);

        // A request aborted by the cancel returns no status: it is a cancel, not a failure.
        if (progress.shouldStop())
            return Outcome::cancelled;

        if (! ShareTransport::succeeded (status))
            return Outcome::failed;

        copy.deleteFile();
        progress.report ((i + 1) / (double) copyPaths.size());
    }

    return Outcome::uploaded;
}
