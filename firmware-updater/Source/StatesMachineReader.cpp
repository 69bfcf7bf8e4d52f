/*
 * Turns the definition document into one checked machine and throws at the first stage that finds
 * a fault. parseXml() picks the element that fits the device name and console mode, reads its
 * settings, then its states in two passes: the first stores each state with its attributes, the
 * second reads the instructions, whose targets are looked up among the stored states.
 * parseXmlInstruction() and parseInstruction() call each other for nested Check elements. The
 * steps below parseXml() that build the machine are static and pass it along, so the reader object
 * holds just the two selection values.
 */
#include "StatesMachineReader.h"
#include "QfuLog.h"
#include "QuorNumberText.h"

namespace
{
    // Beyond these a definition means no update that ends: a day of polling, an hour of waiting,
    // ten seconds between two packets.
    constexpr int maxTimeoutSeconds = 86400;
    constexpr double maxWaitSeconds = 3600.0, maxPacketWaitMs = 10000.0;

    /** Every message ends in a line break; this completes it. */
    [[noreturn]] void fail (const juce::String& message)
    {
        throw FirmwareUpdaterException { 0, message + "\nThe app will quit." };
    }

    juce::String quoted (const juce::String& text)
    {
        return "'" + text + "'";
    }

    bool isTag (const juce::XmlElement& element, const char* tag)
    {
        return element.getTagName() == tag;   // tags are case-sensitive
    }

    juce::String boolText (bool value)
    {
        return value ? "true" : "false";
    }

    template <typename InstructionType>
    std::unique_ptr<InstructionType> make()
    {
        return std::make_unique<InstructionType>();
    }
}

StatesMachineReader::StatesMachineReader (const juce::String& deviceNameToRead, bool consoleModeToRead)
    : deviceName (deviceNameToRead), consoleMode (consoleModeToRead)
{
}

std::unique_ptr<StatesMachine> StatesMachineReader::parseXml (juce::XmlDocument& document) const
{
    auto root = document.getDocumentElement();

    // A document that cannot be parsed has a null root and gets the same message as a wrong root
    // tag.
    if (root == nullptr || ! isTag (*root, "FirmwareUpdaters"))
        fail ("<FirmwareUpdaters> must be the root element.\n");

    std::unique_ptr<StatesMachine> machine;

    for (auto* element : root->getChildIterator())
    {
        if (! isTag (*element, "FirmwareUpdater"))
            continue;

        // Checked ahead of the selection, so an unnamed machine fails the read even when it is not
        // the wanted one.
        if (element->getStringAttribute ("deviceName").isEmpty())
            fail ("deviceName argument is missing or empty.\n");

        if (! isWanted (*element))
            continue;

        auto candidate = readMachineSettings (*element);

        // The loop runs on after a match to find a second one; deviceName and consoleMode together
        // must pick one element.
        if (machine != nullptr)
            fail ("Multiple <FirmwareUpdater> elements for " + quoted (deviceName) + " with consoleMode = " + boolText (consoleMode) + ".\n");

        readStates (*element, *candidate);
        machine = std::move (candidate);
    }

    if (machine == nullptr)
        fail ("No <FirmwareUpdater> element for " + quoted (deviceName) + " with consoleMode = " + boolText (consoleMode) + ".\n");

    return machine;
}

bool StatesMachineReader::isWanted (const juce::XmlElement& machineElement) const
{
    // Just the exact text "true" means console mode; a missing attribute, or "True", counts as
    // false.
    return machineElement.getStringAttribute ("deviceName") == deviceName
        && (machineElement.getStringAttribute ("consoleMode") == "true") == consoleMode;
}

std::unique_ptr<StatesMachine> StatesMachineReader::readMachineSettings (const juce::XmlElement& e)
{
    auto machine = std::make_unique<StatesMachine>();
    auto deviceId = e.getStringAttribute ("MIDIDeviceID");
    auto timeoutText = e.getStringAttribute ("timeout");
    machine->initialState = e.getStringAttribute ("initialState");
    // Limited to one beyond each end of the range, so that any number beyond it is refused as such.
    machine->timeout = timeoutText.isEmpty() ? -1 : QuorNumberText::readInt (timeoutText, -2, maxTimeoutSeconds + 1);
    machine->timeoutState = e.getStringAttribute ("timeoutState");

    juce::String errors;

    // Faults are gathered and thrown together, so one attribute can add several lines: an empty
    // MIDIDeviceID gives both the missing and the length message.
    auto check = [&errors] (bool isBad, const char* line)
    {
        if (isBad)
            errors << line;
    };

    check (e.getStringAttribute ("communicationMode").isEmpty(), "communicationMode argument is missing or empty.\n");
    check (deviceId.isEmpty(), "MIDIDeviceID argument is missing or empty.\n");
    check (e.getStringAttribute ("fileNamePattern").isEmpty(), "fileNamePattern argument is missing or empty.\n");
    check (machine->initialState.isEmpty(), "initinalState argument is missing or empty.\n");
    check (deviceId.length() != 4, "MIDIDeviceID must have a size of 4 hexadecimal numbers.\n");
    // Capitals are required: "00FF" passes, "00ff" does not.
    check (! deviceId.containsOnly ("0123456789ABCDEF"), "MIDIDeviceID must only contain hexadecimal numbers.\n");
    // -1 is the mark for a missing attribute, so it has a message of its own and is left out of
    // the range check below.
    check (machine->timeout == -1, "timeout argument is missing or empty.\n");
    // A timeout text of 100000 arrives here as 86401 and so fails the upper bound.
    check (machine->timeout == 0 || machine->timeout < -1 || machine->timeout > maxTimeoutSeconds,
           "timeout must be a whole number of seconds from 1 to 86400.\n");
    check (machine->timeoutState.isEmpty(), "timeoutState argument is missing or empty.\n");

    if (errors.isNotEmpty())
        fail (errors);

    // The checks above leave four hex digits, at most FFFF, so the cast to 16 bits loses nothing.
    machine->midiDeviceId = (juce::uint16) deviceId.getHexValue32();
    return machine;
}

void StatesMachineReader::readStates (const juce::XmlElement& machineElement, StatesMachine& machine)
{
    for (auto* element : machineElement.getChildIterator())
    {
        if (! isTag (*element, "State"))
            continue;

        auto state = std::make_unique<State>();
        state->name = element->getStringAttribute ("name");

        for (int k = 0; k < element->getNumAttributes(); ++k)
            if (element->getAttributeName (k) != "name")
                state->attributes.emplace (element->getAttributeName (k), element->getAttributeValue (k));

        if (state->name.isEmpty())
            fail ("Missing or empty State name.\n");

        if (state->getAttribute ("pollingMode").isEmpty())
            fail ("State " + quoted (state->name) + " : pollingMode attribute is missing.\n");

        // Must come before the emplace, which would silently keep the earlier state of that name.
        if (machine.findState (state->name) != nullptr)
            fail ("State " + quoted (state->name) + " is duplicated.\n");

        // Both arguments go in by reference and the key is copied before the pointer is moved, so
        // state->name is still valid when read.
        machine.states.emplace (state->name, std::move (state));
    }

    checkStateTargets (machine);

    // Every state exists before any instruction is read, so targets may point forward.
    for (auto* element : machineElement.getChildIterator())
        if (isTag (*element, "State"))
        {
            // The first pass stored this name or threw, so at() finds it.
            auto& state = *machine.states.at (element->getStringAttribute ("name"));
            state.instructions = parseXmlInstruction (*element, machine, state);
        }
}

void StatesMachineReader::checkStateTargets (const StatesMachine& machine)
{
    if (machine.findState (machine.initialState) == nullptr)
        fail ("initialState " + quoted (machine.initialState) + " does not exist.\n");

    if (machine.findState (machine.timeoutState) == nullptr)
        fail ("timeoutState " + quoted (machine.timeoutState) + " does not exist.\n");

    // A state's own timeoutState is optional, so an empty one passes, unlike the machine's.
    for (auto& [name, state] : machine.states)
    {
        auto ownTimeoutState = state->getAttribute ("timeoutState");

        if (ownTimeoutState.isNotEmpty() && machine.findState (ownTimeoutState) == nullptr)
            fail ("State " + quoted (name) + " timeoutState " + quoted (ownTimeoutState) + " does not exist.\n");
    }
}

//==============================================================================
StatesMachine::State::Instructions StatesMachineReader::parseXmlInstruction (const juce::XmlElement& parent,
                                                                            const StatesMachine& machine, State& state)
{
    State::Instructions instructions;

    // The same state is handed down into Check elements, so a PollingState inside a Check, however
    // deep, joins the state's one transitions map and does not depend on the check.
    for (auto* element : parent.getChildIterator())
    {
        if (isTag (*element, "PollingState"))
            addTransition (*element, machine, state, state.transitions, "' does not exist.\n");
        else if (auto instruction = parseInstruction (*element, machine, state))
            instructions.push_back (std::move (instruction));
        else
            qfu_log ("Unknown instruction : " + element->getTagName());
    }

    return instructions;
}

std::unique_ptr<StatesMachine::State::Instruction> StatesMachineReader::parseInstruction (const juce::XmlElement& e,
                                                                                         const StatesMachine& machine, State& state)
{
    if (isTag (e, "TextField"))
    {
        auto field = make<State::TextFieldInstruction>();
        field->name = e.getStringAttribute ("name");
        // The attribute comes first and is not shortened; the element's inner text follows, cut to
        // 1024 characters.
        field->text = e.getStringAttribute ("text") + e.getAllSubText().substring (0, 1024);
        // Missing or unknown text leaves the field visible, the reverse of flags that need "true".
        field->visible = e.getStringAttribute ("visible") != "false";
        return field;
    }

    if (isTag (e, "Button"))
    {
        auto button = make<State::ButtonInstruction>();
        button->name = e.getStringAttribute ("name");
        button->text = e.getStringAttribute ("text");
        button->state = e.getStringAttribute ("state");
        button->gotoState = e.getStringAttribute ("gotoState");

        // An empty gotoState is allowed and leaves the button without a jump; one that is given
        // must name a state.
        if (button->gotoState.isNotEmpty() && machine.findState (button->gotoState) == nullptr)
            fail ("State " + quoted (state.name) + " gotoState " + quoted (button->gotoState) + " in Button "
                  + quoted (button->name) + " does not exist.\n");

        return button;
    }

    if (isTag (e, "Print"))
    {
        auto print = make<State::PrintInstruction>();
        print->text = e.getStringAttribute ("text");
        print->flag = print->text == "true";
        return print;
    }

    if (isTag (e, "SendSysEx"))
        return parseSendSysEx (e, machine, state);

    if (isTag (e, "Wait"))
    {
        auto wait = make<State::WaitInstruction>();
        wait->time = (float) QuorNumberText::readLimited (e.getStringAttribute ("time"), 0.0, maxWaitSeconds);
        return wait;
    }

    if (isTag (e, "GotoState"))
    {
        auto jump = make<State::GotoStateInstruction>();
        jump->state = e.getStringAttribute ("state");

        // No state is stored without a name, so an empty target is refused here as well.
        if (machine.findState (jump->state) == nullptr)
            fail ("State " + quoted (state.name) + " state " + quoted (jump->state) + " in GotoState does not exist.\n");

        return jump;
    }

    if (isTag (e, "Check"))
    {
        auto check = make<State::CheckInstruction>();
        check->name = e.getStringAttribute ("name");
        check->value = e.getStringAttribute ("value") == "true";
        // Nested instructions stay in the check's own list and are not added to the state's, so
        // whoever walks a state must descend into them.
        check->instructions = parseXmlInstruction (e, machine, state);
        return check;
    }

    // A null result marks an unknown tag, which parseXmlInstruction() logs and skips without
    // failing the read.
    return {};
}

std::unique_ptr<StatesMachine::State::Instruction> StatesMachineReader::parseSendSysEx (const juce::XmlElement& e,
                                                                                       const StatesMachine& machine, const State& state)
{
    auto send = make<State::SendSysExInstruction>();
    send->messageKind = e.getStringAttribute ("messageKind");
    send->endPollingMode = e.getStringAttribute ("endPollingMode");

    // A size that gives no value within the range falls back to 256, the largest packet allowed.
    send->packetSize = QuorNumberText::readIntWithin (e.getStringAttribute ("packetSize"), 32, 256).value_or (256);

    auto waitTime = QuorNumberText::readLimited (e.getStringAttribute ("waitTime"), 0.0, maxPacketWaitMs);
    // A wait of 0 cannot be asked for: 0 or less turns into 0.5 ms.
    send->waitTime = waitTime > 0.0 ? (float) waitTime : 0.5f;

    // These transitions belong to this instruction and stay apart from the state's; other child
    // tags are passed over without a log line.
    for (auto* child : e.getChildIterator())
        if (isTag (*child, "PollingState"))
            addTransition (*child, machine, state, send->transitions, "'does not exist.\n");

    return send;
}

void StatesMachineReader::addTransition (const juce::XmlElement& pollingState, const StatesMachine& machine, const State& state,
                                         StatesMachine::Transitions& transitions, const char* errorEnd)
{
    auto value = pollingState.getStringAttribute ("value");
    auto target = pollingState.getStringAttribute ("gotoState");

    if (machine.findState (target) == nullptr)
        fail ("State " + quoted (state.name) + " gotoState " + quoted (target) + " in PollingState '" + value + errorEnd);

    // An unknown value counts as noDevice, so it takes that result's one place if it comes first.
    transitions.emplace (resultFromName (value), target);   // the first for a result wins
}

MIDIPortsSelector::Result StatesMachineReader::resultFromName (const juce::String& value)
{
    // Each name's position is its distance from noDevice in the Result enum, so the order must
    // follow the enum's.
    static const char* const names[] = { "no device", "device detected", "bootloader detected", "panel mode detected",
                                         "panel no update", "panel erased", "panel firmware sending",
                                         "panel firmware succeeded", "panel update failed" };

    // Case is ignored: "Panel Erased" matches position 5 and gives noDevice + 5.
    auto lowerCase = value.toLowerCase();

    for (int k = 0; k < (int) std::size (names); ++k)
        if (lowerCase == names[k])
            return (MIDIPortsSelector::Result) (MIDIPortsSelector::noDevice + k);

    return MIDIPortsSelector::noDevice;
}
