/*
 * Makes waits on a worker thread end when that thread is asked to exit, by a listener that turns
 * the exit request into an event signal. pause() waits on an event of its own.
 * callOnMessageThread() shares one event between the exit request and the end of the posted call,
 * and an atomic status settles whether that call runs or is given up.
 */
#include "UpdaterThreads.h"

#include <atomic>

namespace
{
    /** Wakes a waiting event when the thread it watches is asked to exit. */
    class ExitWaker final : private juce::Thread::Listener
    {
    public:
        ExitWaker (juce::Thread& threadToWatch, juce::WaitableEvent& eventToSignal)
            : thread (threadToWatch), event (eventToSignal)
        {
            thread.addListener (this);
        }

        ~ExitWaker() override    { thread.removeListener (this); }

    private:
        void exitSignalSent() override    { event.signal(); }

        juce::Thread& thread;
        juce::WaitableEvent& event;
    };

    /** One call handed to the message thread; whoever moves it out of `pending` first decides
        whether it runs (the message thread) or is abandoned (the waiting thread). */
    struct PendingCall
    {
        enum Status { pending, running, done, abandoned };

        explicit PendingCall (const std::function<void()>& f) : function (f) {}

        std::function<void()> function;
        std::atomic<int> status { pending };
        juce::WaitableEvent finished { true };
    };

    bool claim (PendingCall& call, int newStatus)
    {
        int expected = PendingCall::pending;
        // When both threads claim at once, one finds the call pending and wins; the other gets
        // false and must leave the function alone.
        return call.status.compare_exchange_strong (expected, newStatus);
    }

    // Waiting on the message thread for itself would deadlock, and without a message manager
    // nothing would run the call.
    bool mustRunHere()
    {
        auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
        return messageManager == nullptr
            || messageManager->isThisTheMessageThread()
            || juce::Thread::getCurrentThread() == nullptr;
    }
}

bool UpdaterThreads::shouldExit()
{
    auto* thread = juce::Thread::getCurrentThread();
    return thread != nullptr && thread->threadShouldExit();
}

bool UpdaterThreads::pause (int milliseconds)
{
    auto* thread = juce::Thread::getCurrentThread();

    if (thread == nullptr)
    {
        juce::Thread::sleep (juce::jmax (0, milliseconds));
        return true;
    }

    juce::WaitableEvent exitRequested;
    // Listening starts before the exit check below, so a request that arrives between the two
    // still ends the wait.
    ExitWaker waker (*thread, exitRequested);

    if (! thread->threadShouldExit() && milliseconds > 0)
        exitRequested.wait (milliseconds);

    return ! thread->threadShouldExit();
}

bool UpdaterThreads::callOnMessageThread (const std::function<void()>& function)
{
    if (mustRunHere())
    {
        function();
        return true;
    }

    // Shared with the posted lambda, as an abandoned call can still be queued after this method
    // has returned.
    auto call = std::make_shared<PendingCall> (function);

    auto posted = juce::MessageManager::callAsync ([call]
    {
        if (claim (*call, PendingCall::running))
        {
            call->function();
            call->status = PendingCall::done;
        }

        call->finished.signal();
    });

    if (! posted)
        return false;

    auto& thread = *juce::Thread::getCurrentThread();
    ExitWaker waker (thread, call->finished);

    while (call->status != PendingCall::done)
    {
        // A call the message thread has already begun is short: it is waited for.
        if (thread.threadShouldExit() && claim (*call, PendingCall::abandoned))
            return false;

        call->finished.wait (-1);
        // The status and the exit flag are set before the event is signalled and are read again
        // after this reset, so a signal that falls just before it is not lost.
        call->finished.reset();
    }

    return true;
}
