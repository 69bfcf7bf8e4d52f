#pragma once

#include <juce_events/juce_events.h>
#include <functional>

/** The program's end of the child-process connection: payloads from the plug-in arrive on the
    connection's thread. Sends are the owner's to serialise. */
class MidiPortHandlerWorker  : public juce::ChildProcessWorker
{
public:
    struct Handlers
    {
        std::function<void (const juce::MemoryBlock&)> message;
        std::function<void()> connectionMade, connectionLost;
    };

    explicit MidiPortHandlerWorker (Handlers handlers);

private:
    void handleMessageFromCoordinator (const juce::MemoryBlock& payload) override;
    void handleConnectionMade() override;
    void handleConnectionLost() override;

    const Handlers handlers;
};
