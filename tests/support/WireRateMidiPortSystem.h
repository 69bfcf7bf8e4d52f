#pragma once

#include "MidiPorts/MidiWirePacer.h"
#include "MidiPorts/QueuedMidiOutputPort.h"
#include "MidiPorts/QuorMidiPortSystem.h"
#include "MidiPorts/SteadyMidiPacerClock.h"

/** This machine's ports, whose outputs leave no faster than a hardware port's: the port layer's
    own pacer lets a burst go at once, then the MIDI wire rate, in events of at most 256 bytes as a
    real output sends them. A bank's slots then take as long to leave as they do on an instrument. */
class WireRateMidiPortSystem final : public QuorMidiPortSystem
{
public:
    explicit WireRateMidiPortSystem (std::shared_ptr<QuorMidiPortSystem> machinePorts = createForThisMachine())
        : ports (std::move (machinePorts)) {}

    juce::StringArray getInputNames() override     { return ports->getInputNames(); }
    juce::StringArray getOutputNames() override    { return ports->getOutputNames(); }

    std::unique_ptr<QuorMidiInputPort> openInput (int index, juce::MidiInputCallback& callback) override
    {
        return ports->openInput (index, callback);
    }

    std::unique_ptr<QuorMidiOutputPort> openOutput (int index) override
    {
        auto device = ports->openOutput (index);

        if (device == nullptr)
            return nullptr;

        const auto name = device->getName();
        return std::make_unique<QueuedMidiOutputPort> (name, std::make_unique<PacedWriter> (std::move (device)));
    }

private:
    struct PacedWriter final : QueuedMidiOutputPort::Writer
    {
        static constexpr size_t maxEventBytes = 256;

        explicit PacedWriter (std::unique_ptr<QuorMidiOutputPort> d) : device (std::move (d)) {}

        bool write (const juce::uint8* bytes, const std::vector<QueuedMidiOutputPort::Unit>& units) override
        {
            const auto total = QueuedMidiOutputPort::bytesIn (units);

            for (size_t offset = 0; offset < total; offset += maxEventBytes)
            {
                const auto size = std::min (maxEventBytes, total - offset);

                if (! pacer.admit (size) || device->isDeviceGone())
                    return false;

                device->sendRawBytes (bytes + offset, size);
            }

            return ! device->isDeviceGone();
        }

        void interrupt() override    { clock.interrupt(); }

        std::unique_ptr<QuorMidiOutputPort> device;
        SteadyMidiPacerClock clock;
        MidiWirePacer pacer { clock };
    };

    std::shared_ptr<QuorMidiPortSystem> ports;
};
