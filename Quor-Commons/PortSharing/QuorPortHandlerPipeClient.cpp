/*
 * Launches the program on a uniquely named pipe, joins that pipe and carries the base class's
 * payloads over it. start() comes first, since nothing else here joins the pipe; afterwards direct
 * and queued sends share one connection, and what arrives on it goes to handlePayload().
 */
#include "QuorPortHandlerPipeClient.h"
#include "QuorPortSharingMessages.h"

QuorPortHandlerPipeClient::QuorPortHandlerPipeClient (const Program& programToRun, Callbacks callbacksToUse)
    : QuorPortHandlerClient (programToRun, std::move (callbacksToUse)),
      pipeName (getProgram().names.pipeName + " " + juce::Uuid().toString()),
      connection ([this] (const juce::MemoryBlock& payload) { handlePayload (payload); })
{
}

QuorPortHandlerPipeClient::~QuorPortHandlerPipeClient()
{
    // The queue's thread writes through the connection, so it ends first; "quit" then still needs
    // an open pipe.
    closeMidiQueue();
    send (QuorPortSharingMessages::createEmpty (QuorPortSharingMessages::quit));
    connection.disconnect();
}

bool QuorPortHandlerPipeClient::start()
{
    const juce::StringArray arguments { getProgram().executable.getFullPathName(), QuorPortSharingMessages::pipeArgument + pipeName };

    if (! isProgramIntact() || ! process.start (arguments, 0))
        return false;

    const auto init = QuorPortSharingMessages::createEmpty (QuorPortSharingMessages::init);
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) probeTimeMs;

    do
    {
        // Just after the launch the pipe may not exist yet, so a failed join or send is retried
        // after 10 ms; a pipe already joined is kept.
        if ((connection.isConnected() || connection.connectToPipe (pipeName)) && send (init))
            return true;

        juce::Thread::sleep (10);
    }
    while (juce::Time::getMillisecondCounter() < end);

    return false;
}

bool QuorPortHandlerPipeClient::sendPayload (const juce::MemoryBlock& payload)
{
    return connection.sendMessage (payload);
}

bool QuorPortHandlerPipeClient::sendQueuedPayload (const juce::MemoryBlock& payload)
{
    // May wait on a slow reader, which interruptQueuedSend() ends by disconnecting.
    return connection.sendMessage (payload, -1);
}

void QuorPortHandlerPipeClient::interruptQueuedSend()
{
    connection.disconnect();   // a frame left half written would put the program's reading out of step
}
