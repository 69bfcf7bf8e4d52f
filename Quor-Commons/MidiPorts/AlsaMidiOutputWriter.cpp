#include "AlsaMidiOutputWriter.h"

AlsaMidiOutputWriter::AlsaMidiOutputWriter (std::unique_ptr<AlsaSequencerOutput> s, std::unique_ptr<MidiPacerClock> c)
    : sequencer (std::move (s)), clock (std::move (c)), pacer (*clock)
{
}

AlsaMidiOutputWriter::~AlsaMidiOutputWriter()
{
    // Past the pacer, which closing interrupted: one byte fits in any device's buffer.
    events.endUnfinishedSysex ([this] (snd_seq_event_t& event, size_t) { return sequencer->output (event) >= 0; });
}

bool AlsaMidiOutputWriter::write (const juce::uint8* bytes, const std::vector<QueuedMidiOutputPort::Unit>& units)
{
    // Whole messages and raw packets alike are one stream: a SysEx may run on across packets.
    return events.write (bytes, QueuedMidiOutputPort::bytesIn (units),
                         [this] (snd_seq_event_t& event, size_t wireBytes) { return send (event, wireBytes); });
}

void AlsaMidiOutputWriter::interrupt()
{
    interrupted = true;
    clock->interrupt();
}

bool AlsaMidiOutputWriter::send (snd_seq_event_t& event, size_t wireBytes)
{
    return ! interrupted.load() && pacer.admit (wireBytes) && sequencer->output (event) >= 0;
}
