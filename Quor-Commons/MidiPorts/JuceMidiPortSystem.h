#pragma once

#include "QuorMidiPortSystem.h"

/** The system's MIDI ports in the order JUCE lists them: inputs through JUCE, outputs straight
    to the ALSA sequencer (AlsaMidiOutputWriter). */
class JuceMidiPortSystem final  : public QuorMidiPortSystem
{
public:
    juce::StringArray getInputNames() override;
    juce::StringArray getOutputNames() override;

    std::unique_ptr<QuorMidiInputPort> openInput (int index, juce::MidiInputCallback& callback) override;
    std::unique_ptr<QuorMidiOutputPort> openOutput (int index) override;
};
