#pragma once

#include <alsa/asoundlib.h>
#include <cstddef>
#include <cstdint>
#include <functional>

/** Turns the bytes handed to an output into ALSA sequencer events, in order. SysEx bytes, whole
    or in fragments across calls, become raw SysEx events of their bytes as given, none larger
    than maxSysexEventBytes; other messages go through alsa-lib's encoder. */
class AlsaMidiEventStream
{
public:
    static constexpr size_t maxSysexEventBytes = 256;

    /** Takes each event, with the number of bytes it puts on the wire; false stops the stream. */
    using EventSink = std::function<bool (snd_seq_event_t& event, size_t wireBytes)>;

    AlsaMidiEventStream();
    ~AlsaMidiEventStream();

    /** The sink sees an event before the next one is built; a SysEx event points into `bytes`.
        False when the sink stopped the stream. */
    bool write (const uint8_t* bytes, size_t size, const EventSink& sink);

private:
    size_t sysexRunLength (const uint8_t* bytes, size_t size);
    size_t encodeShortMessage (const uint8_t* bytes, size_t size, const EventSink& sink, bool& stopped);

    snd_midi_event_t* encoder = nullptr;
    size_t encodedBytes = 0;   // of the short message the encoder is collecting
    bool insideSysex = false;

    AlsaMidiEventStream (const AlsaMidiEventStream&) = delete;
    AlsaMidiEventStream& operator= (const AlsaMidiEventStream&) = delete;
};
