#include "MidiPortHandlerApplication.h"

#include "QuorPortSharingMessages.h"

using Messages = QuorPortSharingMessages;

void MidiPortHandlerApplication::initialise (const juce::String& commandLine)
{
    ports = std::make_unique<MidiPortHandlerPorts> (QuorMidiPortSystem::createForThisMachine(),
                                                    [this] (const juce::ValueTree& message) { sendToPlugin (message); });
    ports->rescanMidiPorts();

    const auto arguments = getCommandLineParameterArray();

    if (arguments.isEmpty())
        servePipe (names.pipeName);
    else if (arguments.size() == 1 && arguments[0].startsWith (Messages::pipeArgument))
        servePipe (arguments[0].substring (Messages::pipeArgument.length()));
    else
        serveAsWorker (commandLine);
}

void MidiPortHandlerApplication::servePipe (const juce::String& pipeName)
{
    {
        const juce::ScopedLock sl (linkLock);
        pipe = std::make_unique<QuorInterprocessConnection> ([this] (const juce::MemoryBlock& payload) { handleMessage (payload); });
        pipe->createPipe (pipeName);   // a pipe that could not be made fails the first keep-alive
    }

    startTimer (keepAliveMs);
}

void MidiPortHandlerApplication::serveAsWorker (const juce::String& commandLine)
{
    childProcessMode = true;

    // Held while connecting: the framework's worker may hear from the plug-in before it has
    // stored its connection, and a reply must wait for that.
    const juce::ScopedLock sl (linkLock);

    worker = std::make_unique<MidiPortHandlerWorker> (MidiPortHandlerWorker::Handlers {
        [this] (const juce::MemoryBlock& payload) { handleMessage (payload); },
        [this] { sendToPlugin (Messages::createEmpty (Messages::slaveConnected)); },
        [this] { quit(); } });

    if (! worker->connect (commandLine, names.childProcessId))
        quit();   // no plug-in to serve, and nothing else would ever end the program
}

void MidiPortHandlerApplication::shutdown()
{
    stopTimer();

    std::unique_ptr<QuorInterprocessConnection> closingPipe;
    std::unique_ptr<MidiPortHandlerWorker> closingWorker;
    {
        const juce::ScopedLock sl (linkLock);
        std::swap (closingPipe, pipe);
        std::swap (closingWorker, worker);
    }

    // The connections' threads end first, so that no request reopens a port after the ports close.
    closingPipe.reset();
    closingWorker.reset();
    ports.reset();
}

//==============================================================================
void MidiPortHandlerApplication::handleMessage (const juce::MemoryBlock& payload)
{
    const auto message = Messages::memoryBlockToValueTree (payload);

    if (message.hasType (Messages::midiMessage))
    {
        if (auto midi = Messages::readMidiMessage (message))
            ports->sendMessageNow (*midi);
    }
    else if (message.hasType (Messages::openMidiIn))
    {
        reply ("openMidiIn", ports->openMidiIn (message[Messages::name]));
    }
    else if (message.hasType (Messages::openMidiOut))
    {
        reply ("openMidiOut", ports->openMidiOut (message[Messages::name]));
    }
    else if (! childProcessMode && message.hasType (Messages::rescanMidiPorts))
    {
        ports->rescanMidiPorts();
    }
    else if (! childProcessMode && message.hasType (Messages::quit))
    {
        startTimer (keepAliveAfterQuitMs);
    }
}

void MidiPortHandlerApplication::reply (const juce::String& request, bool succeeded)
{
    sendToPlugin (Messages::createString (request + (succeeded ? "-OK" : "-FAIL")));
}

bool MidiPortHandlerApplication::sendToPlugin (const juce::ValueTree& message)
{
    return sendPayload (Messages::valueTreeToMemoryBlock (message));
}

bool MidiPortHandlerApplication::sendPayload (const juce::MemoryBlock& payload)
{
    const juce::ScopedLock sl (linkLock);

    if (pipe != nullptr)
        return pipe->sendMessage (payload);

    return worker != nullptr && worker->sendMessageToCoordinator (payload);
}

void MidiPortHandlerApplication::timerCallback()
{
    // The pipe tells of no peer leaving; a keep-alive that no longer gets through does.
    if (! sendPayload (Messages::createKeepAlive (names.keepAliveText)))
    {
        stopTimer();
        quit();
    }
}
