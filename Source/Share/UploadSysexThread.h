#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "PresetShare.h"
#include <atomic>

/** Runs a share's requests (the uploads, then the e-mail request) in a worker behind a modal
    progress window, so the message thread stays free however slowly the service answers. Its
    cancel button also aborts the request in flight, so the worker ends well before the window
    would kill it. */
class UploadSysexThread final : public juce::ThreadWithProgressWindow,
                                private juce::Thread::Listener
{
public:
    static constexpr int cancelTimeoutMs = 10000;

    UploadSysexThread (ShareTransport& transport, PresetShare::Requests requests);
    ~UploadSysexThread() override;

    void run() override;
    void threadComplete (bool userPressedCancel) override;

    /** Valid once runThread returned true. */
    PresetShare::Result getResult() const noexcept    { return result; }

    /** Runs the requests with the window: the panel's request runner. */
    static PresetShare::Result runWithProgressWindow (ShareTransport&, const PresetShare::Requests& requests);

private:
    void exitSignalSent() override    { transport.cancel(); }

    ShareTransport& transport;
    const PresetShare::Requests requests;
    std::atomic<PresetShare::Result> result { PresetShare::Result::cancelled };
    bool ended = false, cancelledByUser = false;   // message thread only
};
