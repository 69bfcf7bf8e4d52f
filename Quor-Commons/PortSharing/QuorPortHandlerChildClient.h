#pragma once

#include "QuorMasterProcess.h"
#include "QuorPortHandlerClient.h"

#include <atomic>

/** The child-process mode: the program runs as the framework's worker of this client. When it ends
    while the client lives, the client starts it again once on the message thread and then tells
    programRestarted, so that the processor rescans and reopens its ports. */
class QuorPortHandlerChildClient  : public QuorPortHandlerClient,
                                    private juce::AsyncUpdater
{
public:
    QuorPortHandlerChildClient (const Program& program, Callbacks callbacks);
    /** Sends "quit", then ends the child. */
    ~QuorPortHandlerChildClient() override;

    /** False when the program is not intact or its connection was not made; then no relaunch follows. */
    bool start();

    bool isConnected() const override       { return master.isLaunched(); }

private:
    bool sendPayload (const juce::MemoryBlock& payload) override;
    /** The framework's connection waits up to its ping time-out; a program stalled longer is lost and started again. */
    bool sendQueuedPayload (const juce::MemoryBlock& payload) override   { return sendPayload (payload); }
    void handleAsyncUpdate() override;

    std::atomic<bool> closing { false };
    QuorMasterProcess master;
};
