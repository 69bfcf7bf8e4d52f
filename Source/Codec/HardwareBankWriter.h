#pragma once

#include <juce_core/juce_core.h>
#include <functional>

#include "BankDump.h"

/** Writes a received bank into the "Hardware bank" folder as its 16 slot files, all together or
    not at all. The new slots are written into a staging folder of the writer's own and then moved
    over the old ones; a write cut short is finished or undone by `recoverInterruptedWrite`. Only
    the slot files and the writer's own temporary files are ever touched: other files in the
    folder stay, and a folder that is a symbolic link stays a link with its target's other files.
    Several programs share one library, so a write and a recovery hold a lock between processes
    on a file beside the folder, and every writer in this process holds `folderLock` as well. */
class HardwareBankWriter
{
public:
    using Progress = std::function<void (double)>;

    /** Told after each step of a write, in order: a test ends the process there as a crash would. */
    using StepObserver = std::function<void (int step)>;

    /** Staging folder made, 16 slots staged, staging complete, 16 slots moved in, staging removed. */
    static constexpr int numSteps = 2 * BankDump::numSlots + 3;

    /** How long a write waits for another program's write or recovery of the same folder. */
    static constexpr int lockWaitMs = 10000;

    explicit HardwareBankWriter (const juce::File& bankFolder, StepObserver afterStep = {});

    /** Held by every code that writes into the "Hardware bank" folder. */
    static juce::CriticalSection& folderLock();

    /** Replaces the 16 slot files with those of a valid bank. Progress goes 0, 1/16 .. 15/16 as
        the slots are staged. False, with the old slot files in place, when the bank is not valid,
        another program keeps the folder for the whole wait, or the new slots cannot be staged.
        Also false when a slot cannot be moved in once all are staged: the slots not yet moved
        stay staged, each slot file whole, and the next recovery moves them in. */
    bool write (const juce::MemoryBlock& bank, const Progress& progress = {}) const;

    /** Finishes a write that was cut short once all its slots were staged, undoes one cut short
        before, and removes temporary files that interrupted slot writes left in the folder.
        Does nothing, without waiting, while another program writes or recovers the folder. */
    void recoverInterruptedWrite() const;

private:
    void recover() const;
    bool canReplaceEverySlot() const;
    bool stage (const juce::MemoryBlock& bank, const Progress& progress) const;
    bool moveStagedSlotsIn (bool everySlotStaged) const;
    void removeStagingFolder (const juce::File& folder) const;
    void removeSlotWriteLeftovers() const;
    void reached (int step) const;

    static bool isOwnFolder (const juce::File& folder);

    juce::File bankFolder;
    // Beside the folder, or inside a linked folder: a rename never crosses file systems there.
    juce::File incoming, complete;
    // Beside the folder's own name, a link included: every program of one library finds it there.
    juce::File lockFile;
    StepObserver afterStep;
};
