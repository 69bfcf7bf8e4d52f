#pragma once

#include "AlsaSequencerOutput.h"

#include <juce_core/juce_core.h>
#include <memory>

/** An output port of our own on the ALSA sequencer, connected to one device's port, to which it
    addresses every event: the calls it makes are listed with AlsaSequencerOutput. */
class LibasoundSequencerOutput final  : public AlsaSequencerOutput
{
public:
    /** Null when the sequencer, the port or the connection fails. `deviceIdentifier` is JUCE's,
        "<client>-<port>"; our port takes `portName`, as JUCE's does. */
    static std::unique_ptr<LibasoundSequencerOutput> open (const juce::String& deviceIdentifier, const juce::String& portName);

    ~LibasoundSequencerOutput() override;

    int output (snd_seq_event_t& event) override;

private:
    LibasoundSequencerOutput (snd_seq_t* sequencer, int port, int deviceClient, int devicePort);

    snd_seq_t* const sequencer;
    const int port, deviceClient, devicePort;

    JUCE_DECLARE_NON_COPYABLE (LibasoundSequencerOutput)
};
