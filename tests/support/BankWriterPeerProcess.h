#pragma once

#include "TestSupport.h"

#include <juce_core/juce_core.h>

/** The bank writer peer (tests/core/BankWriterPeer.cpp): another program on the same library,
    as a process of its own. Killed if still running when destroyed. */
class BankWriterPeerProcess
{
public:
    explicit BankWriterPeerProcess (const juce::StringArray& args)
    {
        juce::StringArray command { TEMBREL_BANK_WRITER_PEER };
        command.addArray (args);
        started = process.start (command, juce::ChildProcess::wantStdOut);
    }

    ~BankWriterPeerProcess()
    {
        if (started && process.isRunning())
            kill();
    }

    bool hasStarted() const noexcept    { return started; }

    /** Its output once it has ended, or "unfinished" when it runs past the deadline. */
    juce::String finish (int deadlineMs = 120000)
    {
        if (! process.waitForProcessToFinish (deadlineMs))
            return "unfinished";

        return process.readAllProcessOutput().trim();
    }

    /** Ends it at once, as a crash would, and waits until it is gone. */
    void kill()
    {
        process.kill();
        process.waitForProcessToFinish (30000);
    }

    /** Waits with a generous deadline for a file that the peer makes to tell where it is. */
    static bool waitForFile (const juce::File& file)
    {
        return testsupport::runMessageLoopUntil ([&] { return file.exists(); }, 60000);
    }

private:
    juce::ChildProcess process;
    bool started = false;
};
