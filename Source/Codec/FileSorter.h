#pragma once

#include <juce_core/juce_core.h>

/** Orders files by file name (no folder) in natural order, ignoring case: "Lead 2" before
    "Lead 10". Serves juce::Array::sort for the preset selector and the librarian's tables. */
class FileSorter
{
public:
    static int compareElements (const juce::File& first, const juce::File& second)
    {
        return first.getFileName().compareNatural (second.getFileName(), false);
    }
};
