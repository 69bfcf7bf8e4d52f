/*
 * Tests the librarian panel against a simulated instrument in its own process, without the editor
 * around it. A bank makes the round trip between instrument, slot files and bank files, and the
 * tests compare bytes at each end, using the instrument's log for what was sent and in which
 * order. Transfers run on the message loop, so a test starts one with a button click and then
 * waits for a flag, a status text or a dialog. The flag for a synced bank has to be cleared before
 * each transfer whose end it is to signal.
 */
#include <gtest/gtest.h>

#include "BankDump.h"
#include "EndToEndSupport.h"
#include "FakeDialogs.h"
#include "FakeHostInfo.h"
#include "GuiTestSupport.h"
#include "HardwareBank.h"
#include "PanelLibrarian.h"
#include "PluginProcessor.h"
#include "PresetsDisplay.h"
#include "ProgressWindow.h"
#include "WireRateMidiPortSystem.h"

#include <iostream>

namespace
{
    /** The librarian panel on a processor that found the simulated instrument on the virtual
        ports; the instrument paces its output at the DIN rate. */
    struct LibrarianEndToEnd : testing::Test
    {
        endtoend::Instrument instrument;
        std::shared_ptr<FakeDialogs> dialogs = std::make_shared<FakeDialogs>();
        std::unique_ptr<PluginAudioProcessor> processor;
        std::unique_ptr<PanelLibrarian> panel;
        // SetUp hands this to the processor, so a derived fixture has to fill it in its
        // constructor, which GoogleTest runs before SetUp.
        std::shared_ptr<QuorMidiPortSystem> ports;   // this machine's when null

        void SetUp() override
        {
            instrument.start();
            // Pacing starts before the processor exists, so the instrument's first answers are
            // paced as well. tell() returns once the log shows the command as carried out.
            instrument.tell ("pace on");

            QuorProcessorSetup setup;
            setup.host = std::make_shared<FakeHostInfo>();
            setup.dialogs = dialogs;
            setup.midiPorts = ports;
            processor = std::make_unique<PluginAudioProcessor> (setup);
            processor->chooseActiveInstance();
            panel = std::make_unique<PanelLibrarian> (processor.get());
            panel->setWritesBankBehindProgressWindow (false);
            processor->setLibrarian (panel.get());
        }

        void TearDown() override
        {
            // The processor holds a plain pointer to the panel, and the panel one to the
            // processor. The first link is cut here, then the panel goes, then the processor.
            processor->setLibrarian (nullptr);
            panel.reset();
            processor.reset();

            if (instrument.process != nullptr)
                instrument.stop();
        }

        juce::File slotFile (int slot) const    { return panel->getBankFolder().getChildFile (BankDump::slotFileName (slot)); }

        // A file that cannot be read gives an empty block, so a missing slot file shows up as a
        // difference from a real dump.
        juce::MemoryBlock read (const juce::File& file) const
        {
            juce::MemoryBlock bytes;
            file.loadFileAsData (bytes);
            return bytes;
        }

        // The index is the slot number, so two snapshots can be compared whole with ==.
        std::vector<juce::MemoryBlock> slotFiles() const
        {
            std::vector<juce::MemoryBlock> result;
            for (int slot = 0; slot < BankDump::numSlots; ++slot)
                result.push_back (read (slotFile (slot)));
            return result;
        }

        /** Clicks GET and waits until the bank folder was written from the instrument's dump. */
        bool retrieve()
        {
            // Without this, the flag of an earlier retrieve would end the wait at once, and the
            // test would go on with the old files.
            panel->getState().setBankSyncedOnce (false);
            panel->buttonClicked (&panel->getButton (PanelLibrarian::PanelButton::retrieve));
            return testsupport::runMessageLoopUntil ([&] { return panel->getState().isBankSyncedOnce(); }, 30000);
        }

        juce::String statusText() const    { return panel->getHardwareBank().getStatusLabel().getText(); }
    };
}

TEST_F (LibrarianEndToEnd, TheBankGoesToAndFromTheInstrumentAndToAndFromDisk)
{
    // Retrieve, timed from the click to the written folder: a figure, not a check.
    const auto started = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (retrieve());
    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    // The wire time follows from the MIDI rate of 31,250 bits per second and ten bits per byte:
    // 6472 * 10 / 31,250 = 2.07 s. Whatever the measured figure adds to that is spent around the
    // dump itself.
    std::cout << "bank retrieve at the DIN rate: " << seconds << " s (wire time of 6472 bytes: 2.07 s)" << std::endl;
    RecordProperty ("bankRetrieveSeconds", juce::String (seconds, 2).toStdString());

    // Saving with the instrument connected writes its dump as it came: the slot files are its slots.
    auto bankFile = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Saved Bank.syx");
    // The file chooser's answer is queued before the click that asks for it.
    dialogs->files.push_back (bankFile);
    panel->buttonClicked (&panel->getButton (PanelLibrarian::PanelButton::saveBank));
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return bankFile.existsAsFile(); }, 30000));
    auto saved = read (bankFile);
    ASSERT_TRUE (BankDump::isValid (saved));

    // slotDump() cuts one slot out of the bank in the form a slot file has. The files came from
    // the earlier retrieve, so the loop also shows that both dumps carry the same sounds.
    for (int slot = 0; slot < BankDump::numSlots; ++slot)
        EXPECT_EQ (read (slotFile (slot)), BankDump::slotDump (saved, slot)) << slot;

    // Restoring a bank file with two slots swapped: the bank retrieved afterwards equals the file.
    auto swapped = saved;
    auto* b = static_cast<char*> (swapped.getData());
    // The record of slot n starts at headerSize + n * slotStride, so this swaps slots 0 and 1.
    // Only recordSize bytes move; whatever fills the rest of the stride stays in place, and the
    // file keeps its length.
    std::swap_ranges (b + BankDump::headerSize, b + BankDump::headerSize + BankDump::recordSize,
                      b + BankDump::headerSize + BankDump::slotStride);
    auto swappedFile = bankFile.getSiblingFile ("Swapped Bank.syx");
    ASSERT_TRUE (swappedFile.replaceWithData (swapped.getData(), swapped.getSize()));
    dialogs->files.push_back (swappedFile);
    // A restore ends by retrieving the bank again, and that retrieve sets the flag. It is cleared
    // before the click so that the wait below covers both directions.
    panel->getState().setBankSyncedOnce (false);
    panel->buttonClicked (&panel->getButton (PanelLibrarian::PanelButton::restoreBank));
    ASSERT_TRUE (panel->getBankTransfer().isRestoring());
    ASSERT_TRUE (instrument.waitToReceive ("F0 04 06 01 06 00", 10000));
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return panel->getState().isBankSyncedOnce(); }, 40000));

    // Compared with the swapped bank, not the saved one: the files can match only if the swap
    // reached the instrument and came back.
    for (int slot = 0; slot < BankDump::numSlots; ++slot)
        EXPECT_EQ (read (slotFile (slot)), BankDump::slotDump (swapped, slot)) << slot;
    EXPECT_FALSE (panel->getBankTransfer().isRestoring());

    // One preset to a slot, one to the edit buffer, and the modified slots by auto-send.
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return panel->getHardwareBank().getSlotFiles().size() == BankDump::numSlots; }));
    EXPECT_TRUE (panel->sendPresetToHardware (3));
    EXPECT_TRUE (instrument.waitToReceive ("F0 04 06 05 01 03"));
    // A dump to the edit buffer carries no slot number, so the check below looks only at the kind
    // of message.
    panel->sendToPanelSound (slotFile (7));
    EXPECT_TRUE (instrument.waitToReceive ("F0 04 06 04 05"));

    panel->getState().setSlotModified (12, true);
    // Switched on without notice, so the send comes from the autoSync() call below. Slot 12
    // appears in the message as hex 0C.
    panel->getButton (PanelLibrarian::PanelButton::autoSend).setToggleState (true, juce::dontSendNotification);
    panel->autoSync();
    EXPECT_TRUE (instrument.waitToReceive ("F0 04 06 05 01 0C"));
    // The flag is read only once sending has ended.
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return ! panel->isSendingSlots(); }));
    EXPECT_FALSE (panel->getState().isSlotModified (12));
}

namespace
{
    /** The librarian whose output leaves at the MIDI wire rate, as on a hardware port: SEND of
        the whole bank takes about two seconds. */
    struct LibrarianOnAWireRatePort : LibrarianEndToEnd
    {
        // Runs before SetUp, so the processor is built on this port system.
        LibrarianOnAWireRatePort()    { ports = std::make_shared<WireRateMidiPortSystem>(); }

        // Expects one sound per slot: `sounds` is indexed up to numSlots - 1.
        void writeSlotFiles (const std::vector<juce::MemoryBlock>& sounds) const
        {
            for (int slot = 0; slot < BankDump::numSlots; ++slot)
                slotFile (slot).replaceWithData (sounds[(size_t) slot].getData(), sounds[(size_t) slot].getSize());
        }

        /** The instrument's slot-file sounds, slot i holding the sound of slot i + shift. */
        static std::vector<juce::MemoryBlock> rotated (const std::vector<juce::MemoryBlock>& sounds, int shift)
        {
            std::vector<juce::MemoryBlock> result;
            // With a shift of 1, slot 0 gets the sound of slot 1, and the last slot wraps round to
            // the sound of slot 0.
            for (size_t slot = 0; slot < sounds.size(); ++slot)
                result.push_back (sounds[(slot + (size_t) shift) % sounds.size()]);
            return result;
        }

        /** The slots whose file differs from `sounds`. */
        std::vector<int> slotsDifferingFrom (const std::vector<juce::MemoryBlock>& sounds) const
        {
            std::vector<int> differing;
            for (int slot = 0; slot < BankDump::numSlots; ++slot)
                if (read (slotFile (slot)) != sounds[(size_t) slot])
                    differing.push_back (slot);
            return differing;
        }

        /** Positions in the instrument's log, from `first` on, of the messages starting so. */
        std::vector<int> positionsReceived (const juce::String& hexStart, int first) const
        {
            std::vector<int> positions;
            const auto messages = instrument.received();
            for (int i = first; i < messages.size(); ++i)
                if (messages[i].startsWith (hexStart))
                    positions.push_back (i);
            return positions;
        }
    };
}

TEST_F (LibrarianOnAWireRatePort, GetOrImportDuringASendWaitsForTheLastSlotAndTheBanksNeverMix)
{
    ASSERT_TRUE (retrieve());
    const auto instrumentSounds = slotFiles();
    // Three banks are in play: the instrument's own, this one shifted by one slot and the restored
    // one shifted by two. A slot file taken from the wrong bank therefore shows up in the
    // comparison at the end.
    const auto userSounds = rotated (instrumentSounds, 1);
    ASSERT_NE (userSounds, instrumentSounds) << "the instrument's slots differ from each other";

    const auto restoredSounds = rotated (instrumentSounds, 2);
    const auto bankFile = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Restored Bank.syx");
    {
        // The bank folder serves as a workbench here: the restored sounds are written to it only
        // so that a bank file can be assembled from them. Each case below writes the user's sounds
        // back before it starts.
        writeSlotFiles (restoredSounds);
        const auto bank = BankDump::assembleFromSlotFiles (panel->getBankFolder());
        ASSERT_TRUE (bankFile.replaceWithData (bank.getData(), bank.getSize()));
    }

    // `bankMessage` is how the message that asks for the bank, or carries it, begins. `afterwards`
    // is the bank the slot files must hold in the end: GET brings back the sounds just sent,
    // IMPORT the ones from the file.
    struct Case { const char* name; std::function<void()> askDuringTheSend; const char* bankMessage; std::vector<juce::MemoryBlock> afterwards; };
    const Case cases[] = {
        { "GET",    [&] { panel->buttonClicked (&panel->getButton (PanelLibrarian::PanelButton::retrieve)); },
                    "F0 04 06 06 02", userSounds },
        { "IMPORT", [&] { dialogs->files.push_back (bankFile); panel->buttonClicked (&panel->getButton (PanelLibrarian::PanelButton::restoreBank)); },
                    "F0 04 06 01 06 00", restoredSounds },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        writeSlotFiles (userSounds);
        // The files were changed behind the panel's back, so it has to read the folder again
        // before it sends them.
        panel->getHardwareBank().reloadFolder();
        for (int slot = 0; slot < BankDump::numSlots; ++slot)
            panel->getState().setSlotModified (slot, true);

        // The number of messages so far is the index of the next one, so the traffic of the setup
        // and of the previous case is left out.
        const auto logStart = instrument.received().size();
        // Cleared before the send starts, so that only the GET or IMPORT asked for in the middle
        // can set it again.
        panel->getState().setBankSyncedOnce (false);
        panel->buttonClicked (&panel->getButton (PanelLibrarian::PanelButton::sendAll));
        // Slot 1 is the second slot to look for in the log, so sending is under way by then. At
        // the wire rate the whole bank takes about two seconds, which leaves time for the click to
        // land in the middle.
        ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return ! positionsReceived ("F0 04 06 05 01 01", logStart).empty(); }, 10000));
        ASSERT_TRUE (panel->isSendingSlots()) << "asked for while the slots still go out";
        c.askDuringTheSend();
        ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return panel->getState().isBankSyncedOnce(); }, 60000));

        const auto slotDumps = positionsReceived ("F0 04 06 05 01", logStart);
        const auto bankMessages = positionsReceived (c.bankMessage, logStart);
        // Exactly one dump per slot: the request in the middle must neither cut the send short nor
        // start it over.
        ASSERT_EQ (slotDumps.size(), (size_t) BankDump::numSlots);
        // front() on an empty vector is undefined, so this has to stop the test first.
        ASSERT_FALSE (bankMessages.empty());
        // The earliest bank message has to come after the latest slot dump. One sent in between
        // would let the instrument answer with, or be left with, a bank made of two.
        EXPECT_GT (bankMessages.front(), slotDumps.back()) << "the bank went, or was asked for, after the last slot only";
        EXPECT_EQ (slotsDifferingFrom (c.afterwards), std::vector<int>()) << "the slot files hold one bank, whole";
    }
}

TEST_F (LibrarianEndToEnd, FaultsLeaveTheFilesIntactAndEndTheTransfer)
{
    ASSERT_TRUE (retrieve());
    const auto before = slotFiles();

    // A truncated bank dump is refused. The fault is set once the connection check was answered.
    panel->buttonClicked (&panel->getButton (PanelLibrarian::PanelButton::retrieve));
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return panel->getBankTransfer().isHardwareConnected(); }, 10000));
    instrument.tell ("truncate 1");
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return statusText().startsWith ("INVALID SYSEX: "); }, 30000));
    // The number is the size that arrived, one byte short of the full 6472.
    EXPECT_EQ (statusText(), "INVALID SYSEX: 6471");
    EXPECT_EQ (slotFiles(), before);

    // The instrument answers the connection check, then stays silent: the transfer times out with a message.
    panel->buttonClicked (&panel->getButton (PanelLibrarian::PanelButton::retrieve));
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return panel->getBankTransfer().isHardwareConnected(); }, 10000));
    instrument.tell ("silent 1");
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return dialogs->shown.joinIntoString ("\n").contains ("did not send its bank"); }, 30000));
    EXPECT_EQ (slotFiles(), before);

    // A bank folder that cannot be written is reported.
    auto firstSlot = slotFile (0);
    // Puts a folder with a file in it where slot 0's file belongs, since create() also makes the
    // parent folders. Writing a file to that path then has to fail.
    firstSlot.deleteFile();
    ASSERT_TRUE (firstSlot.getChildFile ("inside").create());
    panel->getState().setBankSyncedOnce (false);
    panel->buttonClicked (&panel->getButton (PanelLibrarian::PanelButton::retrieve));
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return dialogs->shown.joinIntoString ("\n").contains ("could not be written to disk"); }, 30000));
    EXPECT_FALSE (panel->getState().isBankSyncedOnce());
    // Starts at 1 because slot 0 is a folder for now. The other slots must keep their old bytes
    // although only one of them could not be written.
    for (int slot = 1; slot < BankDump::numSlots; ++slot)
        EXPECT_EQ (read (slotFile (slot)), before[(size_t) slot]);
    // Puts slot 0 back as it was; the comparison with `before` after the next fault needs it.
    firstSlot.deleteRecursively();
    ASSERT_TRUE (firstSlot.replaceWithData (before[0].getData(), before[0].getSize()));

    // The instrument vanishes in the middle of the bank dump: nothing hangs, nothing is written.
    dialogs->shown.clear();
    dialogs->closeAll();
    panel->getState().setBankSyncedOnce (false);
    panel->buttonClicked (&panel->getButton (PanelLibrarian::PanelButton::retrieve));
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&]
    {
        // More than 1000 of the 6472 bytes means that the dump is under way but far from done: at
        // 3125 bytes per second, the other 5472 still need about 1.75 s.
        return panel->isTimerRunning (PanelLibrarian::progressTimer) && processor->getFlags().getSysexBytesReceived() > 1000;
    }, 20000));
    instrument.stop();
    // The progress timer stops when the transfer is given up. Only then can the files, the flag
    // and the progress window be judged.
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return ! panel->isTimerRunning (PanelLibrarian::progressTimer); }, 30000));
    EXPECT_EQ (slotFiles(), before);
    EXPECT_FALSE (panel->getState().isBankSyncedOnce());
    EXPECT_FALSE (panel->getProgressWindow().isVisible());
    EXPECT_TRUE (dialogs->shown.joinIntoString ("\n").contains ("did not send its bank"));
}

TEST_F (LibrarianEndToEnd, ABankReceivedIntoALinkedBankFolderLandsInTheTargetBesideTheUsersFiles)
{
    const auto bankFolder = panel->getBankFolder();
    const auto target = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Synced/Tembrel bank");
    ASSERT_TRUE (target.getChildFile ("Sub/notes.txt").create() && target.getChildFile ("Sub/notes.txt").replaceWithText ("mine"));
    ASSERT_TRUE (target.getChildFile ("other.txt").replaceWithText ("mine"));
    // The link is made without overwriting, so the real folder has to be gone first.
    // createSymbolicLink() is called on the target and takes the path of the link.
    ASSERT_TRUE (bankFolder.deleteRecursively() && target.createSymbolicLink (bankFolder, false));

    ASSERT_TRUE (retrieve());

    // The bank must be written through the link. Replacing the folder as a whole would turn the
    // link into a real folder and leave the target without the new bank.
    EXPECT_TRUE (bankFolder.isSymbolicLink());
    EXPECT_EQ (target.getChildFile ("Sub/notes.txt").loadFileAsString(), "mine");
    EXPECT_EQ (target.getChildFile ("other.txt").loadFileAsString(), "mine");
    // One entry, the target itself, shows that no temporary folder was left beside it.
    EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    // The slot files plus "Sub" and "other.txt". The count does not go into subfolders, so "Sub"
    // counts once, and a temporary file left behind would break the sum.
    EXPECT_EQ (target.getNumberOfChildFiles (juce::File::findFilesAndDirectories), BankDump::numSlots + 2);

    for (int slot = 0; slot < BankDump::numSlots; ++slot)
    {
        auto bytes = read (target.getChildFile (BankDump::slotFileName (slot)));
        EXPECT_TRUE (PluginAudioProcessor::isValidPresetDump (static_cast<const juce::uint8*> (bytes.getData()), bytes.getSize())) << slot;
    }
}

TEST_F (LibrarianEndToEnd, ADoubleClickOnALibraryRowSendsThatPresetToTheEditBuffer)
{
    // Puts the panel in a window of its own, since the clicks go to the table as a user's would.
    panel->addToDesktop (0);
    panel->setVisible (true);
    auto& library = panel->getPresetsDisplay();
    library.loadData (processor->getFolders().getLibraryFolder().getChildFile ("Factory Presets"));
    ASSERT_GT (library.getNumRows(), 3);

    const int row = 3;
    // A row is not used as an index into the file list; getFileIdOfRow() gives the index of the
    // file that the row shows.
    const auto file = library.getPresetFiles()[library.getFileIdOfRow (row)];
    const auto nameCell = library.getTable().getCellPosition (PresetsDisplay::nameColumn, row, true).getCentre();
    // Both clicks land on the same spot, the centre of the name cell in the table's own
    // coordinates, so that they count as one double click.
    guitest::clickAt (library.getTable(), nameCell);
    guitest::clickAt (library.getTable(), nameCell);

    // The instrument takes the file's sound and name: everything after the 23-byte header.
    ASSERT_TRUE (instrument.waitToReceive ("F0 04 06 04 05", 10000));
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    // toHexString() with groups of one byte puts a space between bytes, as the log does. Letter
    // case may differ, so the comparison below ignores it.
    const auto sound = juce::String::toHexString (static_cast<const char*> (bytes.getData()) + 23, (int) bytes.getSize() - 23, 1);
    juce::StringArray editBufferDumps;
    for (auto& message : instrument.received())
        if (message.startsWith ("F0 04 06 04 05"))
            editBufferDumps.add (message);

    // One dump only: the two clicks must not each send the preset.
    ASSERT_EQ (editBufferDumps.size(), 1);
    // Each byte takes three characters in the log, two digits and a space, so 23 * 3 = 69
    // characters skip the header.
    EXPECT_TRUE (editBufferDumps[0].substring (23 * 3).equalsIgnoreCase (sound));
    const auto log = instrument.log.loadFileAsString();
    // The text for a refusal contains the text for success, so the first search alone would also
    // accept a refused preset.
    EXPECT_TRUE (log.contains ("preset to edit buffer") && ! log.contains ("preset to edit buffer refused"));
    EXPECT_EQ (panel->getState().getLoadedPresetFile(), file);
    panel->removeFromDesktop();
}

TEST_F (LibrarianEndToEnd, NothingCountsAsSentToAnInstrumentThatHasGone)
{
    ASSERT_TRUE (retrieve());
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return panel->getHardwareBank().getSlotFiles().size() == BankDump::numSlots; }));
    instrument.stop();   // the output stays open until a send finds the device gone

    for (int slot = 0; slot < BankDump::numSlots; ++slot)
        panel->getState().setSlotModified (slot, true);

    // The button and auto-send are both tried while the device is gone, as either could clear the
    // flags.
    panel->buttonClicked (&panel->getButton (PanelLibrarian::PanelButton::sendAll));
    panel->getButton (PanelLibrarian::PanelButton::autoSend).setToggleState (true, juce::dontSendNotification);
    panel->autoSync();
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return ! panel->isSendingSlots(); }, 60000));

    // A slot that never arrived has to stay marked as changed, or the user's edits would no longer
    // be offered for sending.
    for (int slot = 0; slot < BankDump::numSlots; ++slot)
        EXPECT_TRUE (panel->getState().isSlotModified (slot)) << slot;

    // A restore learns it from the retrieve that follows: the instrument does not answer.
    auto bankFile = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Gone Bank.syx");
    // Assembled from the slot files on disk, because the instrument can no longer supply a dump.
    const auto bank = BankDump::assembleFromSlotFiles (panel->getBankFolder());
    ASSERT_TRUE (bankFile.replaceWithData (bank.getData(), bank.getSize()));
    dialogs->files.push_back (bankFile);
    panel->getState().setBankSyncedOnce (false);
    panel->buttonClicked (&panel->getButton (PanelLibrarian::PanelButton::restoreBank));
    ASSERT_TRUE (panel->getBankTransfer().isRestoring());
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&]
    {
        // Visibility is checked with the text, since a hidden label can still hold a message.
        return panel->getHardwareBank().getStatusLabel().isVisible() && statusText() == "HARDWARE DISCONNECTED";
    }, 20000));
    // The failed restore must not count as a sync, even though the bank file itself was valid.
    EXPECT_FALSE (panel->getState().isBankSyncedOnce());
}
