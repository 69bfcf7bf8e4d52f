/*
 * Looks up states and attributes by exact name without adding map entries, and collects image
 * names by walking the instruction lists, nested ones included, with a work list instead of
 * recursion.
 */
#include "StatesMachine.h"

const StatesMachine::State* StatesMachine::findState (const juce::String& name) const
{
    auto found = states.find (name);
    return found != states.end() ? found->second.get() : nullptr;
}

juce::String StatesMachine::State::getAttribute (const juce::String& attributeName) const
{
    auto found = attributes.find (attributeName);
    return found != attributes.end() ? found->second : juce::String();
}

juce::StringArray StatesMachine::getFirmwareImageNames() const
{
    juce::StringArray names;
    std::vector<const State::Instructions*> lists;   // Check instructions nest lists

    for (auto& [name, state] : states)
        lists.push_back (&state->instructions);

    // Lists are taken from the back, so names come from the state that sorts last first, not in
    // document order.
    while (! lists.empty())
    {
        auto* list = lists.back();
        // The pointer is copied out before the pop, as a push below may reuse its slot.
        lists.pop_back();

        for (auto& instruction : *list)
        {
            if (auto* send = dynamic_cast<const State::SendSysExInstruction*> (instruction.get()))
            {
                if (! send->isEraseCommand() && ! send->isPanelStateCommand())
                    names.addIfNotAlreadyThere (send->messageKind);
            }
            else if (auto* check = dynamic_cast<const State::CheckInstruction*> (instruction.get()))
            {
                lists.push_back (&check->instructions);
            }
        }
    }

    return names;
}
