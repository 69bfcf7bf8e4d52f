#pragma once

#include "FirmwareUpdaterException.h"
#include "StatesMachine.h"

/** Reads the updater's definition document ("StateMachines.xml") into the state machine of one
    instrument and console mode. Every error is thrown as a FirmwareUpdaterException whose
    message the application shows before it quits; nothing half-read is ever returned.

    Beyond the document's own rules, every state that a button, a jump or a time-out names must
    exist, the time-out must be above 0 and the document must hold the wanted machine, so that
    the engine never meets a state that is not there.
*/
class StatesMachineReader
{
public:
    StatesMachineReader (const juce::String& deviceName, bool consoleMode);

    std::unique_ptr<StatesMachine> parseXml (juce::XmlDocument& document) const;

    /** The result a PollingState value names; unknown names mean "no device". */
    static MIDIPortsSelector::Result resultFromName (const juce::String& value);

private:
    using State = StatesMachine::State;

    bool isWanted (const juce::XmlElement& machineElement) const;
    static std::unique_ptr<StatesMachine> readMachineSettings (const juce::XmlElement& machineElement);
    static void readStates (const juce::XmlElement& machineElement, StatesMachine& machine);
    static void checkStateTargets (const StatesMachine& machine);

    static State::Instructions parseXmlInstruction (const juce::XmlElement& parent, const StatesMachine& machine, State& state);
    static std::unique_ptr<State::Instruction> parseInstruction (const juce::XmlElement& element, const StatesMachine& machine, State& state);
    static std::unique_ptr<State::Instruction> parseSendSysEx (const juce::XmlElement& element, const StatesMachine& machine, const State& state);
    static void addTransition (const juce::XmlElement& pollingState, const StatesMachine& machine, const State& state,
                               StatesMachine::Transitions& transitions, const char* errorEnd);

    const juce::String deviceName;
    const bool consoleMode;
};
