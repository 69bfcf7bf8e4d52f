#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <vector>

/** Cuts a stream of raw MIDI bytes, which may arrive in pieces of any size, into whole messages.
    The stream carries no running status. Messages and SysEx progress go to the callback with a
    null source, the way a JUCE MidiInput reports them. */
class MidiStreamParser
{
public:
    /** The longest SysEx taken, F0 and F7 included. A longer one is dropped whole, so that a
        peer cannot make us buffer without limit. */
    static constexpr size_t maxSysexSize = 1 << 20;

    /** Parses the bytes of one read; ends with a progress report when a SysEx grew and is still open. */
    void push (const juce::uint8* data, size_t size, double timeStamp, juce::MidiInputCallback& callback);

    /** Drops whatever message is incomplete, as when the connection carrying it closed. */
    void reset();

    /** True when the bytes are exactly one message that this parser would deliver unchanged. */
    static bool isWholeMessage (const void* data, size_t size);

private:
    void pushStatus (juce::uint8 status, double timeStamp, juce::MidiInputCallback& callback);
    void pushData (juce::uint8 byte, double timeStamp, juce::MidiInputCallback& callback);
    void deliver (double timeStamp, juce::MidiInputCallback& callback);

    std::vector<juce::uint8> pending;   // the message being assembled, status byte first
    size_t expectedSize = 0;            // of a short message; 0 while none is open
    bool inSysex = false, sysexTooLong = false, sysexGrew = false;
    double sysexTime = 0;
};
