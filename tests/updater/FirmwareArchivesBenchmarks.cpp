// The start's archive check against crafted archives within every size limit: each must take a
// small fraction of a second, on the message thread before the window shows.
#include "FirmwareArchives.h"
#include "SyntheticArchives.h"

#include <benchmark/benchmark.h>

namespace
{
    const juce::String imageName ("tembrel-fw-2.2.0.syx");

    /** `images` entries of one image name and a checksum list as long as allowed, the image's
        listing at its very end, where a search of the whole list for each entry finds it last. */
    juce::MemoryBlock craftedArchive (int images, size_t imageSize)
    {
        auto image = synthetic::image (imageSize);
        auto line = synthetic::checksumLine (image, imageName);
        auto list = juce::String::repeatedString ("#", (int) FirmwareArchives::Limits().listBytes - line.length()) + line;

        std::vector<synthetic::Entry> entries ((size_t) images, { imageName, image });
        entries.push_back ({ "tembrel-fw-2.2.0.sha", synthetic::textBytes (list) });
        return synthetic::zip (entries);
    }

    // Arguments: the number of image entries and the size of each.
    void CheckCraftedArchive (benchmark::State& state)
    {
        const auto archive = craftedArchive ((int) state.range (0), (size_t) state.range (1));
        FirmwareArchives archives ("Tembrel");

        for (auto _ : state)
        {
            juce::MemoryInputStream in (archive, false);
            benchmark::DoNotOptimize (archives.checkFirmwareFile (in));
        }

        state.counters["archive_bytes"] = (double) archive.getSize();
    }
}

// The archive that held the start for seconds (65,000 entries in 10 MB), and the largest that is accepted.
BENCHMARK (CheckCraftedArchive)->Args ({ 65000, 60 })->Args ({ 255, 60000 })->Unit (benchmark::kMillisecond);
