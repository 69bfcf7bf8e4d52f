/*
 * Writes a received bank into a folder as one file per slot, holding a process-wide lock for the
 * whole write.
 */
#include "HardwareBankWriter.h"
#include "BankDump.h"
#include "QuorFileWriter.h"

juce::CriticalSection& HardwareBankWriter::folderLock()
{
    // Built on first use and shared by all callers. The lock is re-entrant, so a thread that
    // already holds it may call write.
    static juce::CriticalSection lock;
    return lock;
}

bool HardwareBankWriter::write (const juce::File& bankFolder, const juce::MemoryBlock& bank,
                                const std::function<void (double)>& progress)
{
    // Checked before the lock is taken and before a file is touched.
    if (! BankDump::isValid (bank))
        return false;

    const juce::ScopedLock hold (folderLock());
    juce::StringArray slotNames;

    for (int slot = 0; slot < BankDump::numSlots; ++slot)
    {
        auto dump = BankDump::slotDump (bank, slot);
        slotNames.add (BankDump::slotFileName (slot));

        if (! QuorFileWriter::replaceWithData (bankFolder.getChildFile (slotNames[slot]), dump.getData(), dump.getSize()))
            return false;

        // Reported once the slot's file is written: 0 after the first of 16, 15/16 after the last.
        if (progress)
            progress (slot / (double) BankDump::numSlots);
    }

    removeAllBut (bankFolder, slotNames);
    return true;
}

void HardwareBankWriter::removeAllBut (const juce::File& bankFolder, const juce::StringArray& keep)
{
    for (const auto& entry : juce::RangedDirectoryIterator (bankFolder, false, "*", juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles))
        if (! keep.contains (entry.getFile().getFileName()))
            entry.getFile().deleteRecursively();
}
