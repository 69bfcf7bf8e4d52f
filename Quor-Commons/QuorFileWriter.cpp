#include "QuorFileWriter.h"

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <cstdio>
 #include <fcntl.h>
 #include <unistd.h>
#endif

namespace
{
    constexpr int temporaryNameAttempts = 8;

    // The shape that isLeftoverOf recognises: hidden, beside the target, of the target's extension.
    juce::File temporaryFileFor (const juce::File& target)
    {
        return target.getSiblingFile ("." + target.getFileNameWithoutExtension() + "_temp"
                                      + juce::String::toHexString (juce::Random::getSystemRandom().nextInt())
                                      + target.getFileExtension());
    }

   #if ! JUCE_WINDOWS
    bool writeAll (int fd, const void* data, size_t size)
    {
        auto* bytes = static_cast<const char*> (data);

        while (size > 0)
        {
            const auto written = ::write (fd, bytes, size);

            if (written < 0 && errno == EINTR)
                continue;

            if (written <= 0)
                return false;

            bytes += written;
            size -= (size_t) written;
        }

        return true;
    }
   #endif
}

bool QuorFileWriter::replaceWithData (const juce::File& target, const void* data, size_t size)
{
    if (! target.getParentDirectory().createDirectory())
        return false;

    for (int attempt = 0; attempt < temporaryNameAttempts; ++attempt)
    {
        const auto temp = temporaryFileFor (target);

        if (createNewWithData (temp, data, size))
        {
            if (renameOver (temp, target))
                return true;

            temp.deleteFile();
            return false;
        }

        // Only a name that another writer took is worth another try.
        if (! temp.exists())
            return false;
    }

    return false;
}

bool QuorFileWriter::replaceWithText (const juce::File& target, const juce::String& text)
{
    return replaceWithData (target, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

bool QuorFileWriter::createNewWithData (const juce::File& file, const void* data, size_t size)
{
   #if JUCE_WINDOWS
    // The framework's stream adds to a file that is there, so only a missing one is opened.
    if (file.exists())
        return false;

    bool filled = false;
    {
        juce::FileOutputStream out (file);
        filled = out.openedOk() && out.write (data, size);
        out.flush();
        filled = filled && out.getStatus().wasOk();
    }
   #else
    // O_EXCL fails on anything already there, a link included, and never opens it.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);

    if (fd < 0)
        return false;

    const bool written = writeAll (fd, data, size);
    const bool filled = (::close (fd) == 0) && written;
   #endif

    if (! filled)
        file.deleteFile();

    return filled;
}

bool QuorFileWriter::renameOver (const juce::File& source, const juce::File& target)
{
   #if JUCE_WINDOWS
    // There the framework's calls move within a volume and never copy.
    return source.exists() && source.replaceFileIn (target);
   #else
    return std::rename (source.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
   #endif
}

bool QuorFileWriter::isLeftoverOf (const juce::File& file, const juce::File& target)
{
    // The name that temporaryFileFor gives a write's hidden file beside its target.
    const auto name = file.getFileName();
    return file.getParentDirectory() == target.getParentDirectory()
        && name.startsWith ("." + target.getFileNameWithoutExtension() + "_temp")
        && name.endsWith (target.getFileExtension());
}
