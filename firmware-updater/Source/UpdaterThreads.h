#pragma once

#include <juce_events/juce_events.h>
#include <functional>

/** Waiting and message-thread calls for the updater's worker, all of which give up as soon as
    the calling juce::Thread is asked to exit, so that stopping a worker never needs a kill. */
namespace UpdaterThreads
{
    /** True when the calling thread is a juce::Thread that has been asked to exit. */
    bool shouldExit();

    /** Sleeps for `milliseconds`; false, and at once, when the calling thread is asked to exit. */
    bool pause (int milliseconds);

    /** Runs `function` on the message thread and waits until it has run; false when it was
        abandoned (the calling thread was asked to exit first, or the message loop is gone).
        On the message thread itself, and on threads that are not juce::Threads, it runs at once. */
    bool callOnMessageThread (const std::function<void()>& function);
}
