#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "ShareUploader.h"
#include <atomic>

/** Uploads the temporary copies in a worker behind a modal progress window. Its cancel button
    also aborts the upload in flight, so the worker ends well before the window would kill it. */
class UploadSysexThread final : public juce::ThreadWithProgressWindow,
                                private juce::Thread::Listener
{
public:
    static constexpr int cancelTimeoutMs = 10000;

    UploadSysexThread (juce::StringArray tempFiles, ShareTransport& transport, juce::URL endpoint);
    ~UploadSysexThread() override;

    void run() override;

    /** Valid once runThread returned true. */
    ShareUploader::Outcome getOutcome() const noexcept    { return outcome; }

    /** Runs the uploads with the window: the panel's upload runner. */
    static ShareUploader::Outcome runWithProgressWindow (ShareTransport&, const juce::URL& endpoint, const juce::StringArray& tempFiles);

    const juce::StringArray tempFiles;

private:
    void exitSignalSent() override    { transport.cancel(); }

    ShareTransport& transport;
    const juce::URL endpoint;
    std::atomic<ShareUploader::Outcome> outcome { ShareUploader::Outcome::cancelled };
};
