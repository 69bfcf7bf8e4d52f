#include "JuceMidiPortSystem.h"
#include "MidiDeliveryGate.h"
#include "MidiStreamParser.h"
#include "QueuedMidiOutputPort.h"

namespace
{
    juce::StringArray namesOf (const juce::Array<juce::MidiDeviceInfo>& devices)
    {
        juce::StringArray names;

        for (auto& device : devices)
            names.add (device.name);

        return names;
    }

    class JuceInputPort final  : public QuorMidiInputPort
    {
    public:
        JuceInputPort (const juce::MidiDeviceInfo& device, juce::MidiInputCallback& callback)
            : gate (callback), input (juce::MidiInput::openDevice (device.identifier, &gate))
        {
        }

        ~JuceInputPort() override
        {
            if (isOpen())
                stop();
        }

        bool isOpen() const                     { return input != nullptr; }
        void start() override                   { gate.start(); input->start(); }
        void stop() override                    { input->stop(); gate.stop(); }
        juce::String getName() const override   { return input->getName(); }

    private:
        MidiDeliveryGate gate;   // outlives the input, which calls it
        std::unique_ptr<juce::MidiInput> input;
    };

    /** JUCE's outputs take one message, or one packet of raw bytes, at a time, and wait for the
        device themselves; they never tell that a device has gone. */
    class JuceOutputWriter final  : public QueuedMidiOutputPort::Writer
    {
    public:
        explicit JuceOutputWriter (std::unique_ptr<juce::MidiOutput> o) : output (std::move (o)) {}

        bool write (const juce::uint8* bytes, const std::vector<QueuedMidiOutputPort::Unit>& units) override
        {
            for (auto& unit : units)
            {
                if (unit.isRawPacket)
                    send (bytes, unit.size);
                else
                    sendEachMessage (bytes, unit.size);

                bytes += unit.size;
            }

            return true;
        }

        void interrupt() override {}

    private:
        /** The unit's messages, whole ones only as the port queued them, one by one. */
        void sendEachMessage (const juce::uint8* bytes, size_t size)
        {
            while (auto messageSize = MidiStreamParser::firstMessageSize (bytes, size))
            {
                send (bytes, messageSize);
                bytes += messageSize;
                size -= messageSize;
            }
        }

        void send (const juce::uint8* data, size_t size)
        {
            output->sendMessageNow (juce::MidiMessage (data, (int) size));
        }

        std::unique_ptr<juce::MidiOutput> output;
    };
}

//==============================================================================
juce::StringArray JuceMidiPortSystem::getInputNames()
{
    return namesOf (juce::MidiInput::getAvailableDevices());
}

juce::StringArray JuceMidiPortSystem::getOutputNames()
{
    return namesOf (juce::MidiOutput::getAvailableDevices());
}

std::unique_ptr<QuorMidiInputPort> JuceMidiPortSystem::openInput (int index, juce::MidiInputCallback& callback)
{
    auto devices = juce::MidiInput::getAvailableDevices();

    if (! juce::isPositiveAndBelow (index, devices.size()))
        return {};

    auto port = std::make_unique<JuceInputPort> (devices.getReference (index), callback);
    return port->isOpen() ? std::move (port) : nullptr;
}

std::unique_ptr<QuorMidiOutputPort> JuceMidiPortSystem::openOutput (int index)
{
    auto devices = juce::MidiOutput::getAvailableDevices();

    if (! juce::isPositiveAndBelow (index, devices.size()))
        return {};

    auto output = juce::MidiOutput::openDevice (devices.getReference (index).identifier);

    if (output == nullptr)
        return {};

    auto name = output->getName();
    return std::make_unique<QueuedMidiOutputPort> (name, std::make_unique<JuceOutputWriter> (std::move (output)));
}
