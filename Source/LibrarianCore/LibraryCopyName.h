#pragma once

#include <juce_core/juce_core.h>

/** Where a preset copied into a library folder goes without replacing anything: the first
    candidate when free, else "<name> copy 1", "<name> copy 2" ... with the source's extension,
    "<name>" cut before its last " copy". A name is free only when no file or folder has it. */
class LibraryCopyName
{
public:
    static juce::File freeTarget (const juce::File& folder, const juce::File& firstCandidate, const juce::String& sourceExtension);
};
