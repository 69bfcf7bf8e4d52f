#pragma once

#include <juce_core/juce_core.h>

/** An advisory lock on a file, held from construction to destruction, between processes and
    between the lock objects of one process alike. The kernel releases it when its holder dies,
    so a crash never leaves it taken. The file itself stays: removing it would let two holders
    lock two different files of one name. */
class QuorFileLock final
{
public:
    enum class State
    {
        held,     // this object holds the lock
        busy,     // another holder kept it for the whole wait
        failed    // the file could not be opened or locked at all
    };

    /** Takes the lock on `lockFile` (created when missing), waiting up to `waitMs` for another
        holder to release it. The wait ends early when the calling thread is asked to exit. */
    explicit QuorFileLock (const juce::File& lockFile, int waitMs = 0);
    ~QuorFileLock();

    State getState() const noexcept    { return state; }
    bool isHeld() const noexcept       { return state == State::held; }

private:
   #if JUCE_WINDOWS
    std::unique_ptr<juce::InterProcessLock> processLock;
   #else
    int fd = -1;
   #endif
    State state = State::failed;

    JUCE_DECLARE_NON_COPYABLE (QuorFileLock)
};
