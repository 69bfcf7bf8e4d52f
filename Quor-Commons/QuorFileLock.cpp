#include "QuorFileLock.h"

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <chrono>
 #include <fcntl.h>
 #include <sys/file.h>
 #include <unistd.h>

namespace
{
    constexpr int pollMs = 5;

    bool mayWaitUntil (std::chrono::steady_clock::time_point deadline)
    {
        return std::chrono::steady_clock::now() < deadline && ! juce::Thread::currentThreadShouldExit();
    }
}
#endif

QuorFileLock::QuorFileLock (const juce::File& lockFile, int waitMs)
{
   #if JUCE_WINDOWS
    // A named mutex: the path makes the name, so each file is a lock of its own.
    processLock = std::make_unique<juce::InterProcessLock> (juce::String::toHexString (lockFile.getFullPathName().hashCode64()));
    state = processLock->enter (juce::jmax (0, waitMs)) ? State::held : State::busy;
   #else
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (juce::jmax (0, waitMs));
    fd = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);

    if (fd < 0)
        return;

    // flock locks an open file, not a process: two objects of one process exclude each other too.
    for (;;)
    {
        if (::flock (fd, LOCK_EX | LOCK_NB) == 0)
        {
            state = State::held;
            return;
        }

        if (errno == EINTR)
            continue;

        if (errno != EWOULDBLOCK)
            break;

        if (! mayWaitUntil (deadline))
        {
            state = State::busy;
            break;
        }

        juce::Thread::sleep (pollMs);
    }

    ::close (fd);
    fd = -1;
   #endif
}

QuorFileLock::~QuorFileLock()
{
   #if ! JUCE_WINDOWS
    if (fd >= 0)
        ::close (fd);
   #endif
}
