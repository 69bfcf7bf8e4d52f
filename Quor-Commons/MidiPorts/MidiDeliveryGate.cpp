/*
 * Forwards MIDI input to a target callback while started, using one lock to make stopping wait for
 * a delivery under way.
 */
#include "MidiDeliveryGate.h"

MidiDeliveryGate::MidiDeliveryGate (juce::MidiInputCallback& t) : target (t) {}

void MidiDeliveryGate::start()
{
    started = true;
}

void MidiDeliveryGate::stop()
{
    // Cleared before the lock is taken: a delivery that gets the lock later sees it and forwards
    // nothing.
    started = false;
    const juce::ScopedLock waitForCallInProgress (deliveryLock);
}

void MidiDeliveryGate::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    const juce::ScopedLock sl (deliveryLock);

    if (started.load())
        target.handleIncomingMidiMessage (nullptr, message);
}

void MidiDeliveryGate::handlePartialSysexMessage (juce::MidiInput*, const juce::uint8* data, int numBytesSoFar, double timeStamp)
{
    const juce::ScopedLock sl (deliveryLock);

    if (started.load())
        target.handlePartialSysexMessage (nullptr, data, numBytesSoFar, timeStamp);
}
