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
