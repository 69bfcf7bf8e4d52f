// Speed figures of the editor window, on a private X server and in a home folder of its own:
// construction to the first paint, and the processor time an open, idle editor takes.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FakeDialogs.h"
#include "FakeHostInfo.h"
#include "FakeMidiPortSystem.h"
#include "PluginAudioProcessorEditor.h"
#include "PluginProcessor.h"
#include "RecordedProbeActions.h"
#include "TestSupport.h"
#include "XvfbServer.h"

namespace
{
    std::unique_ptr<PluginAudioProcessor> makeProcessor (std::shared_ptr<FakeMidiPortSystem> ports = std::make_shared<FakeMidiPortSystem>())
    {
        ports->inputs = { "Quor Tembrel" };
        ports->outputs = { "Quor Tembrel" };

        QuorProcessorSetup setup;
        setup.host = std::make_shared<FakeHostInfo>();
        setup.midiPorts = ports;
        setup.dialogs = std::make_shared<FakeDialogs>();
        auto processor = std::make_unique<PluginAudioProcessor> (setup);
        processor->chooseActiveInstance();
        return processor;
    }

    /** Paints through the window system, as a host's first expose does. */
    struct EditorWindow
    {
        explicit EditorWindow (PluginAudioProcessor& processor) : editor (&processor)
        {
            editor.addToDesktop (0);
            editor.setVisible (true);
        }

        void paintNow()
        {
            juce::Image frame (juce::Image::RGB, editor.getWidth(), editor.getHeight(), false);
            juce::Graphics g (frame);
            editor.paintEntireComponent (g, true);
        }

        PluginAudioProcessorEditor editor;
    };

    double processorSeconds()
    {
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        return (double) usage.ru_utime.tv_sec + (double) usage.ru_stime.tv_sec
             + ((double) usage.ru_utime.tv_usec + (double) usage.ru_stime.tv_usec) / 1.0e6;
    }
}

// From nothing to the whole expanded panel painted once (images decoded, 96 controls built).
static void EditorConstructionToFirstPaint (benchmark::State& state)
{
    auto processor = makeProcessor();

    for (auto _ : state)
    {
        juce::ImageCache::releaseUnusedImages();
        EditorWindow window (*processor);
        window.paintNow();
        benchmark::DoNotOptimize (window.editor.getNumChildComponents());
    }
}
BENCHMARK (EditorConstructionToFirstPaint)->Unit (benchmark::kMillisecond)->Iterations (10);

// The framework's own blocking dispatch (the tests' timed loop polls every millisecond, which
// would cost more than an idle editor): it waits for the next event as an application's loop does.
namespace juce { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }

namespace
{
    /** Processor time of the whole process over ten seconds of events, as a share of one core. */
    double coreShareOverTenSeconds()
    {
        const auto before = processorSeconds();
        const auto start = juce::Time::getMillisecondCounterHiRes();
        std::atomic<bool> due { false };
        juce::Timer::callAfterDelay (10000, [&due] { due = true; });

        while (! due)
            juce::dispatchNextMessageOnSystemQueue (false);

        const auto wall = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
        return 100.0 * (processorSeconds() - before) / wall;
    }
}

// An open editor left alone: the whole process's load, and what the editor adds to the same
// processor with an empty window of the same size (the framework's own window timers included).
static void IdleEditorLoad (benchmark::State& state)
{
    auto processor = makeProcessor();

    for (auto _ : state)
    {
        double baseline = 0.0;
        {
            juce::Component empty;
            empty.setSize (EditorControlTable::panelWidth, EditorControlTable::expandedHeight);
            empty.addToDesktop (0);
            empty.setVisible (true);
            testsupport::runMessageLoopFor (500);
            baseline = coreShareOverTenSeconds();
        }

        EditorWindow window (*processor);
        testsupport::runMessageLoopFor (1500);   // start-up ticks and the first repaints
        const auto withEditor = coreShareOverTenSeconds();

        state.counters["core_percent"] = withEditor;
        state.counters["baseline_core_percent"] = baseline;
        state.counters["editor_core_percent"] = withEditor - baseline;
    }
}
BENCHMARK (IdleEditorLoad)->Unit (benchmark::kSecond)->Iterations (1);

// One step of a mouse drag on a knob, from the window system's event to the bytes handed to the port.
static void KnobDragStepToPort (benchmark::State& state)
{
    auto ports = std::make_shared<FakeMidiPortSystem>();
    auto processor = makeProcessor (ports);
    EditorWindow window (*processor);
    auto& editor = window.editor;
    auto* knob = editor.findChildWithID ("FilterCutoffFreq");
    auto* peer = editor.getPeer();
    auto centre = knob->getBounds().getCentre().toFloat();
    auto time = juce::Time::currentTimeMillis();

    auto mouse = [&] (juce::Point<float> where, juce::ModifierKeys mods)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, peer->globalToLocal (editor.localPointToGlobal (where)),
                                mods, juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, ++time);
    };
    const juce::ModifierKeys pressed (juce::ModifierKeys::leftButtonModifier);

    mouse (centre, pressed);
    ports->clearSent();
    int64_t steps = 0, messages = 0;

    for (auto _ : state)
    {
        mouse (centre.translated (0.0f, (steps++ % 2 == 0) ? -20.0f : -10.0f), pressed);

        if (steps % 1000 == 0)
        {
            messages += (int64_t) ports->allSent().size();
            ports->clearSent();
        }
    }

    messages += (int64_t) ports->allSent().size();
    mouse (centre, {});
    state.counters["messages_per_step"] = (double) messages / (double) steps;
}
BENCHMARK (KnobDragStepToPort)->Unit (benchmark::kMicrosecond);

// The same step from the value the drag gives the knob, without the window system's share.
static void KnobValueStepToPort (benchmark::State& state)
{
    auto ports = std::make_shared<FakeMidiPortSystem>();
    auto processor = makeProcessor (ports);
    PluginAudioProcessorEditor editor (processor.get());
    auto* knob = dynamic_cast<juce::Slider*> (editor.findChildWithID ("FilterCutoffFreq"));
    int64_t steps = 0;

    for (auto _ : state)
    {
        knob->setValue ((steps++ % 2 == 0) ? 0.25 : 0.75, juce::sendNotificationSync);

        if (steps % 1000 == 0)
            ports->clearSent();
    }
}
BENCHMARK (KnobValueStepToPort)->Unit (benchmark::kMicrosecond);

// One tick of the standalone's probe for a plug-in editor, which holds the message thread once a
// second: with no editor's pipe (the usual case), with the files a crashed editor left, and with a
// live editor that answers (the last tick before the standalone quits).
static void StandaloneProbeTick (benchmark::State& state)
{
    const auto situation = state.range (0);
    auto processor = makeProcessor();
    PluginAudioProcessorEditor editor (processor.get());
    std::vector<juce::String> log;
    editor.startProbingForPluginEditor (std::make_unique<RecordedProbeActions> (log));
    editor.timerCallback (QuorPluginProcessorEditor::probeTimer);   // drops the editor's own pipe

    const auto path = QuorPipeConnection::getPipePath (PluginAudioProcessorEditor::editorPipeName);
    QuorEditorPipe pluginEditor (PluginAudioProcessorEditor::editorPipeName);

    if (situation == 1)
        for (auto* suffix : { "_in", "_out" })
            ::mkfifo ((path + suffix).toRawUTF8(), 0600);
    else if (situation == 2 && ! pluginEditor.serve())
        state.SkipWithError ("no editor pipe to answer");

    double longestMs = 0.0;

    for (auto _ : state)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        editor.timerCallback (QuorPluginProcessorEditor::probeTimer);
        longestMs = std::max (longestMs, juce::Time::getMillisecondCounterHiRes() - start);
    }

    state.counters["longest_ms"] = longestMs;
    state.counters["answered"] = (double) log.size() / 2.0;

    for (auto* suffix : { "_in", "_out" })
        ::unlink ((path + suffix).toRawUTF8());
}
BENCHMARK (StandaloneProbeTick)->ArgName ("none_abandoned_live")->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond)->Iterations (30);

int main (int argc, char** argv)
{
    // Settings and folders go to a home of the benchmark's own.
    auto home = juce::File::createTempFile ("home");
    home.getChildFile (".config").createDirectory();
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);

    if (! startPrivateXServer())
        return 1;

    benchmark::Initialize (&argc, argv);
    {
        juce::ScopedJuceInitialiser_GUI juce;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }

    home.deleteRecursively();
    return 0;
}
