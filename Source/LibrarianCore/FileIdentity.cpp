/*
 * Looks up a path's device and inode through stat and compares them later, telling whether the
 * path still leads to the same file.
 */
#include "FileIdentity.h"

#include <sys/stat.h>

FileIdentity::FileIdentity (std::uint64_t deviceToUse, std::uint64_t inodeToUse) noexcept
    : device (deviceToUse), inode (inodeToUse), known (true)
{
}

FileIdentity FileIdentity::of (const juce::File& file)
{
    struct stat info {};

    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return {};

    return { (std::uint64_t) info.st_dev, (std::uint64_t) info.st_ino };
}

bool FileIdentity::isStillAt (const juce::File& file) const
{
    // Two unknown identities compare equal, so without this check a missing file would match one.
    return known && of (file) == *this;
}

bool FileIdentity::operator== (const FileIdentity& other) const noexcept
{
    return known == other.known && device == other.device && inode == other.inode;
}
