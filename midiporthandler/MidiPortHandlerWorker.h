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

    /** Joins the plug-in that the command line names, only through FIFOs of this user's own:
        the framework would open whatever is at those names, links followed, and write into it. */
    bool connect (const juce::String& commandLine, const juce::String& childProcessId);

private:
    void handleMessageFromCoordinator (const juce::MemoryBlock& payload) override;
    void handleConnectionMade() override;
    void handleConnectionLost() override;

    const Handlers handlers;
};
