#include "QuorEditorPipe.h"

QuorEditorPipe::QuorEditorPipe (juce::String name)
    : QuorPipeConnection (magic), pipeName (std::move (name))
{
}

QuorEditorPipe::~QuorEditorPipe()
{
    disconnect();
}

bool QuorEditorPipe::serve()
{
    if (! isServing())
        serving = createPipe (pipeName);

    return serving;
}

bool QuorEditorPipe::probe()
{
    serving = false;
    disconnect();

    // Look before joining: joining waits for a pipe that is not there, and the probe runs on the
    // message thread.
    if (! isServed (pipeName) || ! connectToPipe (pipeName))
        return false;

    if (sendMessage ({}, probeSendTimeoutMs))
        return true;

    disconnect();
    return false;
}
