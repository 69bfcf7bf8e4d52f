#pragma once

#include <juce_core/juce_core.h>

/** Held by the one running instance of a program for its user. The framework's own
    single-instance lock is one file in /var/tmp for the whole machine, so one user's program
    would stop another user's; this lock lives in a file of the user's own folder. Released when
    destroyed. */
class SingleInstanceLock final
{
public:
    explicit SingleInstanceLock (const juce::File& lockFile);
    ~SingleInstanceLock();

    /** False only when another running instance holds the lock. */
    bool isHeld() const noexcept    { return held; }

private:
   #if JUCE_WINDOWS
    std::unique_ptr<juce::InterProcessLock> processLock;
   #else
    int fd = -1;
   #endif
    bool held = false;

    JUCE_DECLARE_NON_COPYABLE (SingleInstanceLock)
};
