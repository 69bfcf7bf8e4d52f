// Speed figures of the editor window, on a private X server and in a home folder of its own:
// construction to the first paint, and the processor time an open, idle editor takes.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "FakeDialogs.h"
#include "FakeHostInfo.h"
#include "FakeMidiPortSystem.h"
#include "PluginAudioProcessorEditor.h"
#include "PluginProcessor.h"
#include "TestSupport.h"
#include "XvfbServer.h"

namespace
{
    std::unique_ptr<PluginAudioProcessor> makeProcessor()
    {
        auto ports = std::make_shared<FakeMidiPortSystem>();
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

// An open editor left alone for ten seconds: processor time used, as a share of one core.
static void IdleEditorLoad (benchmark::State& state)
{
    auto processor = makeProcessor();
    EditorWindow window (*processor);
    testsupport::runMessageLoopFor (1500);   // start-up ticks and the first repaints

    for (auto _ : state)
    {
        const auto before = processorSeconds();
        const auto start = juce::Time::getMillisecondCounterHiRes();
        testsupport::runMessageLoopFor (10000);
        const auto wall = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
        state.counters["core_percent"] = 100.0 * (processorSeconds() - before) / wall;
    }
}
BENCHMARK (IdleEditorLoad)->Unit (benchmark::kSecond)->Iterations (1);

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
