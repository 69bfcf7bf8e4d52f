#pragma once

#include "QuorMidiPortSystem.h"

/** The system's MIDI ports through JUCE, in the order JUCE lists them. */
class JuceMidiPortSystem final  : public QuorMidiPortSystem
{
public:
    juce::StringArray getInputNames() override;
    juce::StringArray getOutputNames() override;

    std::unique_ptr<QuorMidiInputPort> openInput (int index, juce::MidiInputCallback& callback) override;
    std::unique_ptr<QuorMidiOutputPort> openOutput (int index) override;
};
