#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

/** SIGTERM and SIGINT end the standalone as its close button does: the handler only wakes the
    message thread, which dismisses whatever chooser, menu or box is open and calls
    `onQuitRequest` once they have gone. One object at a time; the previous handlers come back
    when it is destroyed. */
class QuitSignals final : private juce::Timer
{
public:
    explicit QuitSignals (std::function<void()> onQuitRequest);
    ~QuitSignals() override;

    /** Dismisses every open chooser, menu and box, then quits once they have gone. */
    void quitAfterDismissingDialogs();

    /** The longest wait for the dismissed dialogs to go before quitting all the same. */
    static constexpr int longestDismissalMs = 2000;

private:
    void timerCallback() override;

   #if JUCE_LINUX || JUCE_BSD
    void drain();

    int wakeUp[2] { -1, -1 };
   #endif
    std::function<void()> onQuitRequest;
    juce::uint32 dismissalStarted = 0;

    JUCE_DECLARE_NON_COPYABLE (QuitSignals)
};
