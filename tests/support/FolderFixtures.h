#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>
#include <string>

/** Folder trees that make a walk of folders long: deep, or without end. */
namespace folderfixtures
{
    /** The name of every folder of a chain: the shortest, so that a deep chain stays within the
        longest path the system opens. */
    inline const juce::String chainLink ("d");

    /** `top` + "/d" repeated `depth` times, every folder made; returns the deepest. */
    inline juce::File makeChain (const juce::File& top, int depth)
    {
        top.createDirectory();
        std::string path = top.getFullPathName().toStdString();
        std::error_code error;

        // One level at a time: the system's own making of every level at once refuses so long a path.
        for (int level = 0; level < depth && ! error; ++level)
        {
            path += "/" + chainLink.toStdString();
            std::filesystem::create_directory (path, error);
        }

        return juce::File (juce::String (path));
    }

    /** Folders "0" to "levels" in `holder`, each but the last holding two links ("a" and "b") to
        the next: a walk sees 2^k folders at depth k, so it ends only when it is stopped. Returns
        folder "0", where the walk comes in. */
    inline juce::File makeEndlessTree (const juce::File& holder, int levels = 60)
    {
        for (int level = 0; level <= levels; ++level)
            holder.getChildFile (juce::String (level)).createDirectory();

        for (int level = 0; level < levels; ++level)
            for (auto* name : { "a", "b" })
                holder.getChildFile (juce::String (level + 1)).createSymbolicLink (holder.getChildFile (juce::String (level)).getChildFile (name), false);

        return holder.getChildFile ("0");
    }
}
