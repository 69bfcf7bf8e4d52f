/*
 * Loads a whole file into memory, refusing anything that is not a regular file within the size
 * limit. The path is checked before it is opened; outside Windows the open descriptor is checked
 * again and the bytes are counted while reading. Text loading goes through the same path, and a
 * failure leaves the caller's output empty.
 */
#include "QuorFileReader.h"

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

#include <limits>

namespace
{
   #if ! JUCE_WINDOWS
    bool isRegularWithin (const struct stat& info, juce::int64 maxBytes)
    {
        return S_ISREG (info.st_mode) && (juce::int64) info.st_size <= maxBytes;
    }

    // Reads to the end, one byte past the limit at most: a file that grew since it was looked at
    // is refused, not read without end.
    bool readToEnd (int fd, juce::int64 maxBytes, juce::int64 expected, juce::MemoryBlock& into)
    {
        // With maxBytes 100 the limit is 101: a file of 100 bytes ends in a zero read and passes,
        // while a 101st byte fills the buffer and is refused.
        const auto limit = (size_t) maxBytes + 1;
        size_t got = 0;
        // The spare byte leaves room for the read that finds the end: 10 expected bytes get 11, so
        // an unchanged file never makes the buffer grow.
        into.setSize (juce::jmin (limit, (size_t) expected + 1));

        for (;;)
        {
            if (got == into.getSize())
            {
                if (got >= limit)
                    return false;

                into.setSize (juce::jmin (limit, got * 2 + 4096));
            }

            auto n = ::read (fd, static_cast<char*> (into.getData()) + got, into.getSize() - got);

            if (n < 0 && errno == EINTR)
                continue;

            if (n < 0)
                return false;

            if (n == 0)
                break;

            got += (size_t) n;
        }

        into.setSize (got);
        return true;
    }
   #endif
}

bool QuorFileReader::read (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& into)
{
    into.reset();

   #if JUCE_WINDOWS
    if (! isRegularFileWithin (file, maxBytes) || ! file.loadFileAsData (into) || (juce::int64) into.getSize() > maxBytes)
    {
        into.reset();
        return false;
    }

    return true;
   #else
    if (! isRegularFileWithin (file, maxBytes))
        return false;

    // Non-blocking, in case a FIFO took the file's place since it was looked at.
    auto fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);

    if (fd < 0)
        return false;

    struct stat info {};
    // Order matters: fstat describes the file really opened, whatever the path named earlier, and
    // nothing is read until that passes.
    auto ok = ::fstat (fd, &info) == 0 && isRegularWithin (info, maxBytes) && readToEnd (fd, maxBytes, info.st_size, into);
    ::close (fd);

    if (! ok)
        into.reset();

    return ok;
   #endif
}

bool QuorFileReader::readText (const juce::File& file, juce::int64 maxBytes, juce::String& into)
{
    juce::MemoryBlock data;
    into = {};

    if (! read (file, maxBytes, data))
        return false;

    into = data.toString();
    return true;
}

bool QuorFileReader::isRegularFileWithin (const juce::File& file, juce::int64 maxBytes)
{
    // A default File has an empty path, so it is refused before the system is asked.
    if (file == juce::File())
        return false;

   #if JUCE_WINDOWS
    return file.existsAsFile() && file.getSize() <= maxBytes;
   #else
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && isRegularWithin (info, maxBytes);
   #endif
}

bool QuorFileReader::isRegularFile (const juce::File& file)
{
    return isRegularFileWithin (file, std::numeric_limits<juce::int64>::max());
}
