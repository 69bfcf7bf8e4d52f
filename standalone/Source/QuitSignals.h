#pragma once

#include <juce_events/juce_events.h>
#include <functional>

/** SIGTERM and SIGINT end the standalone as its close button does: the handler only wakes the
    message thread, which then calls `onQuitRequest`. One object at a time; the previous
    handlers come back when it is destroyed. */
class QuitSignals final
{
public:
    explicit QuitSignals (std::function<void()> onQuitRequest);
    ~QuitSignals();

private:
   #if JUCE_LINUX || JUCE_BSD
    void drain();

    int wakeUp[2] { -1, -1 };
   #endif
    std::function<void()> onQuitRequest;

    JUCE_DECLARE_NON_COPYABLE (QuitSignals)
};
