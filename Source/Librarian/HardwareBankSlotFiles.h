#pragma once

#include <juce_core/juce_core.h>
#include <functional>

/** The file work of the bank table on the slot files of "Hardware bank": a library preset
    copied over a slot, two slots swapped. Every write replaces a whole file under
    `HardwareBankWriter::folderLock()`, so a failing disk never leaves a slot empty or half
    written; each operation tells whether it happened. */
class HardwareBankSlotFiles
{
public:
    /** Replaces a file whole with the bytes; the disk seam, so that tests can make it fail. */
    using Writer = std::function<bool (const juce::File& target, const juce::MemoryBlock& bytes)>;

    HardwareBankSlotFiles();
    explicit HardwareBankSlotFiles (Writer writer);

    /** Copies a preset file over a slot file. False, the slot untouched, when the source is no
        complete preset dump or the slot cannot be written. */
    bool copyOver (const juce::File& source, const juce::File& slot) const;

    /** Exchanges the contents of two slot files; a slot whose partner is empty gets the other's
        content and keeps nothing to give back. False when the source cannot be read or a write
        fails: the first written slot then gets its own content back. */
    bool swap (const juce::File& source, const juce::File& target) const;

private:
    Writer write;
};
