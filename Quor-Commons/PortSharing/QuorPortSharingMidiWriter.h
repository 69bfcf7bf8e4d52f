#pragma once

#include "QueuedMidiOutputPort.h"

#include <atomic>
#include <functional>

/** Writes a client's queued MIDI to the port-handler program: each message as its own
    "MidiMessage" payload, in order. A payload the connection cannot take (the program is gone,
    or not back yet) is dropped and the next one tried, so that a relaunched program is reached
    again; only interrupt() ends the writing. */
class QuorPortSharingMidiWriter final  : public QueuedMidiOutputPort::Writer
{
public:
    /** sendPayload waits while the program is there and reads slowly; onInterrupt must end such a wait. */
    QuorPortSharingMidiWriter (std::function<bool (const juce::MemoryBlock&)> sendPayload, std::function<void()> onInterrupt);

    bool write (const juce::uint8* bytes, const std::vector<QueuedMidiOutputPort::Unit>& units) override;
    void interrupt() override;

private:
    const std::function<bool (const juce::MemoryBlock&)> sendPayload;
    const std::function<void()> onInterrupt;
    std::atomic<bool> interrupted { false };
};
