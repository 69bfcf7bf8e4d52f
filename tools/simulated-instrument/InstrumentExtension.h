#pragma once

#include "InstrumentOutcome.h"

#include <juce_audio_basics/juce_audio_basics.h>

class SimulatedTembrel;

/** Further behaviour plugged into the simulated instrument, such as the firmware updater's
    identity, bootloader, erase and firmware messages. An extension sees every incoming message
    before the instrument does, so that a mode such as the bootloader can take over, and the
    console commands that the instrument does not know. */
class InstrumentExtension
{
public:
    virtual ~InstrumentExtension() = default;

    /** True when the extension took the message; `outcome` then holds its description and replies. */
    virtual bool receive (SimulatedTembrel& instrument, const juce::MidiMessage& message, InstrumentOutcome& outcome) = 0;

    /** True when the extension took the command, given as its blank-separated words. */
    virtual bool perform (SimulatedTembrel&, const juce::StringArray&, InstrumentOutcome&)    { return false; }
};
