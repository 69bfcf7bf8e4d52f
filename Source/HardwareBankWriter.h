#pragma once

#include <juce_core/juce_core.h>
#include <functional>

#include "BankDump.h"

/** Writes a received bank into the "Hardware bank" folder as its 16 slot files, all together or
    not at all. The new slots are written into a staging folder of the writer's own and then moved
    over the old ones; a write cut short is finished or undone by `recoverInterruptedWrite`. Only
    the slot files and the writer's own temporary files are ever touched: other files in the
    folder stay, and a folder that is a symbolic link stays a link with its target's other files.
    Every writer into the folder holds the one lock. */
class HardwareBankWriter
{
public:
    using Progress = std::function<void (double)>;

    /** Told after each step of a write, in order: a test ends the process there as a crash would. */
    using StepObserver = std::function<void (int step)>;

    /** Staging folder made, 16 slots staged, staging complete, 16 slots moved in, staging removed. */
    static constexpr int numSteps = 2 * BankDump::numSlots + 3;

    explicit HardwareBankWriter (const juce::File& bankFolder, StepObserver afterStep = {});

    /** Held by every code that writes into the "Hardware bank" folder. */
    static juce::CriticalSection& folderLock();

    /** Replaces the 16 slot files with those of a valid bank. Progress goes 0, 1/16 .. 15/16 as
        the slots are staged. False, with the old slot files in place, when the bank is not valid
        or the new slots cannot be staged or moved in. */
    bool write (const juce::MemoryBlock& bank, const Progress& progress = {}) const;

    /** Finishes a write that was cut short once all its slots were staged, undoes one cut short
        before, and removes temporary files that interrupted slot writes left in the folder. */
    void recoverInterruptedWrite() const;

private:
    bool canReplaceEverySlot() const;
    bool stage (const juce::MemoryBlock& bank, const Progress& progress) const;
    bool moveStagedSlotsIn() const;
    void removeStagingFolder (const juce::File& folder) const;
    void removeSlotWriteLeftovers() const;
    void reached (int step) const;

    static bool writeNewFile (const juce::File& file, const juce::MemoryBlock& bytes);
    static bool isOwnFolder (const juce::File& folder);

    juce::File bankFolder;
    // Beside the folder, or inside a linked folder: a rename never crosses file systems there.
    juce::File incoming, complete;
    StepObserver afterStep;
};
