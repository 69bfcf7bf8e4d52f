#pragma once

#include <juce_events/juce_events.h>
#include <functional>

/** The plug-in's child-process master: launches the port-handler program as the framework's worker
    and carries payloads both ways.

    The framework's coordinator neither serialises sends nor lets a send meet a relaunch, which
    replaces its connection: here every send holds a lock and goes only to a worker that is up.
    A loss is reported only for a worker this object did not end itself. Launch and kill from the
    message thread.
*/
class QuorMasterProcess  : public juce::ChildProcessCoordinator
{
public:
    using PayloadHandler = std::function<void (const juce::MemoryBlock&)>;

    /** childProcessId is the id the program expects on its command line. onMessage runs on the
        connection's thread; onConnectionLost on whichever thread the framework notices the loss. */
    QuorMasterProcess (juce::String childProcessId, PayloadHandler onMessage, std::function<void()> onConnectionLost);
    ~QuorMasterProcess() override;

    /** Ends any worker, then starts the program with the child-process id and waits for its connection. */
    bool launch (const juce::File& executable);
    void kill();

    bool isLaunched() const;
    /** False, and nothing sent, while no worker is connected. */
    bool send (const juce::MemoryBlock& payload);

private:
    void handleMessageFromWorker (const juce::MemoryBlock& payload) override;
    void handleConnectionLost() override;
    void setLaunched (bool isUp);

    const juce::String childProcessId;
    PayloadHandler onMessage;
    std::function<void()> onConnectionLost;
    juce::CriticalSection lock;   // guards `launched` and every send
    bool launched = false;

    JUCE_DECLARE_NON_COPYABLE (QuorMasterProcess)
};
