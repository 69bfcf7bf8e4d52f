/*
 * Connects to a device's socket, sends the role line that must come before any MIDI, and later
 * tells whether the same device is still there by the connection's state and the socket file's
 * identity.
 */
#include "VirtualMidiLink.h"

VirtualMidiLink::VirtualMidiLink (std::unique_ptr<VirtualMidiSocket> s, std::string name, std::string p, VirtualMidiFolder::FileIdentity f)
    : socket (std::move (s)), deviceName (std::move (name)), path (std::move (p)), file (f)
{
}

std::unique_ptr<VirtualMidiLink> VirtualMidiLink::open (const VirtualMidiFolder& folder, const std::string& deviceName, const char* role)
{
    auto path = folder.getSocketPath (deviceName);
    // Taken before connecting: if the file is replaced in between, the first check in
    // deviceIsThere() sees a mismatch and ends the link.
    auto file = VirtualMidiFolder::identifySocket (path);

    if (! file.has_value())
        return {};

    auto socket = VirtualMidiSocket::connectTo (path);
    const auto line = std::string (role) + "\n";

    if (socket == nullptr || ! socket->writeAll (line.data(), line.size()))
        return {};

    return std::unique_ptr<VirtualMidiLink> (new VirtualMidiLink (std::move (socket), deviceName, std::move (path), *file));
}

bool VirtualMidiLink::deviceIsThere()
{
    if (socket->isBroken())
        return false;

    auto now = juce::Time::getMillisecondCounterHiRes();

    if (now < nextFileCheck)
        return true;

    if (VirtualMidiFolder::identifySocket (path) == file)
    {
        nextFileCheck = now + fileCheckIntervalMs;
        return true;
    }

    socket->shutdown();
    return false;
}
