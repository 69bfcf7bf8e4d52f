/*
 * Lists the system's MIDI ports by name and opens one by its index in that list. Inputs are JUCE's
 * own, with a MidiDeliveryGate between the device and the caller's callback. Outputs are built in
 * layers: a sequencer connection, a writer that paces events into it, and a queue that owns the
 * writer. Each open call returns null when the index is out of range or a step fails.
 */
#include "JuceMidiPortSystem.h"
#include "AlsaMidiOutputWriter.h"
#include "LibasoundSequencerOutput.h"
#include "MidiDeliveryGate.h"
#include "SteadyMidiPacerClock.h"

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
        // The gate is handed over by address, so it must be built before the input: the
        // declaration order below ensures it.
        JuceInputPort (const juce::MidiDeviceInfo& device, juce::MidiInputCallback& callback)
            : gate (callback), input (juce::MidiInput::openDevice (device.identifier, &gate))
        {
        }

        ~JuceInputPort() override
        {
            // A device that failed to open leaves input null, and stop() would dereference it.
            if (isOpen())
                stop();
        }

        bool isOpen() const                     { return input != nullptr; }
        // The gate opens first, so that a message arriving as the input starts is not dropped.
        void start() override                   { gate.start(); input->start(); }
        // The input stops first; the gate then waits for a call still running in the callback.
        void stop() override                    { input->stop(); gate.stop(); }
        juce::String getName() const override   { return input->getName(); }

    private:
        MidiDeliveryGate gate;   // outlives the input, which calls it
        std::unique_ptr<juce::MidiInput> input;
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

    // The list is read afresh on each call, so the index counts in the devices present now.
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

    // JUCE lists the outputs; its own output would cut SysEx fragments and overrun the device.
    auto& device = devices.getReference (index);
    auto sequencer = LibasoundSequencerOutput::open (device.identifier, device.name);

    if (sequencer == nullptr)
        return {};

    auto writer = std::make_unique<AlsaMidiOutputWriter> (std::move (sequencer), std::make_unique<SteadyMidiPacerClock>());

    // Checked before the queue exists, since its constructor starts the sender thread. Returning
    // here destroys the writer, and the sequencer connection with it.
    if (! writer->isReady())
        return {};

    return std::make_unique<QueuedMidiOutputPort> (device.name, std::move (writer));
}
