/*
 * Offers a folder's device sockets as MIDI ports. Opening picks a name by index, connects a link
 * in the wanted role and hands it to the port: an input port reads it directly, while an output
 * goes through a queued port whose writer owns the link.
 */
#include "VirtualMidiPortSystem.h"
#include "VirtualMidiInputPort.h"
#include "VirtualMidiOutputWriter.h"

VirtualMidiPortSystem::VirtualMidiPortSystem (const juce::File& f) : folder (f) {}

juce::StringArray VirtualMidiPortSystem::getDeviceNames() const
{
    juce::StringArray names;

    for (auto& name : folder.listDeviceNames())
        names.add (VirtualMidiFolder::toDisplayName (name));

    return names;
}

std::unique_ptr<VirtualMidiLink> VirtualMidiPortSystem::openLink (int index, const char* role) const
{
    // The index counts in a fresh listing, as it does in the names the caller was given.
    auto names = folder.listDeviceNames();

    // The folder may have changed since the caller's listing, so an index that was valid then can
    // be out of range now.
    if (index < 0 || (size_t) index >= names.size())
        return {};

    return VirtualMidiLink::open (folder, names[(size_t) index], role);
}

std::unique_ptr<QuorMidiInputPort> VirtualMidiPortSystem::openInput (int index, juce::MidiInputCallback& callback)
{
    auto link = openLink (index, "input");
    return link != nullptr ? std::make_unique<VirtualMidiInputPort> (std::move (link), callback) : nullptr;
}

std::unique_ptr<QuorMidiOutputPort> VirtualMidiPortSystem::openOutput (int index)
{
    auto link = openLink (index, "output");

    if (link == nullptr)
        return {};

    // Fetched first, because the link is moved into the writer below.
    auto name = link->getDeviceName();
    return std::make_unique<QueuedMidiOutputPort> (name, std::make_unique<VirtualMidiOutputWriter> (std::move (link)));
}
