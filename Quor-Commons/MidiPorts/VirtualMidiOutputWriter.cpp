#include "VirtualMidiOutputWriter.h"

VirtualMidiOutputWriter::VirtualMidiOutputWriter (std::unique_ptr<VirtualMidiLink> l) : link (std::move (l)) {}

bool VirtualMidiOutputWriter::write (const juce::uint8* bytes, const std::vector<QueuedMidiOutputPort::Unit>& units)
{
    const auto size = QueuedMidiOutputPort::bytesIn (units);

    // The file is looked at again whenever the device has taken nothing for a while.
    return link->deviceIsThere()
            && link->getSocket().writeAllWhile (bytes, size, VirtualMidiLink::fileCheckIntervalMs,
                                                [this] { return link->deviceIsThere(); });
}

void VirtualMidiOutputWriter::interrupt()
{
    link->getSocket().shutdown();
}
