/*
 * Ties the framed pipe to the port-sharing magic and hands payloads to the handler.
 */
#include "QuorInterprocessConnection.h"
#include "QuorPortSharingMessages.h"

QuorInterprocessConnection::QuorInterprocessConnection (PayloadHandler handler)
    : QuorPipeConnection (QuorPortSharingMessages::magic), onMessage (std::move (handler))
{
}

QuorInterprocessConnection::~QuorInterprocessConnection()
{
    // Must come before onMessage is destroyed, as the reader calls it.
    disconnect();
}

void QuorInterprocessConnection::messageReceived (const juce::MemoryBlock& payload)
{
    onMessage (payload);
}
