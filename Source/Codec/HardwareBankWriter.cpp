/*
 * Replaces the slot files of a bank folder as one transaction built on renames. A write takes the
 * lock between programs, then the one within the process, clears up after any earlier write,
 * stages the slots in the incoming folder, renames that folder to the complete one and moves the
 * slots over the old files. The folder's name is the only record of progress: incoming means the
 * old bank still counts, complete means the new one does. Recovery reads that state from disk
 * alone, so it works after a crash in another process.
 */
#include "HardwareBankWriter.h"
#include "QuorFileLock.h"
#include "QuorFileWriter.h"
#include "QuorFolderListing.h"

namespace
{
    juce::File stagingParentOf (const juce::File& bankFolder)
    {
        return bankFolder.isSymbolicLink() ? bankFolder : bankFolder.getParentDirectory();
    }

    juce::File slotFileIn (const juce::File& folder, int slot)
    {
        return folder.getChildFile (BankDump::slotFileName (slot));
    }
}

HardwareBankWriter::HardwareBankWriter (const juce::File& folder, StepObserver observer)
    : bankFolder (folder),
      incoming (stagingParentOf (folder).getChildFile ("." + folder.getFileName() + ".incoming")),
      complete (stagingParentOf (folder).getChildFile ("." + folder.getFileName() + ".complete")),
      lockFile (folder.getSiblingFile ("." + folder.getFileName() + ".lock")),
      afterStep (std::move (observer))
{
}

juce::CriticalSection& HardwareBankWriter::folderLock()
{
    static juce::CriticalSection lock;
    return lock;
}

bool HardwareBankWriter::write (const juce::MemoryBlock& bank, const Progress& progress) const
{
    if (! BankDump::isValid (bank))
        return false;

    // Between programs first: this process's own lock is never held through the wait.
    const QuorFileLock otherPrograms (lockFile, lockWaitMs);

    if (! otherPrograms.isHeld())
        return false;

    const juce::ScopedLock hold (folderLock());
    recover();

    // Recovery has just run, so a staging name still taken is something it could not clear, such
    // as a symbolic link or a folder with foreign files. Writing stops before any slot file is
    // touched.
    if (! canReplaceEverySlot() || incoming.exists() || complete.exists() || ! stage (bank, progress))
        return false;

    // The one rename after which the new bank counts as written: from here a crash is finished, not undone.
    if (! QuorFileWriter::renameOver (incoming, complete))
    {
        removeStagingFolder (incoming);
        return false;
    }

    // Step numbers run from 0 for the folder made, through 1 to 16 for slots staged, 17 here and
    // 18 to 33 for slots moved in, to 34 for staging removed.
    reached (BankDump::numSlots + 1);
    return moveStagedSlotsIn (true);
}

void HardwareBankWriter::recoverInterruptedWrite() const
{
    // A program that holds the lock is writing, and its write recovers first: nothing to wait for.
    const QuorFileLock otherPrograms (lockFile);

    if (! otherPrograms.isHeld())
        return;

    const juce::ScopedLock hold (folderLock());
    recover();
}

// Both locks must be held by the caller, or the incoming folder of a write in progress could be
// deleted here. If a move fails, the complete folder stays for a later recovery, and its presence
// makes a write give up.
void HardwareBankWriter::recover() const
{
    if (isOwnFolder (complete))
        moveStagedSlotsIn (false);

    removeStagingFolder (incoming);
    removeSlotWriteLeftovers();
}

// Finds obstacles while the old bank is still whole: a folder under a slot file's name would
// otherwise only stop the rename after other slots had been replaced.
bool HardwareBankWriter::canReplaceEverySlot() const
{
    if (! bankFolder.isDirectory() || ! bankFolder.hasWriteAccess())
        return false;

    for (int slot = 0; slot < BankDump::numSlots; ++slot)
        if (slotFileIn (bankFolder, slot).isDirectory())
            return false;

    return true;
}

bool HardwareBankWriter::stage (const juce::MemoryBlock& bank, const Progress& progress) const
{
    if (! incoming.createDirectory())
        return false;

    reached (0);

    for (int slot = 0; slot < BankDump::numSlots; ++slot)
    {
        const auto dump = BankDump::slotDump (bank, slot);

        if (! QuorFileWriter::createNewWithData (slotFileIn (incoming, slot), dump.getData(), dump.getSize()))
        {
            // Nothing has been renamed yet, so dropping the staged slots leaves the old bank as it
            // was.
            removeStagingFolder (incoming);
            return false;
        }

        if (progress)
            progress (slot / (double) BankDump::numSlots);

        reached (slot + 1);
    }

    return true;
}

// During a fresh write a missing staged slot is not skipped: its rename is tried, and a failure
// ends the move. During recovery it means the slot is already in place, so repeating an
// interrupted recovery does no harm.
bool HardwareBankWriter::moveStagedSlotsIn (bool everySlotStaged) const
{
    for (int slot = 0; slot < BankDump::numSlots; ++slot)
    {
        auto staged = slotFileIn (complete, slot);

        // A recovery finds the slots that were moved in before the cut gone from the staging folder.
        if (! everySlotStaged && ! staged.existsAsFile())
            continue;

        if (! QuorFileWriter::renameOver (staged, slotFileIn (bankFolder, slot)))
            return false;

        reached (BankDump::numSlots + 2 + slot);
    }

    removeStagingFolder (complete);
    reached (numSteps - 1);
    return true;
}

// Deletes by slot file name instead of recursively, and leaves symbolic links alone.
void HardwareBankWriter::removeStagingFolder (const juce::File& folder) const
{
    if (! isOwnFolder (folder))
        return;

    for (int slot = 0; slot < BankDump::numSlots; ++slot)
        if (auto staged = slotFileIn (folder, slot); staged.existsAsFile() && ! staged.isSymbolicLink())
            staged.deleteFile();

    // Removes only an empty folder: anything else in it was not put there by the writer.
    folder.deleteFile();
}

void HardwareBankWriter::removeSlotWriteLeftovers() const
{
    for (const auto& file : QuorFolderListing (bankFolder, QuorFolderListing::Kind::files, QuorFolderListing::Hidden::listed).getEntries())
    {
        if (file.isSymbolicLink())
            continue;

        for (int slot = 0; slot < BankDump::numSlots; ++slot)
            if (QuorFileWriter::isLeftoverOf (file, slotFileIn (bankFolder, slot)))
                file.deleteFile();
    }
}

void HardwareBankWriter::reached (int step) const
{
    if (afterStep)
        afterStep (step);
}

bool HardwareBankWriter::isOwnFolder (const juce::File& folder)
{
    return folder.isDirectory() && ! folder.isSymbolicLink();
}
