#include "VirtualMidiInputPort.h"

VirtualMidiInputPort::VirtualMidiInputPort (std::unique_ptr<VirtualMidiLink> l, juce::MidiInputCallback& callback)
    : link (std::move (l)), gate (callback), reader ([this] { run(); })
{
}

VirtualMidiInputPort::~VirtualMidiInputPort()
{
    gate.stop();
    closing = true;
    link->getSocket().shutdown();
    reader.join();
}

void VirtualMidiInputPort::run()
{
    auto& socket = link->getSocket();
    juce::uint8 buffer[4096];

    // Wakes up now and then even when nothing comes, to see whether the device is still there.
    while (! closing.load() && link->deviceIsThere())
    {
        if (! socket.waitForData (VirtualMidiLink::fileCheckIntervalMs))
            continue;

        auto count = socket.read (buffer, sizeof (buffer));

        if (count < 0)
            return;

        // Timestamps in seconds of the millisecond counter, as JUCE's own inputs give them.
        parser.push (buffer, (size_t) count, juce::Time::getMillisecondCounterHiRes() * 0.001, gate);
    }
}
