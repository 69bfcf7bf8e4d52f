#include <benchmark/benchmark.h>

#include "FolderFixtures.h"
#include "LibraryFolderTree.h"

namespace
{
    juce::File home()    { return juce::File::getSpecialLocation (juce::File::userHomeDirectory); }

    /** A chain of `depth` folders below a library root of its own, made on first use. */
    juce::File chainLibrary (int depth)
    {
        const auto root = home().getChildFile ("chain" + juce::String (depth));

        if (! root.isDirectory())
            folderfixtures::makeChain (root, depth);

        return root;
    }

    /** `levels` levels of 8 folders in each folder, made on first use. */
    juce::File bushyLibrary (int levels)
    {
        const auto root = home().getChildFile ("bushy" + juce::String (levels));

        if (root.isDirectory())
            return root;

        juce::Array<juce::File> level { root };

        for (int depth = 0; depth < levels; ++depth)
        {
            juce::Array<juce::File> next;

            for (auto& folder : level)
                for (int i = 0; i < 8; ++i)
                    next.add (folder.getChildFile ("Folder " + juce::String (i)));

            for (auto& folder : next)
                folder.createDirectory();

            level = next;
        }

        return root;
    }

    int countFolders (const LibraryFolderTree& tree)
    {
        int count = 1;

        for (auto& subfolder : tree.getSubfolders())
            count += countFolders (subfolder);

        return count;
    }

    void walk (benchmark::State& state, const juce::File& root)
    {
        int folders = 0;

        for (auto _ : state)
        {
            const auto tree = LibraryFolderTree::scan (root);
            folders = countFolders (tree);
            benchmark::DoNotOptimize (folders);
        }

        state.counters["folders"] = folders;
        state.counters["per folder"] = benchmark::Counter ((double) folders * (double) state.iterations(),
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
}

// Per folder, a bushy tree costs the same at any size; a chain's folder costs only what the
// system takes to look up its path, which grows with its depth, where resolving the whole path
// again at every level made a walk grow with the cube of the depth.
static void WalkChain (benchmark::State& state)    { walk (state, chainLibrary ((int) state.range (0))); }
static void WalkBushyTree (benchmark::State& state)    { walk (state, bushyLibrary ((int) state.range (0))); }

BENCHMARK (WalkChain)->Arg (250)->Arg (500)->Arg (1000)->Arg (2000)->Unit (benchmark::kMillisecond);
BENCHMARK (WalkBushyTree)->Arg (2)->Arg (3)->Arg (4)->Unit (benchmark::kMillisecond);
