#include "JuceMidiPortSystem.h"
#include "MidiDeliveryGate.h"

#include <mutex>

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

    class JuceOutputPort final  : public QuorMidiOutputPort
    {
    public:
        explicit JuceOutputPort (std::unique_ptr<juce::MidiOutput> o) : output (std::move (o)) {}

        // JUCE's ALSA output shares one encoder between the sends of a port.
        void sendMessageNow (const juce::MidiMessage& message) override
        {
            const std::lock_guard<std::mutex> guard (sendLock);
            output->sendMessageNow (message);
        }

        juce::String getName() const override   { return output->getName(); }

    private:
        std::unique_ptr<juce::MidiOutput> output;
        std::mutex sendLock;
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
    return output != nullptr ? std::make_unique<JuceOutputPort> (std::move (output)) : nullptr;
}
