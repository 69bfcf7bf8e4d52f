/*
 * Payloads pass through the master both ways, while a reported loss is moved to the message
 * thread, where the program is started again.
 */
#include "QuorPortHandlerChildClient.h"
#include "QuorPortSharingMessages.h"

QuorPortHandlerChildClient::QuorPortHandlerChildClient (const Program& programToRun, Callbacks callbacksToUse)
    : QuorPortHandlerClient (programToRun, std::move (callbacksToUse)),
      master (getProgram().names.childProcessId,
              [this] (const juce::MemoryBlock& payload) { handlePayload (payload); },
              [this] { if (! closing) triggerAsyncUpdate(); })   // the loss may be reported more than once
{
}

QuorPortHandlerChildClient::~QuorPortHandlerChildClient()
{
    // Set first, so that the child's end triggers no relaunch.
    closing = true;
    // The queue sends through the master, so it closes before the kill.
    closeMidiQueue();
    send (QuorPortSharingMessages::createEmpty (QuorPortSharingMessages::quit));
    master.kill();
    // Drops a relaunch requested before closing was set.
    cancelPendingUpdate();
}

bool QuorPortHandlerChildClient::start()
{
    return isProgramIntact() && master.launch (getProgram().executable);
}

bool QuorPortHandlerChildClient::sendPayload (const juce::MemoryBlock& payload)
{
    return master.send (payload);
}

void QuorPortHandlerChildClient::handleAsyncUpdate()
{
    if (start())
        reportProgramRestarted();
}
