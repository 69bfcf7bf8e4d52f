/*
 * Checks how a 16-slot bank is split into preset files, put together again and written over an
 * existing bank folder without losing it. Synthetic banks whose bytes give away their slot and
 * origin let a test tell old, new and damaged data apart by comparing whole files.
 * BankFolderLayout sets up a folder with an old bank and files the writer must leave alone, and
 * the writer tests then refuse, block, kill or race a write and look at what is on disk. Step
 * hooks inside the process and peer processes outside it stop a write at a chosen point. Two short
 * tests at the end cover the global setting message and file sorting.
 */
#include <gtest/gtest.h>

#include "BankDump.h"
#include "BankWriterPeerProcess.h"
#include "FileSorter.h"
#include "HardwareBankWriter.h"
#include "HostileFiles.h"
#include "InstrumentProtocol.h"
#include "PluginProcessor.h"
#include "ProcessorFixture.h"
#include "SysexReader.h"

namespace
{
    /** A valid bank whose every record byte tells its slot and place, header byte 4 included. */
    juce::MemoryBlock patternedBank()
    {
        juce::MemoryBlock bank ((size_t) BankDump::size, true);
        auto* b = static_cast<juce::uint8*> (bank.getData());
        // Byte 4 differs from the 0x06 that slotDump and assembleFromSlotFiles put there, so a
        // header copied from this bank would show up in the comparisons.
        const juce::uint8 header[] = { 0xf0, 0x04, 0x06, 0x01, 0x11 };
        std::memcpy (b, header, sizeof (header));

        // Steps of 7 modulo 128 make neighbouring bytes differ, and the slot term separates the
        // slots: byte 23 is 161 & 0x7f = 33, while byte 426, the same place one slot on, is 2983 &
        // 0x7f = 39. The mask keeps the data 7-bit, and the loop stops short of the last byte,
        // which is the F7.
        for (int i = BankDump::headerSize; i < BankDump::size - 1; ++i)
            b[i] = (juce::uint8) ((i * 7 + i / BankDump::slotStride) & 0x7f);

        b[BankDump::size - 1] = 0xf7;
        return bank;
    }

    // Copies the range into a block of its own. Nothing checks the bounds, so start + length has
    // to stay within the block.
    juce::MemoryBlock slice (const juce::MemoryBlock& block, size_t start, size_t length)
    {
        return { static_cast<const char*> (block.getData()) + start, length };
    }

    // Picks a name not yet taken, so a folder left by an earlier run or test is not reused.
    // Nothing here deletes it afterwards.
    juce::File freshFolder (const juce::String& name)
    {
        auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getNonexistentChildFile (name, {});
        folder.createDirectory();
        return folder;
    }
}

TEST (BankDump, SlotNamesAndSplitting)
{
    EXPECT_EQ (BankDump::slotFileName (0), "1-1.syx");
    EXPECT_EQ (BankDump::slotFileName (3), "1-4.syx");
    EXPECT_EQ (BankDump::slotFileName (4), "2-1.syx");
    EXPECT_EQ (BankDump::slotFileName (15), "4-4.syx");

    auto bank = patternedBank();
    const juce::uint8 slotHeader[] = { 0xf0, 0x04, 0x06, 0x04, 0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x60, 0, 0, 0, 0, 0, 0, 0, 0x01 };

    // Records start at 23 + 403 * slot: 23 for slot 0, 426 for slot 1 and 6068 for slot 15.
    for (auto [slot, recordStart] : { std::pair { 0, 23 }, { 1, 426 }, { 15, 6068 } })
    {
        auto dump = BankDump::slotDump (bank, slot);
        ASSERT_EQ (dump.getSize(), (size_t) SysexReader::dumpSize);
        EXPECT_EQ (slice (dump, 0, 23), juce::MemoryBlock (slotHeader, sizeof (slotHeader))) << slot;
        EXPECT_EQ (slice (dump, 23, 396), slice (bank, (size_t) recordStart, 396)) << slot;
        // The 23 header bytes and 396 record bytes fill 0 to 418, which leaves 419 for the closing
        // F7 of the 420-byte dump.
        EXPECT_EQ ((juce::uint8) dump[419], 0xf7);
        EXPECT_TRUE (PluginAudioProcessor::isValidPresetDump (static_cast<const juce::uint8*> (dump.getData()), dump.getSize()));
    }
}

TEST (BankDump, ValidityTable)
{
    // The undamaged bank has to pass first, or the refusals below would prove nothing about the
    // damage.
    EXPECT_TRUE (BankDump::isValid (patternedBank()));

    struct Case { const char* what; std::function<void (juce::MemoryBlock&)> damage; };
    // Each case breaks one rule. The two wrong lengths get an F7 at their new end, so that only
    // the length can be the reason for refusal.
    const Case cases[] = {
        { "one byte short",      [] (auto& b) { b.setSize (BankDump::size - 1); b[BankDump::size - 2] = (char) 0xf7; } },
        { "one byte long",       [] (auto& b) { b.setSize (BankDump::size + 1); b[BankDump::size] = (char) 0xf7; } },
        { "other manufacturer",  [] (auto& b) { b[1] = 0x05; } },
        { "other device",        [] (auto& b) { b[2] = 0x07; } },
        { "preset dump command", [] (auto& b) { b[3] = 0x04; } },
        { "no F7 at the end",    [] (auto& b) { b[BankDump::size - 1] = 0x00; } },
        { "an 8-bit data byte",  [] (auto& b) { b[3000] = (char) 0x80; } },
        { "empty",               [] (auto& b) { b.reset(); } },
    };

    for (const auto& c : cases)
    {
        auto bank = patternedBank();
        c.damage (bank);
        EXPECT_FALSE (BankDump::isValid (bank)) << c.what;
    }
}

TEST (BankDump, AssemblyFromSlotFiles)
{
    auto folder = freshFolder ("bank");
    auto source = patternedBank();

    for (int slot = 0; slot < BankDump::numSlots; ++slot)
    {
        auto dump = BankDump::slotDump (source, slot);
        ASSERT_TRUE (folder.getChildFile (BankDump::slotFileName (slot)).replaceWithData (dump.getData(), dump.getSize()));
    }

    // Slot 1 missing, slot 2 cut short, slot 3 damaged by an 8-bit byte in its record.
    folder.getChildFile ("1-2.syx").deleteFile();
    // 100 bytes are the 23 of the header and the first 77 of the record.
    auto shortSlot = slice (BankDump::slotDump (source, 2), 0, 100);
    folder.getChildFile ("1-3.syx").replaceWithData (shortSlot.getData(), shortSlot.getSize());
    auto damaged = BankDump::slotDump (source, 3);
    // Byte 50 of the record gets its top bit set, which a data byte may not have. The bytes after
    // it remain good.
    damaged[23 + 50] = (char) 0x9c;
    folder.getChildFile ("1-4.syx").replaceWithData (damaged.getData(), damaged.getSize());

    // Three bad slot files out of 16 still have to give a valid bank: each slot contributes what
    // can be read and zeros stand for the rest.
    auto bank = BankDump::assembleFromSlotFiles (folder);
    ASSERT_TRUE (BankDump::isValid (bank));
    const juce::uint8 header[] = { 0xf0, 0x04, 0x06, 0x01, 0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x60, 0, 0, 0, 0, 0, 0, 0, 0x01 };
    EXPECT_EQ (slice (bank, 0, 23), juce::MemoryBlock (header, sizeof (header)));

    // Takes the 396 record bytes of a slot and leaves out the 7 that separate it from the next,
    // since 403 - 396 = 7.
    auto record = [&] (const juce::MemoryBlock& b, int slot) { return slice (b, (size_t) (23 + 403 * slot), 396); };
    EXPECT_EQ (record (bank, 0), record (source, 0));
    EXPECT_EQ (record (bank, 1), juce::MemoryBlock (396, true));
    // The short file's 77 record bytes are kept and the other 319 are zero.
    EXPECT_EQ (slice (bank, 23 + 403 * 2, 77), slice (source, 23 + 403 * 2, 77));
    EXPECT_EQ (slice (bank, 23 + 403 * 2 + 77, 396 - 77), juce::MemoryBlock (396 - 77, true));
    // Copying ends at the bad byte: the 50 before it are kept, and the 346 from it onwards are
    // zero although most of them were readable.
    EXPECT_EQ (slice (bank, 23 + 403 * 3, 50), slice (source, 23 + 403 * 3, 50));
    EXPECT_EQ (slice (bank, 23 + 403 * 3 + 50, 346), juce::MemoryBlock (346, true));
    EXPECT_EQ (record (bank, 15), record (source, 15));

    for (int slot = 0; slot < BankDump::numSlots; ++slot)
        EXPECT_EQ (slice (bank, (size_t) (419 + 403 * slot), 7), juce::MemoryBlock (7, true)) << slot;

    // With no slot 0 file the first record still starts as a packed word does.
    auto empty = BankDump::assembleFromSlotFiles (freshFolder ("empty"));
    // Only the first record is treated this way: slot 1, missing above, came out as zeros from its
    // first byte.
    EXPECT_TRUE (BankDump::isValid (empty));
    EXPECT_EQ ((juce::uint8) empty[23], 0x40);
}

namespace
{
    // Adds the same amount to each data byte modulo 128, so 0x7f + 1 wraps to 0 and the bank stays
    // valid. Banks made with shifts 1, 2 and 3 differ from one another in every data byte, so a
    // slot file shows which bank it came from.
    juce::MemoryBlock shiftedBank (int by)
    {
        auto bank = patternedBank();
        for (int i = BankDump::headerSize; i < BankDump::size - 1; ++i)
            bank[(size_t) i] = (char) ((bank[(size_t) i] + by) & 0x7f);
        return bank;
    }

    /** A bank folder holding an old bank beside files the writer did not make, and the hidden
        temporary file of a slot write that was killed. The folder is plain, or a symbolic link
        to a folder of the user's elsewhere. */
    struct BankFolderLayout
    {
        // The writer is given bankFolder; realFolder is where the files are. The two are equal
        // unless the bank folder is a link.
        juce::File bankFolder, realFolder;
        juce::MemoryBlock oldBank = shiftedBank (1), newBank = shiftedBank (2);
        // The names probe what a clean-up might sweep up by mistake: a hidden file, a .syx that is
        // no slot name, and a .syx in a subfolder.
        const juce::StringArray usersFiles { "notes.txt", ".hidden", "extra.syx", "Sub/inner.syx" };

        // With a link, a bank at root/Hardware bank has its files in "root synced/Bank", so the
        // folder around the link and the folder around the files can be checked separately.
        BankFolderLayout (const juce::File& folder, bool linked)
            : bankFolder (folder),
              realFolder (linked ? folder.getParentDirectory().getSiblingFile (folder.getParentDirectory().getFileName() + " synced").getChildFile ("Bank")
                                 : folder)
        {
            // EXPECT rather than ASSERT, because a fatal assertion returns from the function and
            // cannot be used in a constructor.
            EXPECT_TRUE (realFolder.createDirectory());
            if (linked)
            {
                // The call is made on the target, and its argument is where the link goes:
                // bankFolder becomes a link to realFolder.
                EXPECT_TRUE (realFolder.createSymbolicLink (bankFolder, false));
            }

            // create() also makes the missing Sub folder that the last name needs; replaceWithText
            // then fills the file.
            for (auto& name : usersFiles)
                EXPECT_TRUE (realFolder.getChildFile (name).create() && realFolder.getChildFile (name).replaceWithText ("mine"));

            for (int slot = 0; slot < BankDump::numSlots; ++slot)
                EXPECT_TRUE (realFolder.getChildFile (BankDump::slotFileName (slot)).replaceWithData (BankDump::slotDump (oldBank, slot).getData(), BankDump::slotDump (oldBank, slot).getSize()));

            EXPECT_TRUE (realFolder.getChildFile (".1-3_temp1a2b3c4d.syx").replaceWithText ("half"));
        }

        // Compares whole files read through bankFolder, so a missing slot, a cut one, one with
        // extra bytes or a link that leads nowhere all give false.
        bool holds (const juce::MemoryBlock& bank) const
        {
            for (int slot = 0; slot < BankDump::numSlots; ++slot)
            {
                juce::MemoryBlock bytes;
                bankFolder.getChildFile (BankDump::slotFileName (slot)).loadFileAsData (bytes);
                if (bytes != BankDump::slotDump (bank, slot))
                    return false;
            }
            return true;
        }

        /** The user's files as they were, the link still a link, and nothing of the writer's
            beside or inside the folder but the 16 slot files and the lock file beside it. */
        void expectNothingElseChanged() const
        {
            for (auto& name : usersFiles)
                EXPECT_EQ (realFolder.getChildFile (name).loadFileAsString(), "mine") << name;

            EXPECT_EQ (bankFolder.isSymbolicLink(), bankFolder != realFolder);
            // 16 slots, 4 user files and the Sub folder make 21 entries. The planted temporary
            // file is not counted, so it must be gone by now.
            EXPECT_EQ (namesIn (realFolder, true).size(), BankDump::numSlots + usersFiles.size() + 1) << namesIn (realFolder, true).joinIntoString (" ");
            // The writer stages beside the bank folder, so this exact list also shows that no
            // staging folder is left.
            EXPECT_EQ (namesIn (bankFolder.getParentDirectory(), false), namesBesideTheBank());
            if (bankFolder != realFolder)
            {
                // Beside the link's target nothing may appear, as staging and the lock belong
                // beside the link.
                EXPECT_EQ (namesIn (realFolder.getParentDirectory(), false), juce::StringArray (realFolder.getFileName()));
            }
        }

        // Listed in sorted order, the dot before the letter, because the comparison with namesIn
        // depends on order.
        juce::StringArray namesBesideTheBank() const
        {
            return { "." + bankFolder.getFileName() + ".lock", bankFolder.getFileName() };
        }

        /** Every slot file holds the whole slot of one of the two banks: none empty, cut or doubled. */
        bool everySlotWhole() const
        {
            // A mixture of both banks passes here, which makes this weaker than holds: it
            // describes a write stopped between slots, not a finished one.
            for (int slot = 0; slot < BankDump::numSlots; ++slot)
            {
                juce::MemoryBlock bytes;
                bankFolder.getChildFile (BankDump::slotFileName (slot)).loadFileAsData (bytes);
                if (bytes != BankDump::slotDump (oldBank, slot) && bytes != BankDump::slotDump (newBank, slot))
                    return false;
            }
            return true;
        }

        // Lists hidden entries and folders too, sorted so that two listings can be compared. A
        // folder that does not exist gives an empty list.
        static juce::StringArray namesIn (const juce::File& folder, bool recursive)
        {
            juce::StringArray names;
            for (auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, recursive, "*"))
                names.add (f.getRelativePathFrom (folder));
            names.sort (false);
            return names;
        }
    };

    // Only the parent is created. The layout makes the bank folder itself, or puts a link at its
    // path.
    juce::File freshBankFolder()
    {
        return freshFolder ("root").getChildFile ("Hardware bank");
    }
}

TEST (HardwareBankWriter, ReplacesTheSlotsAndLeavesTheLinkAndEverythingItDidNotMake)
{
    for (bool linked : { false, true })
    {
        SCOPED_TRACE (linked ? "linked" : "plain");
        BankFolderLayout layout (freshBankFolder(), linked);

        std::vector<double> progress;
        ASSERT_TRUE (HardwareBankWriter (layout.bankFolder).write (layout.newBank, [&] (double p) { progress.push_back (p); }));

        EXPECT_TRUE (layout.holds (layout.newBank));
        layout.expectNothingElseChanged();
        // Progress is told once per slot as the part already done: 0/16 at first and 15/16 at the
        // last, so the callback does not see 1.0.
        ASSERT_EQ (progress.size(), (size_t) BankDump::numSlots);
        EXPECT_DOUBLE_EQ (progress.front(), 0.0);
        EXPECT_DOUBLE_EQ (progress.back(), 15.0 / 16.0);
    }
}

// JUCE's own directory scanner overruns the heap on these names: the clean-up must list on raw bytes.
TEST (HardwareBankWriter, NamesThatAreNotTextStayAndDisturbNeitherTheCleanUpNorTheWrite)
{
    BankFolderLayout layout (freshBankFolder(), false);
    hostilefiles::NonTextEntries raw;
    auto made = raw.make (layout.bankFolder, ".syx");
    for (auto& path : raw.make (layout.bankFolder, ".syx", false, "half", ".1-3_temp"))   // a leftover's shape, but no text
        made.push_back (path);
    const auto leftover = layout.bankFolder.getChildFile (".1-3_temp1a2b3c4d.syx");
    ASSERT_TRUE (leftover.existsAsFile());

    HardwareBankWriter writer (layout.bankFolder);
    // No staging folder exists here, so this shows that leftovers inside the bank folder are
    // cleared even when there is no write to finish or undo.
    writer.recoverInterruptedWrite();
    EXPECT_FALSE (leftover.exists());

    ASSERT_TRUE (writer.write (layout.newBank));
    EXPECT_TRUE (layout.holds (layout.newBank));

    // The checks use std::filesystem paths, which keep the raw bytes that a juce::File, holding
    // text, could not.
    for (auto& path : made)
        EXPECT_TRUE (std::filesystem::exists (path)) << path;
}

TEST (HardwareBankWriter, ARefusedOrBlockedWriteKeepsTheWholeOldBank)
{
    BankFolderLayout layout (freshBankFolder(), false);
    HardwareBankWriter writer (layout.bankFolder);

    auto broken = layout.newBank;
    // 0xff is no 7-bit data byte, so the bank is invalid; the next call offers one that is too
    // short.
    broken[100] = (char) 0xff;
    EXPECT_FALSE (writer.write (broken));
    EXPECT_FALSE (writer.write (slice (layout.newBank, 0, 6000)));
    EXPECT_TRUE (layout.holds (layout.oldBank));

    // A slot that cannot be replaced (a folder stands in its place, which even root cannot
    // rename over): no slot is touched.
    auto blocked = layout.bankFolder.getChildFile ("2-1.syx");
    blocked.deleteFile();
    // The file inside keeps the folder from being empty, and shows afterwards that the writer did
    // not clear it out of the way.
    blocked.getChildFile ("inside").create();

    EXPECT_FALSE (writer.write (layout.newBank));
    EXPECT_TRUE (blocked.getChildFile ("inside").existsAsFile());

    // Slots 0 to 3 come before the blocked slot 4 and must still be old, so the obstacle has to be
    // noticed before the first slot is moved. Slot 4 itself is a folder and reads as empty.
    for (int slot = 0; slot < BankDump::numSlots; ++slot)
    {
        juce::MemoryBlock kept;
        layout.bankFolder.getChildFile (BankDump::slotFileName (slot)).loadFileAsData (kept);
        EXPECT_EQ (kept, slot == 4 ? juce::MemoryBlock() : BankDump::slotDump (layout.oldBank, slot)) << slot;
    }

    EXPECT_EQ (BankFolderLayout::namesIn (layout.bankFolder.getParentDirectory(), false), layout.namesBesideTheBank());
}

TEST (HardwareBankWriterDeathTest, AKillAtAnyStepLeavesTheWholeOldOrTheWholeNewBankOnceRecovered)
{
    for (bool linked : { false, true })
    {
        // By the check below, a kill after steps 0 to 16 has to end in the old bank and one after
        // step 17 or later in the new one.
        for (int step = 0; step < HardwareBankWriter::numSteps; ++step)
        {
            SCOPED_TRACE (juce::String (linked ? "linked" : "plain") + ", killed after step " + juce::String (step));
            BankFolderLayout layout (freshBankFolder(), linked);

            // The write runs in a child process on the same files, and _Exit skips destructors and
            // clean-up as a kill would. The expected exit also proves that the step was reached: a
            // write that returned normally would fail the test.
            EXPECT_EXIT (HardwareBankWriter (layout.bankFolder, [step] (int reached) { if (reached == step) std::_Exit (0); })
                             .write (layout.newBank),
                         ::testing::ExitedWithCode (0), "");

            // A new writer without a hook has only what is on disk to go by, like a program
            // started after the kill.
            HardwareBankWriter (layout.bankFolder).recoverInterruptedWrite();

            // The rename of the complete staging folder is the point of no return.
            EXPECT_TRUE (layout.holds (step > BankDump::numSlots ? layout.newBank : layout.oldBank));
            layout.expectNothingElseChanged();
        }
    }
}

namespace
{
    using ProcessorStartDeathTest = ProcessorFixture;
}

TEST_F (ProcessorStartDeathTest, FinishesOrUndoesABankWriteCutShortAndRemovesItsLeftovers)
{
    const auto bankFolder = appFolder().getChildFile ("Hardware bank");

    // Step 8 falls halfway through staging and step 26, which is 16 + 2 + 8, halfway through
    // moving the slots in: one case to undo and one to finish.
    for (int step : { BankDump::numSlots / 2, BankDump::numSlots + 2 + BankDump::numSlots / 2 })
    {
        SCOPED_TRACE (step);
        // The second round needs an empty app folder, or the count of three entries below would
        // not hold.
        appFolder().deleteRecursively();
        BankFolderLayout layout (bankFolder, false);

        EXPECT_EXIT (HardwareBankWriter (bankFolder, [step] (int reached) { if (reached == step) std::_Exit (0); }).write (layout.newBank),
                     ::testing::ExitedWithCode (0), "");
        ASSERT_EQ (BankFolderLayout::namesIn (appFolder(), false).size(), 3) << "the staging folder is left beside the bank and its lock file";

        // Making the processor is all that happens here, so the recovery checked below has to be
        // part of its construction.
        auto processor = make();

        EXPECT_TRUE (layout.holds (step > BankDump::numSlots ? layout.newBank : layout.oldBank));
        for (auto& name : layout.usersFiles)
            EXPECT_EQ (bankFolder.getChildFile (name).loadFileAsString(), "mine") << name;
        EXPECT_EQ (BankFolderLayout::namesIn (bankFolder, true).size(), BankDump::numSlots + layout.usersFiles.size() + 1);
        // Only the staging names are looked for, since expectNothingElseChanged would insist on
        // exactly two entries in the app folder.
        const auto beside = BankFolderLayout::namesIn (appFolder(), false).joinIntoString ("/");
        EXPECT_FALSE (beside.contains (".incoming") || beside.contains (".complete")) << beside;
    }
}

TEST (HardwareBankWriter, AStagedSlotIsAlwaysANewFileNeverAddedTo)
{
    BankFolderLayout layout (freshBankFolder(), false);
    const auto incoming = layout.bankFolder.getSiblingFile (".Hardware bank.incoming");

    // Another writer's slot already in the staging folder: adding to it would give 840 bytes.
    HardwareBankWriter writer (layout.bankFolder, [&] (int reached)
    {
        if (reached == 0)
        {
            // The planted file equals the one the writer is about to stage, yet the write must
            // fail: finding a file there is reason enough, whatever it holds.
            auto theirs = BankDump::slotDump (layout.newBank, 1);
            incoming.getChildFile ("1-2.syx").replaceWithData (theirs.getData(), theirs.getSize());
        }
    });

    EXPECT_FALSE (writer.write (layout.newBank));
    EXPECT_TRUE (layout.holds (layout.oldBank));
    layout.expectNothingElseChanged();
}

TEST (HardwareBankWriter, AMoveThatFailsIsAFailedWriteThatEmptiesNoSlot)
{
    // Slot 0 makes the very first move fail; slot 2 fails after two slots have already been
    // replaced.
    for (int vanished : { 0, 2 })
    {
        SCOPED_TRACE ("staged slot gone: " + juce::String (vanished));
        BankFolderLayout layout (freshBankFolder(), false);
        const auto complete = layout.bankFolder.getSiblingFile (".Hardware bank.complete");

        HardwareBankWriter writer (layout.bankFolder, [&] (int reached)
        {
            // At step 17 the staging folder already has its complete name and no slot has been
            // moved yet, so deleting a staged file makes that slot's move fail.
            if (reached == BankDump::numSlots + 1)
                complete.getChildFile (BankDump::slotFileName (vanished)).deleteFile();
        });

        EXPECT_FALSE (writer.write (layout.newBank));

        juce::MemoryBlock kept;
        layout.bankFolder.getChildFile (BankDump::slotFileName (vanished)).loadFileAsData (kept);
        EXPECT_EQ (kept, BankDump::slotDump (layout.oldBank, vanished)) << "the slot keeps its old file whole";
        // Old and new slots may stand side by side now, so only the wholeness of each is checked.
        EXPECT_TRUE (layout.everySlotWhole());

        // The slots still staged are moved in by the next recovery, each whole.
        HardwareBankWriter (layout.bankFolder).recoverInterruptedWrite();
        EXPECT_TRUE (layout.everySlotWhole());
        // Recovery has to remove the staging folder even though one of its slots never turned up.
        layout.expectNothingElseChanged();
    }
}

//==============================================================================
// Programs that share one library, each a process of its own (tests/core/BankWriterPeer.cpp).
namespace
{
    // Puts the bank in a file of its own, because a peer process can be handed a path but not a
    // block of memory.
    juce::File bankFileOf (const juce::MemoryBlock& bank, const juce::String& name)
    {
        auto file = freshFolder ("banks").getChildFile (name);
        EXPECT_TRUE (file.replaceWithData (bank.getData(), bank.getSize()));
        return file;
    }

    using ProgramsOnOneLibraryTest = ProcessorFixture;
}

TEST (ProgramsOnOneLibrary, TwoWritingOneBankAndOthersStartingLeaveOneWholeBank)
{
    constexpr int rounds = 25;
    BankFolderLayout layout (freshBankFolder(), false);
    const auto otherBank = shiftedBank (3);
    // The peers are given this path and it is created only once all three have started, so that
    // their work overlaps.
    const auto go = freshFolder ("go").getChildFile ("go");
    const auto path = layout.bankFolder.getFullPathName();

    BankWriterPeerProcess standalone ({ "write", path, bankFileOf (layout.newBank, "new.syx").getFullPathName(), juce::String (rounds), go.getFullPathName() });
    BankWriterPeerProcess plugin ({ "write", path, bankFileOf (otherBank, "other.syx").getFullPathName(), juce::String (rounds), go.getFullPathName() });
    BankWriterPeerProcess starting ({ "recover", path, "200", go.getFullPathName() });
    ASSERT_TRUE (standalone.hasStarted() && plugin.hasStarted() && starting.hasStarted());
    ASSERT_TRUE (go.create());

    // The 25 is the value of rounds written out. No write may fail just because the other process
    // is using the same folder.
    EXPECT_EQ (standalone.finish(), "written 25 failed 0");
    EXPECT_EQ (plugin.finish(), "written 25 failed 0");
    EXPECT_EQ (starting.finish(), "");

    // Which program writes last is open, so either bank will do, but not a mixture.
    EXPECT_TRUE (layout.holds (layout.newBank) || layout.holds (otherBank)) << "the whole of one bank";
    layout.expectNothingElseChanged();
}

TEST_F (ProgramsOnOneLibraryTest, AStartingProgramLeavesAnotherProgramsWriteAlone)
{
    const auto bankFolder = appFolder().getChildFile ("Hardware bank");
    // Lists what both staging folders hold, each name with its folder in front, so a move from one
    // to the other shows as a change. Folders that do not exist add nothing.
    const auto staging = [&]
    {
        juce::StringArray names;
        for (auto* folder : { ".Hardware bank.incoming", ".Hardware bank.complete" })
            for (auto& name : BankFolderLayout::namesIn (appFolder().getChildFile (folder), true))
                names.add (juce::String (folder) + "/" + name);
        return names.joinIntoString (" ");
    };

    // Paused halfway through staging, and halfway through moving the slots in.
    for (int step : { BankDump::numSlots / 2, BankDump::numSlots + 2 + BankDump::numSlots / 2 })
    {
        SCOPED_TRACE ("paused after step " + juce::String (step));
        appFolder().deleteRecursively();
        BankFolderLayout layout (bankFolder, false);
        const auto paused = freshFolder ("paused").getChildFile ("paused");
        const auto resume = paused.getSiblingFile ("resume");

        BankWriterPeerProcess writing ({ "pause", bankFolder.getFullPathName(), bankFileOf (layout.newBank, "new.syx").getFullPathName(),
                                         juce::String (step), paused.getFullPathName(), resume.getFullPathName() });
        ASSERT_TRUE (writing.hasStarted());
        ASSERT_TRUE (BankWriterPeerProcess::waitForFile (paused));
        const auto before = staging();
        // Without this, an empty listing before and after would pass as "unchanged".
        ASSERT_TRUE (before.isNotEmpty());

        // The other process is still alive and in the middle of its write, which is what sets this
        // apart from the recovery after a kill.
        auto processor = make();
        EXPECT_EQ (staging(), before) << "the start moved or removed nothing of the other program's write";

        ASSERT_TRUE (resume.create());
        EXPECT_EQ (writing.finish(), "written");
        EXPECT_TRUE (layout.holds (layout.newBank));
        EXPECT_EQ (staging(), "");
        EXPECT_EQ (BankFolderLayout::namesIn (bankFolder, true).size(), BankDump::numSlots + layout.usersFiles.size() + 1);
    }
}

TEST (ProgramsOnOneLibrary, AProgramKilledWhileWritingNeitherBlocksNorSpoilsTheNextWrite)
{
    for (int step : { BankDump::numSlots / 2, BankDump::numSlots + 2 + BankDump::numSlots / 2 })
    {
        SCOPED_TRACE ("killed after step " + juce::String (step));
        BankFolderLayout layout (freshBankFolder(), false);
        const auto paused = freshFolder ("paused").getChildFile ("paused");

        // The file called "never" is not created, so the peer stays paused until it is killed.
        BankWriterPeerProcess writing ({ "pause", layout.bankFolder.getFullPathName(), bankFileOf (layout.newBank, "new.syx").getFullPathName(),
                                         juce::String (step), paused.getFullPathName(), paused.getSiblingFile ("never").getFullPathName() });
        ASSERT_TRUE (writing.hasStarted());
        ASSERT_TRUE (BankWriterPeerProcess::waitForFile (paused));
        writing.kill();

        // A third bank, so that finding it proves this write went through and not merely that the
        // interrupted one was completed.
        const auto ours = shiftedBank (3);
        // recoverInterruptedWrite is not called first: write itself has to cope with the staging
        // folder and the lock file the dead process left.
        ASSERT_TRUE (HardwareBankWriter (layout.bankFolder).write (ours));
        EXPECT_TRUE (layout.holds (ours));
        layout.expectNothingElseChanged();
    }
}

TEST (GlobalSettingMessage, Bytes)
{
    struct Case { int id, value; bool withLow; int low; const char* bytes; };
    // After F0 04 06 23 come the id, the value, a flag byte for the low byte, the low byte and F7.
    // In the second case the low byte 9 comes without its flag and is sent as 00.
    const Case cases[] = {
        { 5, 2, false, 0, "F0 04 06 23 05 00 02 00 F7" },
        { 0x1a, 0x7f, false, 9, "F0 04 06 23 1A 00 7F 00 F7" },
        { 3, 1, true, 0x44, "F0 04 06 23 03 01 01 44 F7" },
        { 0, 0, false, 0, "F0 04 06 23 00 00 00 00 F7" },
    };

    for (const auto& c : cases)
    {
        auto bytes = InstrumentProtocol::globalSetting (c.id, c.value, c.withLow, c.low);
        ASSERT_TRUE (bytes.has_value());
        EXPECT_EQ (juce::String::toHexString (bytes->getData(), (int) bytes->getSize()).toUpperCase(), c.bytes);
    }

    // Each row has one number outside 0 to 127, and the flag is set so that the low byte 200
    // counts as well.
    for (auto [id, value, low] : { std::tuple { 128, 0, 0 }, { 1, 128, 0 }, { 1, -1, 0 }, { -3, 1, 0 }, { 1, 1, 200 } })
        EXPECT_FALSE (InstrumentProtocol::globalSetting (id, value, true, low).has_value()) << id << " " << value << " " << low;

    EXPECT_TRUE (InstrumentProtocol::globalSetting (1, 1, false, 200).has_value()) << "the low byte is not sent without its flag";
}

TEST (FileSorter, NaturalOrderIgnoringCase)
{
    // The folders are chosen to mislead: sorting by full path would put /a/lead 2.syx first and
    // /z/Bass.syx last.
    juce::Array<juce::File> files;
    for (auto name : { "/b/Lead 10.syx", "/a/lead 2.syx", "/c/4-4.syx", "/c/1-10.syx", "/c/1-2.syx", "/z/Bass.syx", "/y/ALPHA.syx" })
        files.add (juce::File (name));

    FileSorter sorter;
    files.sort (sorter);

    juce::StringArray names;
    for (const auto& f : files)
        names.add (f.getFileName());

    // Digits compare as numbers, so 1-2 comes before 1-10 and "lead 2" before "Lead 10", whatever
    // the case of the L.
    EXPECT_EQ (names.joinIntoString ("|"), "1-2.syx|1-10.syx|4-4.syx|ALPHA.syx|Bass.syx|lead 2.syx|Lead 10.syx");
}
