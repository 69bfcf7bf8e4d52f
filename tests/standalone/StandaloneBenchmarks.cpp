// Speed figure of the standalone, on a private X server: from nothing to the first painted panel.
#include <benchmark/benchmark.h>

#include "MainWindow.h"
#include "XvfbServer.h"

// Processor (settings, folders, ports), editor (images decoded, controls built), window on the
// screen, and the window system's first paint of the panel: what a user waits for at start.
static void StartToFirstPaintedPanel (benchmark::State& state)
{
    static const bool xServer = startPrivateXServer();
    if (! xServer)
    {
        state.SkipWithError ("Xvfb did not start");
        return;
    }

    for (auto _ : state)
    {
        juce::ImageCache::releaseUnusedImages();
        TembrelEditorApplication::MainWindow window (std::make_unique<MainComponent>());
        window.getPeer()->performAnyPendingRepaintsNow();
        benchmark::DoNotOptimize (window.getMainComponent().getEditor().getNumChildComponents());
    }
}
BENCHMARK (StartToFirstPaintedPanel)->Unit (benchmark::kMillisecond)->Iterations (10);
