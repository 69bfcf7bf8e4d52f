#pragma once

#include "VirtualMidiFolder.h"
#include "VirtualMidiSocket.h"

/** A port's connection to one virtual device. The device is gone once the connection has ended
    or its socket file has vanished or been replaced; the link then shuts down for good. Used by
    one thread at a time. */
class VirtualMidiLink
{
public:
    /** How often the socket file is looked at: a look costs as much as sending a message. */
    static constexpr int fileCheckIntervalMs = 100;

    /** Connects and announces the role ("input" or "output"); null when the device cannot be reached. */
    static std::unique_ptr<VirtualMidiLink> open (const VirtualMidiFolder& folder, const std::string& deviceName, const char* role);

    juce::String getDeviceName() const              { return VirtualMidiFolder::toDisplayName (deviceName); }
    VirtualMidiSocket& getSocket() noexcept         { return *socket; }

    /** False from the end of the connection on, or at most fileCheckIntervalMs after the file went. */
    bool deviceIsThere();

private:
    VirtualMidiLink (std::unique_ptr<VirtualMidiSocket>, std::string deviceName, std::string path, VirtualMidiFolder::FileIdentity);

    std::unique_ptr<VirtualMidiSocket> socket;
    const std::string deviceName, path;
    const VirtualMidiFolder::FileIdentity file;
    double nextFileCheck = 0;
};
