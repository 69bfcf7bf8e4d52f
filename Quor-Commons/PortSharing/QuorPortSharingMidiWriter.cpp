/*
 * Takes queued bytes apart by their unit sizes and hands each message on as a serialised tree.
 * write() runs until the units are used up or interrupt(), called from another thread, sets the
 * shared atomic flag.
 */
#include "QuorPortSharingMidiWriter.h"
#include "QuorPortSharingMessages.h"

QuorPortSharingMidiWriter::QuorPortSharingMidiWriter (std::function<bool (const juce::MemoryBlock&)> send,
                                                      std::function<void()> interruptHandler)
    : sendPayload (std::move (send)), onInterrupt (std::move (interruptHandler))
{
}

bool QuorPortSharingMidiWriter::write (const juce::uint8* bytes, const std::vector<QueuedMidiOutputPort::Unit>& units)
{
    // The client queues one message per unit.
    for (const auto& unit : units)
    {
        if (interrupted)
            return false;

        const juce::MidiMessage message (bytes, (int) unit.size);
        // The result is ignored on purpose: a failed send must not stop the later units.
        sendPayload (QuorPortSharingMessages::valueTreeToMemoryBlock (QuorPortSharingMessages::createMidiMessageWithChannel (message)));
        bytes += unit.size;
    }

    return ! interrupted;
}

void QuorPortSharingMidiWriter::interrupt()
{
    // Set before the handler runs, so that a send it wakes finds the flag and write() returns
    // false.
    interrupted = true;

    if (onInterrupt)
        onInterrupt();
}
