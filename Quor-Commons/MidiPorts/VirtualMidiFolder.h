#pragma once

#include <juce_core/juce_core.h>
#include <optional>
#include <string>
#include <vector>

/** The folder of virtual MIDI devices: a device named N is the UNIX-domain socket file "N.midi"
    there. Names are kept as the file system's bytes so that any name can be opened again. */
class VirtualMidiFolder
{
public:
    /** Tells one socket file from another that later took its name. */
    struct FileIdentity
    {
        juce::uint64 device = 0, inode = 0;
        bool operator== (const FileIdentity& other) const noexcept   { return device == other.device && inode == other.inode; }
    };

    explicit VirtualMidiFolder (const juce::File& folder);

    const juce::File& getFolder() const noexcept    { return folder; }

    /** The devices there now, sorted by byte order; empty when the folder has gone. */
    std::vector<std::string> listDeviceNames() const;
    std::string getSocketPath (const std::string& deviceName) const;

    /** Set only while a socket file is at that path. */
    static std::optional<FileIdentity> identifySocket (const std::string& path);

    static juce::String toDisplayName (const std::string& deviceName);

private:
    juce::File folder;
};
