#include <benchmark/benchmark.h>

#include "VirtualMidiDevice.h"
#include "VirtualMidiPortSystem.h"

#include <stdexcept>
#include <thread>

namespace
{
    /** A device, its output and its started input, in a folder of their own. */
    struct Rig  : juce::MidiInputCallback
    {
        Rig()
        {
            folder.createDirectory();
            device = std::make_unique<VirtualMidiDevice> (folder, "Bench", [this] (const juce::MidiMessage&) { ++atDevice; });
            output = ports.openOutput (0);
            input = ports.openInput (0, *this);

            if (output == nullptr || input == nullptr)
                throw std::runtime_error ("cannot open a virtual device in " + folder.getFullPathName().toStdString());

            input->start();
            waitUntil ([this] { return device->getNumInputConnections() > 0; });
        }

        ~Rig() override
        {
            input.reset();
            output.reset();
            device.reset();
            folder.deleteRecursively();
        }

        void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage&) override   { ++atPort; }

        static void waitFor (const std::atomic<int64_t>& count, int64_t target)
        {
            waitUntil ([&] { return count.load() >= target; });
        }

        /** Spins: a sleep would measure the scheduler. Messages that never come end the run. */
        template <typename Condition>
        static void waitUntil (Condition condition)
        {
            auto end = juce::Time::getMillisecondCounterHiRes() + 10000;

            while (! condition())
            {
                if (juce::Time::getMillisecondCounterHiRes() > end)
                    throw std::runtime_error ("messages went missing");

                std::this_thread::yield();
            }
        }

        juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("quor-midi-bench", {});
        VirtualMidiPortSystem ports { folder };
        std::unique_ptr<VirtualMidiDevice> device;
        std::unique_ptr<QuorMidiOutputPort> output;
        std::unique_ptr<QuorMidiInputPort> input;
        std::atomic<int64_t> atDevice { 0 }, atPort { 0 };
    };

    constexpr int64_t batch = 200;   // well within a socket buffer, so nothing waits or drops

    juce::MidiMessage bankDump()
    {
        std::vector<juce::uint8> data (6470);

        for (size_t i = 0; i < data.size(); ++i)
            data[i] = (juce::uint8) (i & 0x7f);

        return juce::MidiMessage::createSysExMessage (data.data(), (int) data.size());
    }
}

// Control changes from an output port until the device's handler has had every one of them.
static void ShortMessagesToDevice (benchmark::State& state)
{
    Rig rig;
    int64_t sent = 0;

    for (auto _ : state)
    {
        for (int64_t i = 0; i < batch; ++i)
            rig.output->sendMessageNow (juce::MidiMessage::controllerEvent (1, 7, (int) (i & 0x7f)));

        Rig::waitFor (rig.atDevice, sent += batch);
    }

    state.SetItemsProcessed (sent);
}
BENCHMARK (ShortMessagesToDevice)->UseRealTime();

// Control changes from the device until the input port's callback has had every one of them.
static void ShortMessagesFromDevice (benchmark::State& state)
{
    Rig rig;
    int64_t sent = 0;

    for (auto _ : state)
    {
        for (int64_t i = 0; i < batch; ++i)
            rig.device->send (juce::MidiMessage::controllerEvent (1, 7, (int) (i & 0x7f)));

        Rig::waitFor (rig.atPort, sent += batch);
    }

    state.SetItemsProcessed (sent);
}
BENCHMARK (ShortMessagesFromDevice)->UseRealTime();

// One message at a time from the device to the input port's callback: the wake-up of the reader included.
static void ShortMessageLatencyFromDevice (benchmark::State& state)
{
    Rig rig;
    int64_t sent = 0;

    for (auto _ : state)
    {
        rig.device->send (juce::MidiMessage::controllerEvent (1, 7, 1));
        Rig::waitFor (rig.atPort, ++sent);
    }
}
BENCHMARK (ShortMessageLatencyFromDevice)->UseRealTime();

// A 6472-byte bank dump from the device, at full speed, until the input port's callback has it whole.
static void BankDumpFromDevice (benchmark::State& state)
{
    Rig rig;
    auto dump = bankDump();
    int64_t sent = 0;

    for (auto _ : state)
    {
        rig.device->send (dump);
        Rig::waitFor (rig.atPort, ++sent);
    }

    state.SetBytesProcessed (sent * dump.getRawDataSize());
}
BENCHMARK (BankDumpFromDevice)->UseRealTime();
