#pragma once

#include <juce_events/juce_events.h>

/** The broadcaster that every plug-in instance of a process listens to. It lives while at
    least one instance does: the first instance creates it, the last one deletes it. */
class PluginMultipleInstanceHandler : public juce::ActionBroadcaster
{
public:
    ~PluginMultipleInstanceHandler() override;

    static PluginMultipleInstanceHandler* getInstance();
    static void deleteInstance();

    static PluginMultipleInstanceHandler* _singletonInstance;
    static juce::CriticalSection _singletonLock;

private:
    PluginMultipleInstanceHandler() = default;
};
