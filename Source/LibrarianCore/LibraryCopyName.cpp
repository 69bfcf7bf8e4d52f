/*
 * Counts up until a name is free, cutting the old suffix each time: with "Pad.syx" and "Pad copy
 * 1.syx" taken, "Pad copy 1" is cut to "Pad" and gives "Pad copy 2.syx".
 */
#include "LibraryCopyName.h"

#include "QuorFolderListing.h"

juce::File LibraryCopyName::freeTarget (const juce::File& folder, const juce::File& firstCandidate, const juce::String& sourceExtension)
{
    auto candidate = firstCandidate;

    for (int n = 1; candidate.exists(); ++n)
    {
        auto name = candidate.getFileNameWithoutExtension();
        const auto copyAt = name.toLowerCase().lastIndexOf (" copy");

        if (copyAt >= 0)
            name = name.substring (0, copyAt);

        candidate = QuorFolderListing::entryNamed (folder, name + " copy " + juce::String (n) + sourceExtension);
    }

    return candidate;
}
