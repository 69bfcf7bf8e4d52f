#pragma once

#include "MessageLog.h"
#include "SimulatedTembrel.h"
#include "VirtualMidiDevice.h"

#include <mutex>

/** One simulated instrument on its virtual MIDI port: incoming messages and console commands are
    handed to it one at a time, and what it answers is sent and logged. The port opens in start(),
    so that commands given at start-up are in force before anyone can connect. */
class InstrumentDevice
{
public:
    InstrumentDevice (const juce::String& name, const TembrelSysex::Bank& bank, MessageLog& log);

    /** Opens the port; false when the name cannot be served there. */
    bool start (const juce::File& folder);
    const juce::String& getName() const noexcept    { return name; }

    /** Runs one console command; true when it asks the program to end. */
    bool perform (const juce::String& command);

private:
    void received (const juce::MidiMessage& message);
    void send (const InstrumentOutcome& outcome);

    const juce::String name;
    MessageLog& log;
    std::mutex lock;   // one message or command at a time, and their answers in order
    SimulatedTembrel instrument;
    bool pacing = false;
    std::unique_ptr<VirtualMidiDevice> port;   // last, so that its thread stops first

    JUCE_DECLARE_NON_COPYABLE (InstrumentDevice)
};
