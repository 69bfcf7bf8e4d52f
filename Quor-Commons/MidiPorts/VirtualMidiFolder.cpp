/*
 * Finds the device sockets in a folder and turns device names into paths and display text. A
 * listing strips the suffix from each file name and keeps it only if identifySocket() finds a
 * socket at the path rebuilt from it.
 */
#include "VirtualMidiFolder.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

namespace
{
    const std::string suffix (".midi");

    struct DirectoryCloser
    {
        void operator() (DIR* directory) const    { closedir (directory); }
    };
}

//==============================================================================
VirtualMidiFolder::VirtualMidiFolder (const juce::File& f) : folder (f) {}

std::vector<std::string> VirtualMidiFolder::listDeviceNames() const
{
    std::vector<std::string> names;
    std::unique_ptr<DIR, DirectoryCloser> directory (opendir (folder.getFullPathName().toRawUTF8()));

    if (directory == nullptr)
        return names;

    while (auto* entry = readdir (directory.get()))
    {
        const std::string fileName (entry->d_name);
        // The length without the suffix, held at zero for short names, as the sizes are unsigned:
        // "piano.midi" gives 5, while ".midi" gives 0 and is skipped.
        auto nameSize = fileName.size() - std::min (fileName.size(), suffix.size());

        if (nameSize == 0 || fileName.compare (nameSize, std::string::npos, suffix) != 0)
            continue;

        auto name = fileName.substr (0, nameSize);

        // Leaves out ordinary files with the suffix and sockets that vanished since the entry was
        // read.
        if (identifySocket (getSocketPath (name)))
            names.push_back (std::move (name));
    }

    // std::string compares as unsigned bytes.
    std::sort (names.begin(), names.end());
    return names;
}

std::string VirtualMidiFolder::getSocketPath (const std::string& deviceName) const
{
    return folder.getFullPathName().toStdString() + "/" + deviceName + suffix;
}

std::optional<VirtualMidiFolder::FileIdentity> VirtualMidiFolder::identifySocket (const std::string& path)
{
    struct stat info;

    if (::stat (path.c_str(), &info) != 0 || ! S_ISSOCK (info.st_mode))
        return {};

    // An inode number is unique only within its file system, hence the pair.
    return FileIdentity { (juce::uint64) info.st_dev, (juce::uint64) info.st_ino };
}

juce::String VirtualMidiFolder::toDisplayName (const std::string& deviceName)
{
    return juce::String::fromUTF8 (deviceName.data(), (int) deviceName.size());
}
