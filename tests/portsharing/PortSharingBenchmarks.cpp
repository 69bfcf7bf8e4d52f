#include <benchmark/benchmark.h>

#include "MidiPorts/QuorMidiPortSystem.h"
#include "PortSharing/QuorPortHandlerClient.h"
#include "TembrelPortHandlerNames.h"
#include "VirtualMidiDevice.h"

#include <stdexcept>
#include <thread>

// What the port-handler program adds to a bank dump's way (6472 bytes) between the plug-in and the
// instrument, against the plug-in opening the virtual port itself. Each iteration is one dump,
// timed until it has fully arrived at the other end.

namespace
{
    using Mode = QuorPortHandlerClient::Mode;

    juce::MidiMessage bankDump()
    {
        std::vector<juce::uint8> data (6470);

        for (size_t i = 0; i < data.size(); ++i)
            data[i] = (juce::uint8) ((i * 7) & 0x7f);

        return juce::MidiMessage::createSysExMessage (data.data(), (int) data.size());
    }

    /** Spins: a sleep would measure the scheduler. A dump that never comes ends the run. */
    void waitFor (const std::atomic<int64_t>& count, int64_t target)
    {
        auto end = juce::Time::getMillisecondCounterHiRes() + 10000;

        while (count.load() < target)
        {
            if (juce::Time::getMillisecondCounterHiRes() > end)
                throw std::runtime_error ("a dump went missing");

            std::this_thread::yield();
        }
    }

    juce::File virtualFolder()
    {
        return juce::File (juce::SystemStats::getEnvironmentVariable ("TEMBREL_VIRTUAL_MIDI_DIR", {}));
    }

    /** The instrument, and counts of whole dumps that reached it and that came back from it. */
    struct Rig  : juce::MidiInputCallback
    {
        Rig()
        {
            if (! device.isListening())
                throw std::runtime_error ("no virtual device in " + virtualFolder().getFullPathName().toStdString());
        }

        void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& m) override
        {
            if (m.isSysEx())
                ++atPlugin;
        }

        void connected (int inputs, int outputs)
        {
            auto end = juce::Time::getMillisecondCounterHiRes() + 10000;

            while (device.getNumInputConnections() != inputs || device.getNumOutputConnections() != outputs)
            {
                if (juce::Time::getMillisecondCounterHiRes() > end)
                    throw std::runtime_error ("the ports did not open");

                juce::Thread::sleep (5);
            }
        }

        const juce::MidiMessage dump = bankDump();
        std::atomic<int64_t> atInstrument { 0 }, atPlugin { 0 }, anyAtInstrument { 0 };
        VirtualMidiDevice device { virtualFolder(), "Quor Tembrel", [this] (const juce::MidiMessage& m) { ++anyAtInstrument; if (m.isSysEx()) ++atInstrument; } };
    };

    /** The plug-in opening the ports itself. */
    struct DirectRig  : Rig
    {
        DirectRig()
        {
            output = ports->openOutput (0);
            input = ports->openInput (0, *this);
            input->start();
            connected (1, 1);
        }

        std::shared_ptr<QuorMidiPortSystem> ports = QuorMidiPortSystem::createForThisMachine();
        std::unique_ptr<QuorMidiOutputPort> output;
        std::unique_ptr<QuorMidiInputPort> input;
    };

    /** The plug-in reaching the ports through the program. */
    struct PortHandlerRig  : Rig
    {
        explicit PortHandlerRig (Mode mode)
        {
            juce::File (TEMBREL_MIDIPORTHANDLER_PATH).loadFileAsData (image);
            client = QuorPortHandlerClient::create (mode, { juce::File (TEMBREL_MIDIPORTHANDLER_PATH), image.getData(), image.getSize(),
                                                            tembrelPortHandlerNames() },
                                                    { [this] (const juce::MidiMessage& m) { handleIncomingMidiMessage (nullptr, m); }, {}, {} });

            if (client == nullptr || ! client->isConnected() || ! client->openMidiIn ("Quor Tembrel") || ! client->openMidiOut ("Quor Tembrel"))
                throw std::runtime_error ("the port-handler program did not answer");

            connected (1, 1);
        }

        juce::MemoryBlock image;
        std::unique_ptr<QuorPortHandlerClient> client;
    };

    template <typename Send>
    void timeDumps (benchmark::State& state, const std::atomic<int64_t>& arrived, Send&& send)
    {
        int64_t sent = arrived.load();

        for (auto _ : state)
        {
            send();
            waitFor (arrived, ++sent);
        }

        state.SetBytesProcessed (state.iterations() * 6472);
    }
}

static void DumpToInstrumentDirect (benchmark::State& state)
{
    DirectRig rig;
    timeDumps (state, rig.atInstrument, [&] { rig.output->sendMessageNow (rig.dump); });
}

static void DumpToInstrumentThroughPortHandler (benchmark::State& state)
{
    PortHandlerRig rig ((Mode) state.range (0));
    timeDumps (state, rig.atInstrument, [&] { rig.client->sendMidiMessage (rig.dump); });
}

// What a sending thread (the host's audio thread among them) pays for one control change: the call
// alone, while the program takes the earlier ones; all of them arrive before the run ends.
static void ControlChangeSendCallThroughPortHandler (benchmark::State& state)
{
    PortHandlerRig rig ((Mode) state.range (0));
    const auto change = juce::MidiMessage::controllerEvent (1, 7, 100);
    const auto before = rig.anyAtInstrument.load();

    for (auto _ : state)
        rig.client->sendMidiMessage (change);

    waitFor (rig.anyAtInstrument, before + (int64_t) state.iterations());
}

static void DumpFromInstrumentDirect (benchmark::State& state)
{
    DirectRig rig;
    timeDumps (state, rig.atPlugin, [&] { rig.device.send (rig.dump); });
}

static void DumpFromInstrumentThroughPortHandler (benchmark::State& state)
{
    PortHandlerRig rig ((Mode) state.range (0));
    timeDumps (state, rig.atPlugin, [&] { rig.device.send (rig.dump); });
}

// Argument: 2 the pipe mode, 1 the child-process mode.
BENCHMARK (DumpToInstrumentDirect)->UseRealTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (DumpToInstrumentThroughPortHandler)->Arg ((int) Mode::pipeConnection)->Arg ((int) Mode::childProcess)->UseRealTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (ControlChangeSendCallThroughPortHandler)->Arg ((int) Mode::pipeConnection)->Arg ((int) Mode::childProcess)->Iterations (20000)->Unit (benchmark::kMicrosecond);
BENCHMARK (DumpFromInstrumentDirect)->UseRealTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (DumpFromInstrumentThroughPortHandler)->Arg ((int) Mode::pipeConnection)->Arg ((int) Mode::childProcess)->UseRealTime()->Unit (benchmark::kMicrosecond);
