#include "MidiPortHandlerWorker.h"

#include "QuorPipeConnection.h"

namespace
{
    // The framework waits this long for the plug-in to make the pipe after starting this program.
    constexpr int pipeWaitMs = 200;

    /** The path the framework's worker opens for this command line: the name after "--<id>:",
        in /tmp unless it is absolute; empty when the line names no pipe. */
    juce::String frameworkPipePath (const juce::String& commandLine, const juce::String& childProcessId)
    {
        const auto prefix = "--" + childProcessId + ":";

        if (! commandLine.trim().startsWith (prefix))
            return {};

        const auto name = commandLine.fromFirstOccurrenceOf (prefix, false, false).upToFirstOccurrenceOf (" ", false, false).trim();

        if (name.isEmpty() || juce::File::isAbsolutePath (name))
            return name;

        return "/tmp/" + juce::File::createLegalFileName (name);
    }
}

MidiPortHandlerWorker::MidiPortHandlerWorker (Handlers handlersToUse)
    : handlers (std::move (handlersToUse))
{
}

bool MidiPortHandlerWorker::connect (const juce::String& commandLine, const juce::String& childProcessId)
{
    return QuorPipeConnection::isUsersOwnPipe (frameworkPipePath (commandLine, childProcessId), pipeWaitMs)
           && initialiseFromCommandLine (commandLine, childProcessId);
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
