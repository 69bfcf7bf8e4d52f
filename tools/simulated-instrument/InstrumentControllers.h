#pragma once

#include "ParameterValueText.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <optional>

/** The instrument's panel as MIDI controllers: what a turned knob sends, and which parameter word
    an incoming control change, 14-bit pair or NRPN sets. Words are preset-record words: 0..16383
    for "float" rows, the real value for the others. */
class InstrumentControllers
{
public:
    explicit InstrumentControllers (const ParameterValueText& values);

    /** The messages for parameter k at `word`, in the instrument's order: a 14-bit pair sends its
        MSB, then (in 14-bit mode only) its LSB; an NRPN sends CC 99, 98, then the data LSB (38)
        before the data MSB (6), which completes it. */
    std::vector<juce::MidiMessage> messagesFor (int k, juce::uint16 word, int channel, bool fourteenBitMode) const;

    struct Change
    {
        int parameter;
        juce::uint16 word;
    };

    /** The change an incoming control change makes, if any. Pairs and NRPN are remembered between
        calls: an MSB sets the word alone and the LSB that follows refines it. */
    std::optional<Change> take (int controller, int value);

private:
    std::optional<Change> takeNrpn (int controller, int value);
    juce::uint16 wordFromController (int k, int value) const;
    int controllerFromWord (int k, juce::uint16 word) const;
    bool hasPair (int k) const    { return table.getMidiCCLSB (k) > 0; }

    const ParameterValueText& values;
    const QuorParametersManager& table;

    std::vector<int> lastMsb;   // per row, of 14-bit pairs
    int nrpnNumberMsb = -1, nrpnNumberLsb = -1, nrpnDataMsb = 0, nrpnDataLsb = 0;
};
