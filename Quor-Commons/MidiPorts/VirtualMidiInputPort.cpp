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
    auto nextFileCheck = juce::Time::getMillisecondCounterHiRes() + fileCheckIntervalMs;
    juce::uint8 buffer[4096];

    while (! closing.load())
    {
        if (socket.waitForData (fileCheckIntervalMs))
        {
            auto count = socket.read (buffer, sizeof (buffer));

            if (count < 0)
                return;

            // Timestamps in seconds of the millisecond counter, as JUCE's own inputs give them.
            parser.push (buffer, (size_t) count, juce::Time::getMillisecondCounterHiRes() * 0.001, gate);
        }

        auto now = juce::Time::getMillisecondCounterHiRes();

        if (now >= nextFileCheck)
        {
            if (! link->deviceIsThere())
                return;

            nextFileCheck = now + fileCheckIntervalMs;
        }
    }
}
