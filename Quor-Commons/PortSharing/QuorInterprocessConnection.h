#pragma once

#include "QuorPipeConnection.h"
#include <functional>

/** Either end of the port-handler program's pipe, with the port-sharing magic: every payload goes to
    the handler on the connection's own thread. A lost pipe is not reopened; sends fail from then on. */
class QuorInterprocessConnection  : public QuorPipeConnection
{
public:
    using PayloadHandler = std::function<void (const juce::MemoryBlock&)>;

    explicit QuorInterprocessConnection (PayloadHandler onMessage);
    ~QuorInterprocessConnection() override;

private:
    void messageReceived (const juce::MemoryBlock& payload) override;

    PayloadHandler onMessage;
};
