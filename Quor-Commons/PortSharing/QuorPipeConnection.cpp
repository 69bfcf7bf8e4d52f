#include "QuorPipeConnection.h"

#include <cstring>
#include <optional>

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace
{
   #if JUCE_WINDOWS
    bool isServedAt (const juce::String&)           { return true; }   // opening a pipe there is how to find out
    bool removeAbandonedPipe (const juce::String&)  { return false; }
    void restrictToUser (const juce::String&)       {}
   #else
    /** The mode bits of a file of the given type (S_IFDIR, S_IFIFO) that this user owns at the
        path itself, a link not followed; none for anything else. */
    std::optional<mode_t> usersOwn (const juce::String& path, mode_t type)
    {
        struct stat info {};

        if (lstat (path.toRawUTF8(), &info) != 0 || (info.st_mode & S_IFMT) != type || info.st_uid != geteuid())
            return {};

        return info.st_mode & 0777;
    }

    /** The framework makes its FIFOs in /tmp, open to every user (mode 0666 less the umask);
        ours go into a folder of the user's that no one else may enter. */
    bool makePrivateFolder (const juce::File& folder)
    {
        const auto path = folder.getFullPathName();

        if (! folder.createDirectory())
            return false;

        const auto mode = usersOwn (path, S_IFDIR);
        return mode.has_value() && (*mode == 0700 || chmod (path.toRawUTF8(), 0700) == 0);
    }

    /** A live server keeps its "_in" FIFO open for reading, so a writer that does not wait gets in
        only then; otherwise errno tells why not. */
    bool isServedAt (const juce::String& path)
    {
        const auto probe = open ((path + "_in").toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);

        if (probe < 0)
            return false;

        close (probe);
        return true;
    }

    /** True when no server reads the pipe at this path any more (a crashed one left its files),
        and the files are gone now. */
    bool removeAbandonedPipe (const juce::String& path)
    {
        if (isServedAt (path) || (errno != ENXIO && errno != ENOENT))
            return false;

        unlink ((path + "_in").toRawUTF8());
        unlink ((path + "_out").toRawUTF8());
        return true;
    }

    void restrictToUser (const juce::String& path)
    {
        for (auto* suffix : { "_in", "_out" })
            chmod ((path + suffix).toRawUTF8(), 0600);
    }
   #endif
}

//==============================================================================
class QuorPipeConnection::Reader  : public juce::Thread
{
public:
    explicit Reader (QuorPipeConnection& connection)
        : juce::Thread ("QuorPipeConnection"), owner (connection)
    {
    }

    void run() override
    {
        while (auto length = readFrameHeader())
        {
            if (*length == 0 || *length > maxMessageSize)
                continue;   // nothing to deliver, or refused unread: the search for the next magic resynchronises

            juce::MemoryBlock payload (*length);

            if (! readExactly (payload.getData(), (int) *length))
                return;

            owner.messageReceived (payload);
        }
    }

private:
    /** The length field of the next frame, after skipping every byte that does not begin a magic number. */
    std::optional<juce::uint32> readFrameHeader()
    {
        juce::uint8 header[8];

        if (! readExactly (header, sizeof (header)))
            return {};

        while (juce::ByteOrder::littleEndianInt (header) != owner.magic)
        {
            std::memmove (header, header + 1, sizeof (header) - 1);

            if (! readExactly (header + sizeof (header) - 1, 1))
                return {};
        }

        return juce::ByteOrder::littleEndianInt (header + 4);
    }

    /** Waits without a time-out: only closing the pipe ends the wait. */
    bool readExactly (void* destination, int numBytes)
    {
        return ! threadShouldExit() && owner.pipe.read (destination, numBytes, -1) == numBytes;
    }

    QuorPipeConnection& owner;
};

//==============================================================================
QuorPipeConnection::QuorPipeConnection (juce::uint32 magicNumber)
    : magic (magicNumber), reader (std::make_unique<Reader> (*this))
{
}

QuorPipeConnection::~QuorPipeConnection()
{
    jassert (! reader->isThreadRunning());   // a subclass must disconnect() in its own destructor
    disconnect();
}

bool QuorPipeConnection::createPipe (const juce::String& pipeName)
{
    disconnect();
    const auto path = getPipePath (pipeName);

    if (path.isEmpty())
        return false;

    if (! pipe.createNewPipe (path, true) && ! (removeAbandonedPipe (path) && pipe.createNewPipe (path, true)))
        return false;

    restrictToUser (path);
    return startReading();
}

bool QuorPipeConnection::connectToPipe (const juce::String& pipeName)
{
    disconnect();
    const auto path = getPipePath (pipeName);
    return path.isNotEmpty() && pipe.openExisting (path) && startReading();
}

bool QuorPipeConnection::isServed (const juce::String& pipeName)
{
    const auto path = getPipePath (pipeName);
    return path.isNotEmpty() && isServedAt (path);
}

void QuorPipeConnection::disconnect()
{
    connected = false;

    {
        const juce::ScopedLock sl (writeLock);
        reader->signalThreadShouldExit();
        pipe.close();
    }

    if (juce::Thread::getCurrentThread() != reader.get())
        reader->waitForThreadToExit (-1);
}

bool QuorPipeConnection::startReading()
{
    {
        const juce::ScopedLock sl (writeLock);
        connected = true;
    }

    return reader->startThread();
}

bool QuorPipeConnection::sendMessage (const juce::MemoryBlock& payload, int timeoutMs)
{
    if (payload.getSize() > maxMessageSize)
        return false;

    const juce::uint32 header[] { juce::ByteOrder::swapIfBigEndian (magic),
                                  juce::ByteOrder::swapIfBigEndian ((juce::uint32) payload.getSize()) };
    juce::MemoryBlock frame (sizeof (header) + payload.getSize());
    frame.copyFrom (header, 0, sizeof (header));
    frame.copyFrom (payload.getData(), sizeof (header), payload.getSize());

    const juce::ScopedLock sl (writeLock);

    if (! connected)
        return false;

    if (writeWholeFrame (frame, timeoutMs))
        return true;

    connected = false;
    pipe.close();
    return false;
}

/** Writes in short slices, so that a write waiting for a slow peer notices disconnect(); a peer
    that has gone fails the pipe's write at once. */
bool QuorPipeConnection::writeWholeFrame (const juce::MemoryBlock& frame, int timeoutMs)
{
    constexpr int sliceMs = 50;
    const auto start = juce::Time::getMillisecondCounter();
    auto* data = static_cast<const char*> (frame.getData());

    for (int written = 0, size = (int) frame.getSize(); written < size;)
    {
        const auto elapsed = (int) (juce::Time::getMillisecondCounter() - start);

        if (! connected || (timeoutMs >= 0 && elapsed >= timeoutMs))
            return false;

        const auto slice = timeoutMs < 0 ? sliceMs : juce::jmin (sliceMs, timeoutMs - elapsed);
        const auto count = pipe.write (data + written, size - written, slice);

        if (count < 0)
            return false;

        written += count;
    }

    return true;
}

bool QuorPipeConnection::isUsersOwnPipe (const juce::String& pipePath, int waitMs)
{
   #if JUCE_WINDOWS
    juce::ignoreUnused (pipePath, waitMs);
    return true;
   #else
    if (pipePath.isEmpty())
        return false;

    const juce::String files[] { pipePath + "_in", pipePath + "_out" };
    const auto isThere = [] (const juce::String& path) { struct stat info {}; return lstat (path.toRawUTF8(), &info) == 0; };
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, waitMs);

    // The peer may make them only after it has started this end.
    while (! (isThere (files[0]) && isThere (files[1])) && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (2);

    return usersOwn (files[0], S_IFIFO) && usersOwn (files[1], S_IFIFO);
   #endif
}

//==============================================================================
juce::File QuorPipeConnection::getPipeFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
               .getChildFile ("Quor Inc.").getChildFile ("Pipes");
}

juce::String QuorPipeConnection::getPipePath (const juce::String& pipeName)
{
   #if JUCE_WINDOWS
    return pipeName;
   #else
    const auto fileName = juce::File::createLegalFileName (pipeName);
    const auto folder = getPipeFolder();

    if (fileName.isEmpty() || fileName == "." || fileName == ".." || ! makePrivateFolder (folder))
        return {};   // only names that stay inside the folder

    return folder.getChildFile (fileName).getFullPathName();
   #endif
}
