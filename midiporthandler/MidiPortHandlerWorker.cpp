#include "MidiPortHandlerWorker.h"

MidiPortHandlerWorker::MidiPortHandlerWorker (Handlers handlersToUse)
    : handlers (std::move (handlersToUse))
{
}

void MidiPortHandlerWorker::handleMessageFromCoordinator (const juce::MemoryBlock& payload)
{
    handlers.message (payload);
}

void MidiPortHandlerWorker::handleConnectionMade()
{
    handlers.connectionMade();
}

void MidiPortHandlerWorker::handleConnectionLost()
{
    handlers.connectionLost();
}
