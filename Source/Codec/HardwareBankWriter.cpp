#include "HardwareBankWriter.h"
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

    const juce::ScopedLock hold (folderLock());
    recoverInterruptedWrite();

    if (! canReplaceEverySlot() || incoming.exists() || complete.exists() || ! stage (bank, progress))
        return false;

    // The one rename after which the new bank counts as written: from here a crash is finished, not undone.
    if (! incoming.moveFileTo (complete))
    {
        removeStagingFolder (incoming);
        return false;
    }

    reached (BankDump::numSlots + 1);
    return moveStagedSlotsIn();
}

void HardwareBankWriter::recoverInterruptedWrite() const
{
    const juce::ScopedLock hold (folderLock());

    if (isOwnFolder (complete))
        moveStagedSlotsIn();

    removeStagingFolder (incoming);
    removeSlotWriteLeftovers();
}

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
        if (! writeNewFile (slotFileIn (incoming, slot), BankDump::slotDump (bank, slot)))
        {
            removeStagingFolder (incoming);
            return false;
        }

        if (progress)
            progress (slot / (double) BankDump::numSlots);

        reached (slot + 1);
    }

    return true;
}

bool HardwareBankWriter::moveStagedSlotsIn() const
{
    for (int slot = 0; slot < BankDump::numSlots; ++slot)
    {
        auto staged = slotFileIn (complete, slot);

        if (! staged.existsAsFile())
            continue;

        if (! staged.replaceFileIn (slotFileIn (bankFolder, slot)))
            return false;

        reached (BankDump::numSlots + 2 + slot);
    }

    removeStagingFolder (complete);
    reached (numSteps - 1);
    return true;
}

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

bool HardwareBankWriter::writeNewFile (const juce::File& file, const juce::MemoryBlock& bytes)
{
    juce::FileOutputStream out (file);

    if (out.failedToOpen() || ! out.write (bytes.getData(), bytes.getSize()))
        return false;

    out.flush();
    return out.getStatus().wasOk();
}

bool HardwareBankWriter::isOwnFolder (const juce::File& folder)
{
    return folder.isDirectory() && ! folder.isSymbolicLink();
}
