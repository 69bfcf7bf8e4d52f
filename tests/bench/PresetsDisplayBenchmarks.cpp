/*
 * Times filling, searching and sorting the presets table over a folder of 10,000 preset files. The
 * fixture builds a processor on fake host, port and dialog objects, puts a librarian on top of it,
 * and the benchmarks drive the librarian's display directly. The folder is written by the first
 * set-up that finds it absent and stays on disk for later runs. All of that happens outside the
 * timed loops.
 */
#include <benchmark/benchmark.h>

#include "FakeDialogs.h"
#include "FakeHostInfo.h"
#include "FakeMidiPortSystem.h"
#include "PanelLibrarian.h"
#include "PluginProcessor.h"
#include "PresetsDisplay.h"
#include "XvfbServer.h"

#include <stdexcept>

namespace
{
    constexpr int numPresets = 10000;

    /** A librarian on fake ports over a library folder of 10,000 presets, written on first use. */
    struct LibraryFixture : benchmark::Fixture
    {
        std::unique_ptr<PluginAudioProcessor> processor;
        std::unique_ptr<PanelLibrarian> librarian;
        juce::File folder;

        // Google Benchmark calls this again for each run of a benchmark, so the server's result is
        // static: it is started once per process.
        void SetUp (const benchmark::State&) override
        {
            // The table's cells need a display: a private one, before the first component is made.
            static const bool xServer = startPrivateXServer();

            if (! xServer)
                throw std::runtime_error ("Xvfb did not start");

            QuorProcessorSetup setup;
            setup.host = std::make_shared<FakeHostInfo>();
            setup.midiPorts = std::make_shared<FakeMidiPortSystem>();
            setup.dialogs = std::make_shared<FakeDialogs>();
            processor = std::make_unique<PluginAudioProcessor> (setup);
            librarian = std::make_unique<PanelLibrarian> (processor.get());
            display().setBounds (0, 0, 340, 342);

            folder = processor->getFolders().getLibraryFolder().getChildFile ("Big");

            // The folder's existence alone decides, so after a change to the preset count or
            // contents it has to be deleted for the change to show.
            if (! folder.isDirectory())
                writePresets();
        }

        void TearDown (const benchmark::State&) override
        {
            // The librarian was given a bare pointer to the processor, so it goes first.
            librarian.reset();
            processor.reset();
        }

        void writePresets()
        {
            folder.createDirectory();
            // The fixed seed gives the same names and categories whenever the folder is written.
            juce::Random random (42);

            for (int i = 0; i < numPresets; ++i)
            {
                SysexReader record;
                // Index 0 gives Lead, 1 bass, 2 Pad, 3 Lead again: 3,334 of the 10,000 names start
                // with Lead.
                record.setPresetName ((i % 3 == 0 ? "Lead " : i % 3 == 1 ? "bass " : "Pad ") + juce::String (random.nextInt (100000)));
                record.setPresetCategory (random.nextInt (32));
                record.writePresetToFile (folder.getChildFile ("Preset " + juce::String (i) + ".syx"));
            }
        }

        PresetsDisplay& display()    { return librarian->getPresetsDisplay(); }

        /** Lists the folder, sorted by name, with the search text given. */
        void listSortedAndFiltered (benchmark::State& state, const juce::String& search)
        {
            display().setSearchText (search);
            display().sortOrderChanged (PresetsDisplay::nameColumn, true);

            for (auto _ : state)
            {
                display().loadData (folder);
                benchmark::DoNotOptimize (display().getNumRows());
            }

            state.counters["rows"] = display().getNumRows();
        }
    };
}

BENCHMARK_DEFINE_F (LibraryFixture, ListSortedByName) (benchmark::State& state)    { listSortedAndFiltered (state, {}); }
BENCHMARK_DEFINE_F (LibraryFixture, ListSearched) (benchmark::State& state)        { listSortedAndFiltered (state, "lead"); }

BENCHMARK_DEFINE_F (LibraryFixture, ResortByCategory) (benchmark::State& state)
{
    display().loadData (folder);
    bool forwards = true;

    for (auto _ : state)
    {
        // Turning the direction round on each pass keeps the table from being asked for the order
        // it already has.
        display().sortOrderChanged (PresetsDisplay::categoryColumn, forwards);
        forwards = ! forwards;
    }
}

BENCHMARK_REGISTER_F (LibraryFixture, ListSortedByName)->Unit (benchmark::kMillisecond);
BENCHMARK_REGISTER_F (LibraryFixture, ListSearched)->Unit (benchmark::kMillisecond);
BENCHMARK_REGISTER_F (LibraryFixture, ResortByCategory)->Unit (benchmark::kMillisecond);
