/*
 * Serves the named pipe, or joins it to find out whether another editor serves it.
 */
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
    // A connection made below is a joined one, which isServing() must not report as served.
    serving = false;

    if (! connectToPipe (pipeName))
        return false;

    if (sendMessage ({}))
        return true;

    disconnect();
    return false;
}
