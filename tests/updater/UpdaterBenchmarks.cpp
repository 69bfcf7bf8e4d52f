// The firmware sender's pacing: the average rate of a stream against the rate its packet timing
// gives (a pause of 0.384 ms a byte, whole, plus the definition's wait time after each packet).
#include "SysexSender.h"
#include "SyntheticArchives.h"
#include "VirtualMidiDevice.h"

#include <benchmark/benchmark.h>
#include <cstdlib>

namespace
{
    constexpr float tembrelWaitTime = 0.082f;   // the inbuilt definition's waitTime

    struct NullPort final : QuorMidiOutputPort
    {
        void sendMessageNow (const juce::MidiMessage&) override    {}
        void sendRawBytes (const void*, size_t) override          {}
        juce::String getName() const override                     { return "null"; }
    };

    /** The simulated instrument's end of a virtual port, counting what arrives. */
    struct VirtualInstrument
    {
        VirtualInstrument()
        {
            ::setenv ("TEMBREL_VIRTUAL_MIDI_DIR", folder.getFile().getFullPathName().toRawUTF8(), 1);
            ports = QuorMidiPortSystem::createForThisMachine();
            output = ports->openOutput (ports->getOutputNames().indexOf ("Quor Tembrel"));
        }

        juce::TemporaryFile folder;
        VirtualMidiDevice device { folder.getFile(), "Quor Tembrel", [] (const juce::MidiMessage&) {} };
        std::shared_ptr<QuorMidiPortSystem> ports;
        std::unique_ptr<QuorMidiOutputPort> output;
    };

    /** The milliseconds the packet timing gives for an image of `size` bytes. */
    double expectedMs (size_t size, int packetSize)
    {
        double total = 0;

        for (size_t remaining = size; remaining > 0;)
        {
            auto length = remaining < 2 * (size_t) packetSize ? remaining : (size_t) packetSize;
            total += SysexSender::pauseAfter (length, tembrelWaitTime);
            remaining -= length;
        }

        return total;
    }

    // Arguments: packet size, and 0 for a port that drops everything, 1 for a virtual port.
    void SysexSenderPacing (benchmark::State& state)
    {
        const auto packetSize = (int) state.range (0);
        const auto image = synthetic::image ((size_t) packetSize * 20 + 60);
        NullPort nullPort;
        std::unique_ptr<VirtualInstrument> instrument;

        if (state.range (1) == 1)
            instrument = std::make_unique<VirtualInstrument>();

        auto& port = instrument != nullptr ? *instrument->output : static_cast<QuorMidiOutputPort&> (nullPort);
        double totalMs = 0;

        for (auto _ : state)
        {
            auto start = juce::Time::getMillisecondCounterHiRes();
            SysexSender sender (port, image, { tembrelWaitTime, packetSize, 0 });

            while (! sender.hasFinished())
                juce::Thread::sleep (1);

            auto elapsedMs = juce::Time::getMillisecondCounterHiRes() - start;
            totalMs += elapsedMs;
            state.SetIterationTime (elapsedMs / 1000.0);
        }

        auto measured = (double) image.getSize() * (double) state.iterations() / (totalMs / 1000.0);
        auto expected = (double) image.getSize() / (expectedMs (image.getSize(), packetSize) / 1000.0);
        state.counters["bytes_per_s"] = measured;
        state.counters["timing_bytes_per_s"] = expected;
        state.counters["deviation_pct"] = 100.0 * (measured / expected - 1.0);
    }
}

BENCHMARK (SysexSenderPacing)->ArgsProduct ({ { 256, 32 }, { 0, 1 } })->UseManualTime()->Iterations (3)->Unit (benchmark::kMillisecond);
