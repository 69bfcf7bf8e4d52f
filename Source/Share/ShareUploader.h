#pragma once

#include "ShareTransport.h"
#include <functional>

/** Uploads the copies one after the other, deleting each once the service has taken it. A
    reply other than 2xx stops the run: the e-mail must not announce a preset that is missing. */
class ShareUploader
{
public:
    enum class Outcome { uploaded, failed, cancelled };

    struct Progress
    {
        std::function<void (double)> report;       // fraction done, after each upload
        std::function<bool()> shouldStop;          // polled before each upload
    };

    static Outcome uploadAll (ShareTransport& transport, const juce::URL& endpoint,
                              const juce::StringArray& copyPaths, const Progress& progress);
};
