#pragma once

#include "MIDIPortsSelector.h"
#include <map>
#include <memory>
#include <vector>

/** One instrument's state machine as read from the definition file: plain records, with queries
    over them. It never changes once read, so the engine's threads may share it without a lock. */
struct StatesMachine
{
    struct State;

    /** From a poll result to the name of the state it leads to. */
    using Transitions = std::map<MIDIPortsSelector::Result, juce::String>;

    virtual ~StatesMachine() = default;

    /** Null when no state has that name. */
    const State* findState (const juce::String& name) const;

    /** The firmware images that its SendSysEx instructions send: their messageKinds other than
        the two commands, each once, "$(version)" still in them. */
    juce::StringArray getFirmwareImageNames() const;

    juce::String initialState;
    std::map<juce::String, std::unique_ptr<State>> states;

    // From the machine's own element: the device id of every MIDI exchange, the poll
    // time-out in seconds and the state a time-out leads to.
    juce::uint16 midiDeviceId = 0xFFFF;
    int timeout = -1;
    juce::String timeoutState;
};

//==============================================================================
struct StatesMachine::State
{
    struct Instruction;
    struct TextFieldInstruction;
    struct ButtonInstruction;
    struct PrintInstruction;
    struct SendSysExInstruction;
    struct WaitInstruction;
    struct GotoStateInstruction;
    struct CheckInstruction;

    using Instructions = std::vector<std::unique_ptr<Instruction>>;

    virtual ~State() = default;

    /** The attribute's text, empty when the state has none. */
    juce::String getAttribute (const juce::String& attributeName) const;

    juce::String name;
    std::map<juce::String, juce::String> attributes;   // every attribute but the name
    Instructions instructions;
    Transitions transitions;
};

/** The kinds are told apart by their run-time type. */
struct StatesMachine::State::Instruction
{
    virtual ~Instruction() = default;
};

struct StatesMachine::State::TextFieldInstruction final : public Instruction
{
    juce::String name, text;
    bool visible = true;
};

struct StatesMachine::State::ButtonInstruction final : public Instruction
{
    juce::String name, text, state, gotoState;
};

struct StatesMachine::State::PrintInstruction final : public Instruction
{
    juce::String text;
    bool flag = false;
};

struct StatesMachine::State::SendSysExInstruction final : public Instruction
{
    /** Every messageKind but these two names a firmware image. */
    bool isEraseCommand() const           { return messageKind == "erase"; }
    bool isPanelStateCommand() const      { return messageKind == "panel update state"; }

    juce::String messageKind, endPollingMode;
    int packetSize = 256;
    float waitTime = 0.5f;
    Transitions transitions;
};

struct StatesMachine::State::WaitInstruction final : public Instruction
{
    float time = 0.0f;
};

struct StatesMachine::State::GotoStateInstruction final : public Instruction
{
    juce::String state;
};

struct StatesMachine::State::CheckInstruction final : public Instruction
{
    juce::String name;
    bool value = false;
    Instructions instructions;
};
