#pragma once

#include "QuorMidiPortSystem.h"

#include <juce_data_structures/juce_data_structures.h>
#include <functional>
#include <memory>

/** The MIDI input and output that the program holds for its plug-in, and the port lists, numbered
    as the plug-in numbers them. What arrives at the input goes to the plug-in as port-sharing
    messages, from the input's thread. Safe to use from any thread; sending never waits for the device. */
class MidiPortHandlerPorts  : private juce::MidiInputCallback
{
public:
    using MessageSender = std::function<void (const juce::ValueTree&)>;

    /** An open is tried again every retryDelayMs until it succeeds or maxRetryMs have passed. */
    static constexpr int retryDelayMs = 10, maxRetryMs = 1000;

    MidiPortHandlerPorts (std::shared_ptr<QuorMidiPortSystem> system, MessageSender toPlugin);
    ~MidiPortHandlerPorts() override;

    void rescanMidiPorts();
    /** Closes the open input first; on failure none stays open. A name not in the list is looked
        for again after a rescan. */
    bool openMidiIn (const juce::String& name);
    bool openMidiOut (const juce::String& name);
    void closeMidiPorts();

    /** Queued on the open output, which waits for a slow device; dropped when none is open. The
        first message to find the output's device gone closes the output and tells the plug-in
        "openMidiOut-FAIL". */
    void sendMessageNow (const juce::MidiMessage& message);

private:
    int findAfterRescan (const juce::StringArray& names, const juce::String& name);
    void closeInput();

    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override;
    void handlePartialSysexMessage (juce::MidiInput*, const juce::uint8*, int numBytesSoFar, double) override;

    const std::shared_ptr<QuorMidiPortSystem> system;
    const MessageSender toPlugin;

    juce::CriticalSection lock;   // guards the lists and the ports
    juce::StringArray inputNames, outputNames;
    std::unique_ptr<QuorMidiInputPort> midiInput;
    std::unique_ptr<QuorMidiOutputPort> midiOutput;

    JUCE_DECLARE_NON_COPYABLE (MidiPortHandlerPorts)
};
