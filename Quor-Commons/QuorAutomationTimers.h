#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <array>

/** Brackets changes that come from the instrument in host automation gestures: a gesture
    opens with a parameter's first change and closes 750 ms after its last one.
    Lives and runs on the message thread, where the host wrappers accept gestures. */
class QuorAutomationTimers : public juce::MultiTimer
{
public:
    static constexpr int numGestures = 200;
    static constexpr int gestureMilliseconds = 750;

    explicit QuorAutomationTimers (juce::AudioProcessor& processor);
    ~QuorAutomationTimers() override;

    void startAutomation (int index);
    void timerCallback (int timerId) override;

    bool isInGesture (int index) const    { return juce::isPositiveAndBelow (index, numGestures) && inGesture[(size_t) index]; }
    int getLastParam() const noexcept     { return lastParam; }

private:
    juce::AudioProcessor& owner;
    std::array<bool, numGestures> inGesture {};
    std::array<juce::uint32, numGestures> lastChange {};   // millisecond counter at each parameter's last change
    int lastParam = -1;
};
