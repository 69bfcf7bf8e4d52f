/*
 * Runs the requests on a worker thread while the calling message thread keeps dispatching events
 * until threadComplete reports the end. An exit signal, from the cancel button or from stopThread,
 * reaches the transport through the listener and aborts the running request.
 */
#include "UploadSysexThread.h"

UploadSysexThread::UploadSysexThread (ShareTransport& t, PresetShare::Requests r)
    : juce::ThreadWithProgressWindow ("Sharing Presets...", true, true, cancelTimeoutMs, {}, nullptr),
      transport (t), requests (std::move (r))
{
    addListener (this);
}

UploadSysexThread::~UploadSysexThread()
{
    // The worker uses this object's fields: it ends before they do.
    stopThread (cancelTimeoutMs);
    // Removed after the stop, because the exit signal sent there must still reach the transport.
    removeListener (this);
}

void UploadSysexThread::threadComplete (bool userPressedCancel)
{
    cancelledByUser = userPressedCancel;
    ended = true;
}

void UploadSysexThread::run()
{
    // Progress and the stop question are both answered by this thread object, so they are valid
    // only during this call.
    result = requests ({ [this] (double done) { setProgress (done); },
                         [this] { return threadShouldExit(); } });
}

PresetShare::Result UploadSysexThread::runWithProgressWindow (ShareTransport& transport, const PresetShare::Requests& requests)
{
    UploadSysexThread worker (transport, requests);
    worker.launchThread (juce::Thread::Priority::normal);

    // Not the framework's runThread: that one spins for good once the application is quitting.
    while (! worker.ended && juce::MessageManager::getInstance()->runDispatchLoopUntil (5)) {}

    // The dispatch loop stopped before the worker reported its end, so the worker is stopped and
    // the window closed here.
    if (! worker.ended)
    {
        worker.stopThread (cancelTimeoutMs);
        worker.getAlertWindow()->exitModalState (0);
        return PresetShare::Result::cancelled;
    }

    // A cancel by the user outranks whatever result the worker stored.
    return worker.cancelledByUser ? PresetShare::Result::cancelled : worker.getResult();
}
