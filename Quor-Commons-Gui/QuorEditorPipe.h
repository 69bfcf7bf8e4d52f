#pragma once

#include "PortSharing/QuorPipeConnection.h"

/** The pipe by which a standalone finds out that a plug-in editor is open.

    Several editors may want to serve it, in one process or in several: one serves, the others
    try again (serve()) and take over once it has gone. An editor that does not serve the pipe
    never touches its files, so closing it never takes the pipe from the one that serves it.
    Whatever arrives on the pipe is ignored. */
class QuorEditorPipe final : public QuorPipeConnection
{
public:
    static constexpr juce::uint32 magic = 0xf2b49e2c;
    /** A live editor takes the probe's few bytes at once; one that does not is given up on quickly. */
    static constexpr int probeSendTimeoutMs = 5;

    explicit QuorEditorPipe (juce::String pipeName);
    ~QuorEditorPipe() override;

    /** Serves the pipe unless another live editor does; true while this editor serves it. */
    bool serve();
    bool isServing() const noexcept     { return serving && isConnected(); }

    /** Drops this editor's own pipe, joins the one another editor serves and sends it one empty
        message; true when that message went out. Without a live editor there it returns at once. */
    bool probe();

private:
    void messageReceived (const juce::MemoryBlock&) override {}

    const juce::String pipeName;
    bool serving = false;
};
