#pragma once

#include "AlsaMidiEventStream.h"
#include "AlsaSequencerOutput.h"
#include "MidiWirePacer.h"
#include "QueuedMidiOutputPort.h"

#include <atomic>

/** Writes a queued output's bytes to a real port as sequencer events, paced to the wire so that
    the device's buffer never overflows. A failed event output is a device gone (-ENOENT, -ENODEV:
    see AlsaSequencerOutput), as a vanished virtual device is. */
class AlsaMidiOutputWriter final  : public QueuedMidiOutputPort::Writer
{
public:
    AlsaMidiOutputWriter (std::unique_ptr<AlsaSequencerOutput> sequencer, std::unique_ptr<MidiPacerClock> clock);
    /** Ends with F7 a SysEx that closing cut short. */
    ~AlsaMidiOutputWriter() override;

    /** False when alsa-lib could not allocate the event encoder: every write would fail. */
    bool isReady() const noexcept    { return events.isReady(); }

    bool write (const juce::uint8* bytes, const std::vector<QueuedMidiOutputPort::Unit>& units) override;
    void interrupt() override;

private:
    bool send (snd_seq_event_t& event, size_t wireBytes);

    const std::unique_ptr<AlsaSequencerOutput> sequencer;
    const std::unique_ptr<MidiPacerClock> clock;
    MidiWirePacer pacer;
    AlsaMidiEventStream events;
    std::atomic<bool> interrupted { false };
};
