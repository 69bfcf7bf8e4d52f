#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <atomic>

/** Passes a port's messages on to the callback given at opening, with a null source, only
    between start() and stop(). stop() returns once no call is running (unless it is made from
    within one), so the callback's owner may go away right after it. */
class MidiDeliveryGate final  : public juce::MidiInputCallback
{
public:
    explicit MidiDeliveryGate (juce::MidiInputCallback& target);

    void start();
    void stop();

    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage&) override;
    void handlePartialSysexMessage (juce::MidiInput*, const juce::uint8* data, int numBytesSoFar, double timeStamp) override;

private:
    juce::MidiInputCallback& target;
    std::atomic<bool> started { false };
    juce::CriticalSection deliveryLock;   // re-entrant: the callback may stop its own port

    JUCE_DECLARE_NON_COPYABLE (MidiDeliveryGate)
};
