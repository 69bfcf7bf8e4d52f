#include "AlsaMidiEventStream.h"

#include <algorithm>

namespace
{
    constexpr uint8_t sysexStart = 0xf0, sysexEnd = 0xf7, firstRealTime = 0xf8;

    // Room for the longest short message; the encoder never sees SysEx here.
    constexpr size_t encoderBufferBytes = 16;

    bool endsSysex (uint8_t byte)   { return byte >= 0x80 && byte < firstRealTime && byte != sysexEnd; }
}

AlsaMidiEventStream::AlsaMidiEventStream()
{
    if (snd_midi_event_new (encoderBufferBytes, &encoder) < 0)
        encoder = nullptr;
}

AlsaMidiEventStream::~AlsaMidiEventStream()
{
    if (encoder != nullptr)
        snd_midi_event_free (encoder);
}

bool AlsaMidiEventStream::write (const uint8_t* bytes, size_t size, const EventSink& sink)
{
    if (! isReady())
        return false;

    while (size > 0)
    {
        size_t consumed = 0;

        if (insideSysex || bytes[0] == sysexStart)
        {
            consumed = sysexRunLength (bytes, size);

            if (consumed > 0 && ! emitSysex (bytes, consumed, sink))
                return false;
        }
        else
        {
            bool stopped = false;
            consumed = encodeShortMessage (bytes, size, sink, stopped);

            if (stopped)
                return false;
        }

        bytes += consumed;
        size -= consumed;
    }

    return true;
}

void AlsaMidiEventStream::endUnfinishedSysex (const EventSink& sink)
{
    if (! sysexOpenOnWire)
        return;

    insideSysex = false;
    const uint8_t end[] = { sysexEnd };
    emitSysex (end, sizeof (end), sink);
}

bool AlsaMidiEventStream::emitSysex (const uint8_t* bytes, size_t size, const EventSink& sink)
{
    snd_seq_event_t event;
    snd_seq_ev_clear (&event);
    snd_seq_ev_set_sysex (&event, (unsigned int) size, const_cast<uint8_t*> (bytes));

    if (! sink (event, size))
        return false;

    sysexOpenOnWire = bytes[size - 1] != sysexEnd;
    return true;
}

/** How many of the bytes, of the SysEx under way, go in its next event. A status byte other than
    real time ends the SysEx unfinished, as on the wire. */
size_t AlsaMidiEventStream::sysexRunLength (const uint8_t* bytes, size_t size)
{
    const auto limit = std::min (size, maxSysexEventBytes);
    size_t length = 0;

    if (! insideSysex)
    {
        snd_midi_event_reset_encode (encoder);   // a message left unfinished ends here
        encodedBytes = 0;
        insideSysex = true;
        length = 1;
    }

    for (; length < limit; ++length)
    {
        if (bytes[length] == sysexEnd)
        {
            insideSysex = false;
            return length + 1;
        }

        if (endsSysex (bytes[length]))
        {
            insideSysex = false;
            return length;
        }
    }

    return length;
}

/** Feeds the encoder up to the end of one message and hands on the event it completes. */
size_t AlsaMidiEventStream::encodeShortMessage (const uint8_t* bytes, size_t size, const EventSink& sink, bool& stopped)
{
    // The encoder would swallow a SysEx start: it never sees one.
    const auto beforeSysex = (size_t) (std::find (bytes, bytes + size, sysexStart) - bytes);

    snd_seq_event_t event;
    snd_seq_ev_clear (&event);

    const auto consumed = snd_midi_event_encode (encoder, bytes, (long) beforeSysex, &event);

    if (consumed <= 0)
        return beforeSysex;   // what the encoder refuses could not leave as MIDI anyway

    encodedBytes += (size_t) consumed;

    if (event.type != SND_SEQ_EVENT_NONE)
    {
        stopped = ! sink (event, encodedBytes);
        encodedBytes = 0;

        if (! stopped)
            sysexOpenOnWire = false;   // its status byte ends, on the wire, a SysEx left open
    }

    return (size_t) consumed;
}
