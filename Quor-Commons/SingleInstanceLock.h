#pragma once

#include "QuorFileLock.h"

/** Held by the one running instance of a program for its user. The framework's own
    single-instance lock is one file in /var/tmp for the whole machine, so one user's program
    would stop another user's; this lock lives in a file of the user's own folder. Released when
    destroyed. */
class SingleInstanceLock final
{
public:
    explicit SingleInstanceLock (const juce::File& lockFile);

    /** False only when another running instance holds the lock. */
    bool isHeld() const noexcept    { return lock.getState() != QuorFileLock::State::busy; }

private:
    // A lock that cannot be made at all stops nobody: only a lock held by another process does.
    QuorFileLock lock;

    JUCE_DECLARE_NON_COPYABLE (SingleInstanceLock)
};
