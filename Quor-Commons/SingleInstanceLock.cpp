#include "SingleInstanceLock.h"

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/file.h>
 #include <unistd.h>
#endif

SingleInstanceLock::SingleInstanceLock (const juce::File& lockFile)
{
   #if JUCE_WINDOWS
    processLock = std::make_unique<juce::InterProcessLock> (lockFile.getFileName());
    held = processLock->enter (0);
   #else
    lockFile.getParentDirectory().createDirectory();
    fd = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);

    // A lock that cannot be made at all stops nobody: only a lock held by another process does.
    held = fd < 0 || ::flock (fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
   #endif
}

SingleInstanceLock::~SingleInstanceLock()
{
   #if ! JUCE_WINDOWS
    if (fd >= 0)
        ::close (fd);
   #endif
}
