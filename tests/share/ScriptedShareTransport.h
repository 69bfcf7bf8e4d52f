#pragma once

#include "ShareTransport.h"

#include <atomic>
#include <functional>
#include <vector>

/** Replies as scripted and records what was asked: each upload's file name and content at the
    time of the upload, and each e-mail request. */
struct ScriptedShareTransport final : ShareTransport
{
    std::vector<int> uploadStatuses;    // per upload in order; 200 beyond the list
    int emailStatus = 200;
    std::function<void (int uploadIndex)> duringUpload;

    juce::StringArray uploadedNames;
    std::vector<juce::MemoryBlock> uploadedData;
    std::vector<juce::URL> uploadEndpoints, emailRequests;
    std::atomic<bool> cancelled { false };

    int upload (const juce::URL& endpoint, const juce::File& file) override
    {
        auto index = (int) uploadedData.size();
        uploadEndpoints.push_back (endpoint);
        uploadedNames.add (file.getFileName());
        uploadedData.emplace_back();
        file.loadFileAsData (uploadedData.back());

        if (duringUpload)
            duringUpload (index);

        if (cancelled)
            return 0;

        return index < (int) uploadStatuses.size() ? uploadStatuses[(size_t) index] : 200;
    }

    int get (const juce::URL& request) override
    {
        emailRequests.push_back (request);
        return cancelled ? 0 : emailStatus;
    }

    void cancel() override    { cancelled = true; }
};
