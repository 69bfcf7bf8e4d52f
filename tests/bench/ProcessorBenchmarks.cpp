#include <benchmark/benchmark.h>

#include "PluginProcessor.h"
#include "PortHandlerData.h"
#include "QuorDialogs.h"
#include "VirtualMidiDevice.h"
#include "VirtualMidiPortSystem.h"

#include <stdexcept>
#include <thread>

#include <chrono>

namespace
{
    /** One instrument port that only counts what reaches it. */
    struct CountingPorts final : QuorMidiPortSystem
    {
        struct Output final : QuorMidiOutputPort
        {
            explicit Output (std::atomic<int>& c) : count (c) {}
            void sendMessageNow (const juce::MidiMessage&) override    { ++count; }
            juce::String getName() const override                      { return "Quor Tembrel"; }
            std::atomic<int>& count;
        };

        struct Input final : QuorMidiInputPort
        {
            void start() override {}
            void stop() override {}
            juce::String getName() const override    { return "Quor Tembrel"; }
        };

        juce::StringArray getInputNames() override     { return { "Quor Tembrel" }; }
        juce::StringArray getOutputNames() override    { return { "Quor Tembrel" }; }
        std::unique_ptr<QuorMidiInputPort> openInput (int, juce::MidiInputCallback&) override    { return std::make_unique<Input>(); }
        std::unique_ptr<QuorMidiOutputPort> openOutput (int) override                            { return std::make_unique<Output> (sent); }

        std::atomic<int> sent { 0 };
    };

    struct NoDialogs final : QuorDialogs
    {
    protected:
        bool hasDisplay() override    { return false; }
        void openMessageBox (Kind, const juce::String&, const juce::String&, std::function<void()>) override {}
    };

    struct Notifications final : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override    { ++count; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        int count = 0;
    };

    std::unique_ptr<PluginAudioProcessor> makeProcessor (std::shared_ptr<QuorMidiPortSystem> ports)
    {
        QuorProcessorSetup setup;
        setup.midiPorts = ports;
        setup.dialogs = std::make_shared<NoDialogs>();
        return std::make_unique<PluginAudioProcessor> (setup);
    }

    /** A plug-in's processor as a host makes it: carrying the port-handler program. */
    std::unique_ptr<PluginAudioProcessor> makePluginProcessor (std::shared_ptr<CountingPorts> ports)
    {
        QuorProcessorSetup setup;
        setup.midiPorts = ports;
        setup.dialogs = std::make_shared<NoDialogs>();
        setup.portHandlerProgram = PortHandlerData::Tembrel_MidiPortHandlerx64_exe;
        setup.portHandlerProgramSize = (size_t) PortHandlerData::Tembrel_MidiPortHandlerx64_exeSize;
        return std::make_unique<PluginAudioProcessor> (setup);
    }

    /** How often, so far, the framework's timer thread (which runs every timer of the process) woke up. */
    long timerThreadWakeUps()
    {
        for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        {
            if (task.getChildFile ("comm").loadFileAsString().trim() != "JUCE Timer")
                continue;

            juce::StringArray lines;
            lines.addLines (task.getChildFile ("status").loadFileAsString());

            for (const auto& line : lines)
                if (line.startsWith ("voluntary_ctxt_switches:"))
                    return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
        }

        return 0;
    }

    /** Runs the message loop for `seconds`, calling `everyMillisecond` about once a millisecond;
        gives the timer thread's wake-ups per second over that window. */
    double timerWakeUpsPerSecond (double seconds, const std::function<void()>& everyMillisecond)
    {
        auto* messageManager = juce::MessageManager::getInstance();
        messageManager->runDispatchLoopUntil (200);   // let construction's own work settle

        const auto before = timerThreadWakeUps();
        const auto start = juce::Time::getMillisecondCounterHiRes();
        const auto end = start + seconds * 1000.0;

        while (juce::Time::getMillisecondCounterHiRes() < end)
        {
            if (everyMillisecond != nullptr)
                everyMillisecond();

            messageManager->runDispatchLoopUntil (1);
        }

        return (double) (timerThreadWakeUps() - before) * 1000.0 / (juce::Time::getMillisecondCounterHiRes() - start);
    }
}

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
    /** The processor on virtual ports, with the instrument's device counting what reaches it. */
    struct VirtualInstrumentRig
    {
        VirtualInstrumentRig()
        {
            folder.createDirectory();
            device = std::make_unique<VirtualMidiDevice> (folder, "Quor Tembrel", [this] (const juce::MidiMessage&) { ++atDevice; });
            processor = makeProcessor (std::make_shared<VirtualMidiPortSystem> (folder));

            if (! processor->getMidiPorts().hasOwnOutput())
                throw std::runtime_error ("cannot open a virtual device in " + folder.getFullPathName().toStdString());
        }

        ~VirtualInstrumentRig()
        {
            processor.reset();
            device.reset();
            folder.deleteRecursively();
        }

        /** Spins: a sleep would measure the scheduler. Messages that never come end the run. */
        void waitForMessages (int64_t target) const
        {
            auto end = juce::Time::getMillisecondCounterHiRes() + 10000;

            while (atDevice.load() < target)
            {
                if (juce::Time::getMillisecondCounterHiRes() > end)
                    throw std::runtime_error ("messages went missing");

                std::this_thread::yield();
            }
        }

        juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tembrel-bench", {});
        std::unique_ptr<VirtualMidiDevice> device;
        std::unique_ptr<PluginAudioProcessor> processor;
        std::atomic<int64_t> atDevice { 0 };
    };

    /** A host's change of one parameter until the device has parsed all of its messages. */
    void hostChangeToDevice (benchmark::State& state, int parameter, int messagesPerChange)
    {
        VirtualInstrumentRig rig;
        float value = 0.0f;
        int64_t expected = 0;

        for (auto _ : state)
        {
            value = value > 0.5f ? 0.25f : 0.75f;
            rig.processor->setParameter (parameter, value);
            rig.waitForMessages (expected += messagesPerChange);
        }
    }
}

// A 14-bit pair (row 0), from setParameter to the bytes parsed at the device, through the output's queue and socket.
static void HostChangeToDevice (benchmark::State& state)    { hostChangeToDevice (state, 0, 2); }
BENCHMARK (HostChangeToDevice)->UseRealTime();

// The same for the NRPN row (43): four control changes.
static void HostNrpnChangeToDevice (benchmark::State& state)    { hostChangeToDevice (state, 43, 4); }
BENCHMARK (HostNrpnChangeToDevice)->UseRealTime();

// A host's parameter change, to the bytes handed to the output port (a 14-bit pair: two messages).
static void HostChangeToPort (benchmark::State& state)
{
    auto ports = std::make_shared<CountingPorts>();
    auto processor = makeProcessor (ports);
    float value = 0.0f;

    for (auto _ : state)
    {
        value = value > 0.5f ? 0.25f : 0.75f;
        processor->setParameter (0, value);
    }

    state.counters["messages"] = (double) ports->sent.load();
}
BENCHMARK (HostChangeToPort);

// An incoming control change, through the message thread, to the host's notification.
static void IncomingControlChangeToHost (benchmark::State& state)
{
    auto ports = std::make_shared<CountingPorts>();
    auto processor = makeProcessor (ports);
    Notifications notifications;
    processor->addListener (&notifications);
    int value = 0;

    for (auto _ : state)
    {
        value = (value + 1) & 0x7f;
        processor->handleIncomingMidiMessage (nullptr, juce::MidiMessage::controllerEvent (1, 110, value));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
    }

    state.counters["notified"] = (double) notifications.count;
    processor->removeListener (&notifications);
}
BENCHMARK (IncomingControlChangeToHost);

// A knob sweep: a burst of control changes reaches the host with one trip through the message thread.
static void IncomingControlChangeBurstToHost (benchmark::State& state)
{
    auto ports = std::make_shared<CountingPorts>();
    auto processor = makeProcessor (ports);
    Notifications notifications;
    processor->addListener (&notifications);
    const int burst = (int) state.range (0);
    int value = 0;

    for (auto _ : state)
    {
        for (int i = 0; i < burst; ++i)
        {
            value = (value + 1) & 0x7f;
            processor->handleIncomingMidiMessage (nullptr, juce::MidiMessage::controllerEvent (1, 110, value));
        }

        juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
    }

    state.SetItemsProcessed (state.iterations() * burst);
    state.counters["notified"] = (double) notifications.count;
    processor->removeListener (&notifications);
}
BENCHMARK (IncomingControlChangeBurstToHost)->Arg (16);

// A host making the plug-in's processor (a scan, a project load) where the port-handler program
// is already installed: construction alone, destruction outside the timing.
static void PluginProcessorConstruction (benchmark::State& state)
{
    auto ports = std::make_shared<CountingPorts>();
    makePluginProcessor (ports).reset();   // the first one installs the program

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        auto processor = makePluginProcessor (ports);
        state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
        processor.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
    }
}
BENCHMARK (PluginProcessorConstruction)->UseManualTime()->Unit (benchmark::kMillisecond);

// Wake-ups of the framework's timer thread over two seconds: with no instance (the framework's own
// floor: it wakes ten times a second whatever runs), with one instance left alone, and with one
// receiving 1,000 control changes a second. An instance's own share is its figure less the floor.
static void TimerWakeUpsPerSecond (benchmark::State& state)
{
    enum { noInstance, idleInstance, changeStream };
    const auto mode = (int) state.range (0);
    auto ports = std::make_shared<CountingPorts>();
    auto processor = mode == noInstance ? nullptr : makePluginProcessor (ports);
    int value = 0;
    double wakeUps = 0.0;

    for (auto _ : state)
        wakeUps = timerWakeUpsPerSecond (2.0, mode != changeStream ? std::function<void()>() : [&]
        {
            value = (value + 1) & 0x7f;
            processor->handleIncomingMidiMessage (nullptr, juce::MidiMessage::controllerEvent (1, 110, value));
        });

    state.counters["wakeups_per_s"] = wakeUps;
}
BENCHMARK (TimerWakeUpsPerSecond)->ArgName ("none_idle_stream")->DenseRange (0, 2)->Iterations (1)->Unit (benchmark::kMillisecond);

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
