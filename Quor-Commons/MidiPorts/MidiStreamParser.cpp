#include "MidiStreamParser.h"

#include <algorithm>

namespace
{
    constexpr juce::uint8 sysexStart = 0xf0, sysexEnd = 0xf7;

    bool isStatus (juce::uint8 byte)     { return byte >= 0x80; }
    bool isRealtime (juce::uint8 byte)   { return byte >= 0xf8; }

    /** The size of the message a status byte opens; 0 for undefined ones (F4, F5, F9, FD), which
        carry nothing and are dropped. SysEx (F0) and its end (F7) are handled apart. */
    size_t messageSize (juce::uint8 status)
    {
        if (status < 0xf0)
            return (status & 0xe0) == 0xc0 ? 2 : 3;

        switch (status)
        {
            case 0xf1: case 0xf3: return 2;
            case 0xf2:            return 3;
            case 0xf4: case 0xf5: case 0xf9: case 0xfd: return 0;
            default:              return 1;
        }
    }
}

//==============================================================================
void MidiStreamParser::push (const juce::uint8* data, size_t size, double timeStamp, juce::MidiInputCallback& callback)
{
    sysexGrew = false;

    for (size_t i = 0; i < size; ++i)
    {
        if (isStatus (data[i]))
            pushStatus (data[i], timeStamp, callback);
        else
            pushData (data[i], timeStamp, callback);
    }

    if (inSysex && sysexGrew && ! sysexTooLong)
        callback.handlePartialSysexMessage (nullptr, pending.data(), (int) pending.size(), sysexTime);
}

void MidiStreamParser::reset()
{
    pending.clear();
    expectedSize = 0;
    inSysex = sysexTooLong = false;
}

void MidiStreamParser::pushStatus (juce::uint8 status, double timeStamp, juce::MidiInputCallback& callback)
{
    // Real-time bytes may sit inside any message, a SysEx included: delivered at once, the message goes on.
    if (isRealtime (status))
    {
        if (messageSize (status) != 0)
            callback.handleIncomingMidiMessage (nullptr, juce::MidiMessage (&status, 1, timeStamp));

        return;
    }

    if (status == sysexEnd && inSysex)
    {
        pending.push_back (status);

        if (! sysexTooLong)
            deliver (sysexTime, callback);

        reset();
        return;
    }

    // Any other status ends the message in progress, which is dropped: an unterminated SysEx or an
    // interrupted short message is never passed on as if it were whole. A stray F7 only does that.
    reset();

    if (status == sysexStart)
    {
        pending.push_back (status);
        inSysex = sysexGrew = true;
        sysexTime = timeStamp;
    }
    else if (status != sysexEnd && messageSize (status) != 0)
    {
        pending.push_back (status);
        expectedSize = messageSize (status);

        if (expectedSize == 1)
            deliver (timeStamp, callback);
    }
}

void MidiStreamParser::pushData (juce::uint8 byte, double timeStamp, juce::MidiInputCallback& callback)
{
    if (inSysex)
    {
        if (pending.size() + 1 >= maxSysexSize)
        {
            pending.clear();
            sysexTooLong = true;
        }

        if (! sysexTooLong)
        {
            pending.push_back (byte);
            sysexGrew = true;
        }

        return;
    }

    // Data bytes with no open message are dropped: the stream has no running status.
    if (expectedSize == 0)
        return;

    pending.push_back (byte);

    if (pending.size() == expectedSize)
        deliver (timeStamp, callback);
}

void MidiStreamParser::deliver (double timeStamp, juce::MidiInputCallback& callback)
{
    callback.handleIncomingMidiMessage (nullptr, juce::MidiMessage (pending.data(), (int) pending.size(), timeStamp));
    pending.clear();
    expectedSize = 0;
}

bool MidiStreamParser::isWholeMessage (const void* data, size_t size)
{
    auto bytes = static_cast<const juce::uint8*> (data);

    if (size == 0 || ! isStatus (bytes[0]))
        return false;

    if (bytes[0] == sysexStart)
        return size >= 2 && size <= maxSysexSize && bytes[size - 1] == sysexEnd
                && std::none_of (bytes + 1, bytes + size - 1, isStatus);

    return bytes[0] != sysexEnd && messageSize (bytes[0]) == size
            && std::none_of (bytes + 1, bytes + size, isStatus);
}
