#include "VirtualMidiOutputPort.h"
#include "MidiStreamParser.h"

VirtualMidiOutputPort::VirtualMidiOutputPort (std::unique_ptr<VirtualMidiLink> l) : link (std::move (l)) {}

void VirtualMidiOutputPort::sendMessageNow (const juce::MidiMessage& message)
{
    auto data = message.getRawData();
    auto size = (size_t) message.getRawDataSize();

    // Only whole messages keep the device's stream readable (a meta event, for one, is no MIDI).
    if (! MidiStreamParser::isWholeMessage (data, size))
        return;

    const std::lock_guard<std::mutex> guard (sendLock);

    if (link->deviceIsThere())
        link->getSocket().writeMessage (data, size);
}

void VirtualMidiOutputPort::sendRawBytes (const void* data, size_t size)
{
    const std::lock_guard<std::mutex> guard (sendLock);

    if (link->deviceIsThere())
        link->getSocket().writeAll (data, size);
}
