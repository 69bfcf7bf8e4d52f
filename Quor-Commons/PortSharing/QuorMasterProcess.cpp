#include "QuorMasterProcess.h"

#include <mutex>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

namespace
{
    /** The framework makes the child connection's FIFOs in /tmp with mode 0666 less the umask; while
        it does, the umask keeps them to the user. The umask is the process's, so changes are serialised. */
    class ScopedUserOnlyFiles
    {
    public:
       #if JUCE_WINDOWS
        ScopedUserOnlyFiles() {}
       #else
        ScopedUserOnlyFiles()   : guard (getLock()), previous (umask (077)) {}
        ~ScopedUserOnlyFiles()  { umask (previous); }

    private:
        static std::mutex& getLock()
        {
            static std::mutex umaskLock;
            return umaskLock;
        }

        std::lock_guard<std::mutex> guard;
        mode_t previous;
       #endif
    };
}

//==============================================================================
QuorMasterProcess::QuorMasterProcess (juce::String processId, PayloadHandler messageHandler, std::function<void()> lossHandler)
    : childProcessId (std::move (processId)), onMessage (std::move (messageHandler)), onConnectionLost (std::move (lossHandler))
{
}

QuorMasterProcess::~QuorMasterProcess()
{
    kill();
}

bool QuorMasterProcess::launch (const juce::File& executable)
{
    setLaunched (false);
    bool isUp = false;

    {
        const ScopedUserOnlyFiles userOnly;
        // No output streams: nobody would read them, and a full pipe would stall the program.
        isUp = launchWorkerProcess (executable, childProcessId, 0, 0);
    }

    setLaunched (isUp);
    return isUp;
}

void QuorMasterProcess::kill()
{
    setLaunched (false);
    killWorkerProcess();
}

bool QuorMasterProcess::isLaunched() const
{
    const juce::ScopedLock sl (lock);
    return launched;
}

bool QuorMasterProcess::send (const juce::MemoryBlock& payload)
{
    const juce::ScopedLock sl (lock);
    return launched && sendMessageToWorker (payload);
}

void QuorMasterProcess::setLaunched (bool isUp)
{
    const juce::ScopedLock sl (lock);
    launched = isUp;
}

void QuorMasterProcess::handleMessageFromWorker (const juce::MemoryBlock& payload)
{
    onMessage (payload);
}

void QuorMasterProcess::handleConnectionLost()
{
    if (isLaunched())
        onConnectionLost();
}
