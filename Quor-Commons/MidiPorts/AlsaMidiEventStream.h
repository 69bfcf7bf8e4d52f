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

    /** False when alsa-lib could not allocate its encoder: every write then fails. */
    bool isReady() const noexcept    { return encoder != nullptr; }

    /** The sink sees an event before the next one is built; a SysEx event points into `bytes`.
        False when the sink stopped the stream, or the stream is not ready. */
    bool write (const uint8_t* bytes, size_t size, const EventSink& sink);

    /** Ends a SysEx whose start the sink took and whose end it did not with an F7 event, so that
        the device does not wait on a message cut short. Nothing when no SysEx is left open. */
    void endUnfinishedSysex (const EventSink& sink);

private:
    bool emitSysex (const uint8_t* bytes, size_t size, const EventSink& sink);
    size_t sysexRunLength (const uint8_t* bytes, size_t size);
    size_t encodeShortMessage (const uint8_t* bytes, size_t size, const EventSink& sink, bool& stopped);

    snd_midi_event_t* encoder = nullptr;
    size_t encodedBytes = 0;   // of the short message the encoder is collecting
    bool insideSysex = false;
    bool sysexOpenOnWire = false;   // a SysEx event without its F7 was taken, and nothing after it

    AlsaMidiEventStream (const AlsaMidiEventStream&) = delete;
    AlsaMidiEventStream& operator= (const AlsaMidiEventStream&) = delete;
};
