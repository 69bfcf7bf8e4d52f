#pragma once

#include "QuorInterprocessConnection.h"
#include "QuorPortHandlerClient.h"

/** The pipe mode: the client starts its own copy of the program on a pipe named for this client
    alone (FIFOs cannot be shared by several servers as Windows pipe instances can), joins it and
    probes it with "init". The pipe is joined once; a lost pipe leaves the client without ports. */
class QuorPortHandlerPipeClient  : public QuorPortHandlerClient
{
public:
    static constexpr int probeTimeMs = 1000;

    QuorPortHandlerPipeClient (const Program& program, Callbacks callbacks);
    /** Sends "quit" and closes the pipe, after which the program ends by itself. */
    ~QuorPortHandlerPipeClient() override;

    /** Starts the program, then joins its pipe and sends "init" until one send succeeds, for
        probeTimeMs at most. False when the program is not intact, did not start or did not answer. */
    bool start();

    bool isConnected() const override       { return connection.isConnected(); }

private:
    bool sendPayload (const juce::MemoryBlock& payload) override;
    bool sendQueuedPayload (const juce::MemoryBlock& payload) override;
    void interruptQueuedSend() override;

    const juce::String pipeName;
    QuorInterprocessConnection connection;
    juce::ChildProcess process;
};
