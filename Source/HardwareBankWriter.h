#pragma once

#include <juce_core/juce_core.h>
#include <functional>

/** Writes a received bank into the "Hardware bank" folder as its 16 slot files. Each file is
    replaced whole, so a failing disk never leaves a slot empty or half written; every writer
    into the folder holds the one lock. */
class HardwareBankWriter
{
public:
    /** Held by every code that writes into the "Hardware bank" folder. */
    static juce::CriticalSection& folderLock();

    /** Writes the 16 slot files of a valid bank, then removes every other file of the folder.
        Progress goes 0, 1/16 .. 15/16. False, with nothing removed, when the bank is not valid
        or a slot file could not be written; the slots written before keep their new content. */
    static bool write (const juce::File& bankFolder, const juce::MemoryBlock& bank,
                       const std::function<void (double)>& progress = {});

private:
    static void removeAllBut (const juce::File& bankFolder, const juce::StringArray& keep);
};
