/*
 * Drives a PanelLibrarian from outside: it clicks buttons, feeds in instrument messages, fires
 * timers by hand and then checks what went out, what is on disk, in the settings and on screen. A
 * transfer runs from a click through an answered global request and a bank request to slot files
 * written later, so the tests wait on the message loop for results. Later fixtures add an output
 * that holds its writes, to stop a sending midway, and a whole editor around the panel. A
 * librarian is taken from the processor, or replaced there, before it is destroyed.
 */
#include <gtest/gtest.h>

#include "CategoriesEditor.h"
#include "EditorCommands.h"
#include "EditorTestSupport.h"
#include "FileTreeBrowser.h"
#include "FolderFixtures.h"
#include "HardwareBank.h"
#include "HardwareBankWriter.h"
#include "LibrarianFixture.h"
#include "PanelShare.h"
#include "PluginAudioProcessorEditor.h"
#include "PresetsDisplay.h"
#include "Presetsbrowser.h"
#include "RecordingStateListener.h"
#include "WarningWindow.h"

#include <thread>
#include <unistd.h>

namespace
{
    using T = PanelLibrarian;

    // Shared helpers for the tests that have a bare panel without an editor. The panel, processor,
    // fake ports and recorded dialogs come from the base fixture, and SlotSendingTest builds on
    // this one.
    struct PanelLibrarianTest : LibrarianFixture
    {
        // Calls the panel's handler directly, so the button's own toggle state does not change as
        // it would under a real mouse click. A test that depends on the toggle sets it first.
        void click (juce::ImageButton& button)    { panel->buttonClicked (&button); }

        // Feeds in a global dump of the given length, 525 bytes being the length the panel accepts
        // as current. The 20 ms of message loop let work posted by the arrival run before the test
        // goes on.
        void answerGlobals (int size = 525)
        {
            receive (instrumentSysex (0x07, size));
            testsupport::runMessageLoopFor (20);
        }

        /** A retrieve up to the request of the whole bank, the instrument having answered. */
        void retrieveUntilRequested()
        {
            // The order matters: the click sends the global request, the answer marks the
            // instrument as connected, and the retrieve timer's firing then looks at that mark.
            // Fired before the answer, the same timer would end the retrieve as disconnected. A
            // failing ASSERT leaves just this helper, and the calling test carries on, already
            // marked as failed.
            click (panel->getButton (PanelLibrarian::PanelButton::retrieve));
            answerGlobals();
            fire (T::retrieveTimer);
            ASSERT_TRUE (panel->isTimerRunning (T::progressTimer));
        }

        // Compares on the hex text of every message sent since the last clearSent(), two digits a
        // byte without spaces. A prefix is enough to tell requests apart, so the callers need not
        // spell out the whole message.
        bool sentHexStartingWith (const juce::String& start) const
        {
            for (auto& m : sentHex())
                if (m.startsWith (start))
                    return true;
            return false;
        }

        // Counts matching messages where sentHexStartingWith() stops at the first, so a test can
        // prove that a request was repeated an exact number of times.
        int countSent (const juce::String& start) const
        {
            int n = 0;
            for (auto& m : sentHex())
                n += m.startsWith (start) ? 1 : 0;
            return n;
        }

        // Creates missing parent folders and replaces an existing file. JUCE's replaceWithData()
        // deletes the file when it is given no bytes, so an empty block leaves just the parent
        // folder, which is how several tests obtain an empty directory. A name with slashes makes
        // nested folders: "blocked/Bank.syx/inside" creates a folder called Bank.syx.
        juce::File writeFile (const juce::String& name, const juce::MemoryBlock& bytes) const
        {
            auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("panel-tests").getChildFile (name);
            file.getParentDirectory().createDirectory();
            file.replaceWithData (bytes.getData(), bytes.getSize());
            return file;
        }
    };

    // The two requests differ in their fifth byte, 02 against 04, and a request for a single slot
    // has 01 there followed by the slot number. All of them share F0040606, so a test for "no
    // request at all" can look for that shorter prefix.
    const juce::String requestAll = "F0040606020000";
    const juce::String requestGlobals = "F0040606040000";
}

//==============================================================================
TEST_F (PanelLibrarianTest, IsBuiltHiddenWithItsChildrenInPlaceAndClosesOnAClickBelowTheShield)
{
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 1024, 686));
    panel->resized();
    EXPECT_EQ (panel->getHardwareBank().getBounds(), juce::Rectangle<int> (714, 79, 290, 322));
    EXPECT_EQ (panel->getButton (PanelLibrarian::PanelButton::retrieve).getBounds(), juce::Rectangle<int> (862, 36, 60, 30));
    EXPECT_EQ (panel->getShieldLabel().getBounds(), juce::Rectangle<int> (0, 0, 1024, 432));
    EXPECT_TRUE (panel->getButton (PanelLibrarian::PanelButton::sortName).getToggleState());
    EXPECT_FALSE (panel->getPanelShare().isVisible());
    EXPECT_FALSE (panel->getCategoriesEditor().isVisible());

    panel->setVisible (true);
    // Builds a single press without a drag, with the same component as target and originator. The
    // position is relative to that component. The shield covers y from 0 to 431, so a press on it
    // at y = 10 must leave the panel open, while one on the panel itself at y = 500 falls below it
    // and closes the panel.
    auto pressOn = [] (juce::Component& target, juce::Point<float> at)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &target, &target, juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, false);
    };
    panel->mouseDown (pressOn (panel->getShieldLabel(), { 10.0f, 10.0f }));
    EXPECT_TRUE (panel->isVisible()) << "a click in the upper part does not close the panel";

    panel->mouseDown (pressOn (*panel, { 500.0f, 500.0f }));
    EXPECT_FALSE (panel->isVisible());
    // Closing also records which panel to show next time, and a reopened editor reads this value.
    EXPECT_EQ (processor->getSettings().getValue ("currentPanel"), "Editor");
}

TEST_F (PanelLibrarianTest, TheLibraryButtonsDriveTheLibraryTableAndKeepTheirSettings)
{
    // The text editor tells its listeners asynchronously.
    panel->getSearchEditor().setText ("bass", true);
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return panel->getPresetsDisplay().getSearchText() == "bass"; }));
    click (panel->getButton (PanelLibrarian::PanelButton::clearSearch));
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return panel->getPresetsDisplay().getSearchText().isEmpty(); }));

    // The toggle is set silently so that the handler runs once, through click(), and not a second
    // time through a notification. While the categories are shown they replace the library table
    // and sharing is disabled. The second click closes them again although the test does not touch
    // the toggle in between.
    panel->getButton (PanelLibrarian::PanelButton::categories).setToggleState (true, juce::dontSendNotification);
    click (panel->getButton (PanelLibrarian::PanelButton::categories));
    EXPECT_TRUE (panel->getCategoriesEditor().isVisible());
    EXPECT_FALSE (panel->getPresetsDisplay().isVisible());
    EXPECT_FALSE (panel->getButton (PanelLibrarian::PanelButton::share).isEnabled());
    click (panel->getButton (PanelLibrarian::PanelButton::categories));
    EXPECT_FALSE (panel->getCategoriesEditor().isVisible());
    EXPECT_TRUE (panel->getButton (PanelLibrarian::PanelButton::share).isEnabled());

    // With a synchronous notification JUCE calls the button's listeners before setToggleState()
    // returns, so the table's state can be checked on the next line without running the message
    // loop.
    panel->getButton (PanelLibrarian::PanelButton::searchSubfolders).setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (panel->getPresetsDisplay().isSearchingSubfolders());
    panel->getButton (PanelLibrarian::PanelButton::autoSend).setToggleState (true, juce::sendNotificationSync);

    // A new panel takes both toggles from the settings.
    struct Case { const char* searchSubfolders; const char* autoSend; bool subfoldersOn, autoSendOn; };

    // The two cases give the settings opposite values: "0" and "1" must yield off and on, "1" and
    // "0" on and off. A panel that mixed up the two keys, or ignored one of them, would fail in at
    // least one case.
    for (auto c : { Case { "0", "1", false, true }, Case { "1", "0", true, false } })
    {
        processor->getSettings().setValue ("SearchSubfolders", c.searchSubfolders);
        processor->getSettings().setValue ("AutoSend", c.autoSend);
        PanelLibrarian fresh (processor.get());
        EXPECT_EQ (fresh.getButton (PanelLibrarian::PanelButton::searchSubfolders).getToggleState(), c.subfoldersOn);
        EXPECT_EQ (fresh.getPresetsDisplay().isSearchingSubfolders(), c.subfoldersOn);
        EXPECT_EQ (fresh.getButton (PanelLibrarian::PanelButton::autoSend).getToggleState(), c.autoSendOn);
    }
}

TEST_F (PanelLibrarianTest, EveryGlobalDumpConnectsButOnlyTheCurrentSizeIsValid)
{
    // A dump of the current length leaves the invalid length at 0. Any other length tried here is
    // stored as received, so 522 gives 522 and 300 gives 300.
    struct Case { int size; int invalid; };

    for (auto c : { Case { 525, 0 }, Case { 522, 522 }, Case { 300, 300 } })
    {
        SCOPED_TRACE (c.size);
        // Starting a connection drops the connected mark of the previous case. Without it the
        // second and third cases would pass on the mark left by the first.
        panel->connectToHardware();
        EXPECT_FALSE (panel->getBankTransfer().isHardwareConnected());
        receive (instrumentSysex (0x07, c.size));
        EXPECT_TRUE (panel->getBankTransfer().isHardwareConnected());
        EXPECT_EQ (panel->getBankTransfer().getInvalidSysexLength(), c.invalid);
    }
}

TEST_F (PanelLibrarianTest, AnOlderFirmwaresGlobalDumpIsReportedAfterTheRetrievesFirstSecond)
{
    click (panel->getButton (PanelLibrarian::PanelButton::retrieve));
    // The dump connects on arrival, but its odd length is not reported until the retrieve timer
    // fires. Because the instrument counts as connected, the retrieve goes on to the bank request
    // and starts its progress timer.
    receive (instrumentSysex (0x07, 522));
    fire (T::retrieveTimer);
    EXPECT_EQ (status(), "INVALID SYSEX : 522");
    EXPECT_TRUE (panel->isTimerRunning (T::progressTimer)) << "the retrieve itself goes on";
}

TEST_F (PanelLibrarianTest, ARetrieveWithoutAnAnswerSaysTheInstrumentIsDisconnected)
{
    click (panel->getButton (PanelLibrarian::PanelButton::retrieve));
    EXPECT_TRUE (sentHexStartingWith (requestGlobals));
    EXPECT_TRUE (panel->getBankTransfer().hasSyncStarted());

    // No answer was fed in, so this firing finds the instrument unconnected. It ends the transfer
    // there: the overlay goes, the timer stops and the bank request is never sent, although the
    // global request went out at the click.
    fire (T::retrieveTimer);
    EXPECT_EQ (status(), "HARDWARE DISCONNECTED");
    EXPECT_FALSE (progressShown());
    EXPECT_FALSE (sentHexStartingWith (requestAll));
    EXPECT_FALSE (panel->isTimerRunning (T::retrieveTimer));
}

TEST_F (PanelLibrarianTest, ARetrievedBankBecomesTheSixteenSlotFilesAndEndsTheTransfer)
{
    // The folder gets a file that belongs to no slot, and every slot is marked as changed. The
    // transfer must keep the first and clear the second. The listener is attached after the
    // marking, so that what it hears comes from the retrieve.
    bankFolder().createDirectory();
    bankFolder().getChildFile ("stray.syx").replaceWithText ("x");
    markEverySlotModified();
    RecordingStateListener told (state());

    retrieveUntilRequested();
    EXPECT_TRUE (progressShown());
    EXPECT_TRUE (sentHexStartingWith (requestAll));

    auto bank = makeBank();
    receive (asMessage (bank));
    // The files are written some time after the dump arrives, so both conditions are awaited: the
    // bank noted as synced and the overlay closed. Checking the files straight after receive()
    // would be too early.
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return state().isBankSyncedOnce() && ! progressShown(); }));

    for (int slot = 0; slot < 16; ++slot)
        EXPECT_EQ (slotFileBytes (slot), BankDump::slotDump (bank, slot)) << slot;

    EXPECT_EQ (bankFolder().getChildFile ("stray.syx").loadFileAsString(), "x") << "not the writer's to remove";
    EXPECT_TRUE (state().isBankSynced());
    EXPECT_EQ (countModifiedSlots(), 0);
    EXPECT_FALSE (panel->isTimerRunning (T::progressTimer));
    EXPECT_TRUE (told.heard ("list") && told.heard ("selection"));
}

TEST_F (PanelLibrarianTest, WrongBankDumpsAreRefusedAndLeaveTheFilesAsTheyWere)
{
    // A known bank is on disk before the bad dumps arrive. Its slot files are compared after each
    // refusal, which would show even a partial write.
    auto good = makeBank (3);
    fillBankFolder (good);

    // Each dump breaks the format in its own way. The truncated one is a byte short but still ends
    // in F7, since its last index is now size - 2. The second has the right length but ends in
    // 0x10. The long one gains a byte: the old end at index size - 1 becomes data and F7 moves to
    // index size.
    auto truncated = makeBank();
    truncated.setSize (BankDump::size - 1);
    static_cast<juce::uint8*> (truncated.getData())[BankDump::size - 2] = 0xf7;
    auto withoutEnd = makeBank();
    static_cast<juce::uint8*> (withoutEnd.getData())[BankDump::size - 1] = 0x10;
    auto tooLong = makeBank();
    tooLong.append ("\x10", 1);
    static_cast<juce::uint8*> (tooLong.getData())[BankDump::size - 1] = 0x10;
    static_cast<juce::uint8*> (tooLong.getData())[BankDump::size] = 0xf7;

    for (auto* bad : { &truncated, &withoutEnd, &tooLong })
    {
        SCOPED_TRACE ((int) bad->getSize());
        retrieveUntilRequested();
        receive (asMessage (*bad));
        testsupport::runMessageLoopFor (30);

        // The text carries the length received, even for the dump whose length is right and whose
        // end byte is wrong. There is no space before the colon here, unlike in the message about
        // a global dump, and both are compared exactly.
        EXPECT_EQ (status(), "INVALID SYSEX: " + juce::String ((int) bad->getSize()));
        EXPECT_FALSE (progressShown());
        EXPECT_FALSE (panel->isTimerRunning (T::progressTimer));
        EXPECT_FALSE (state().isBankSyncedOnce());

        for (int slot = 0; slot < 16; ++slot)
            EXPECT_EQ (slotFileBytes (slot), BankDump::slotDump (good, slot));
    }
}

TEST_F (PanelLibrarianTest, ProgressCountsAgainstTheBankAndASilentInstrumentTimesOutWithAMessage)
{
    retrieveUntilRequested();
    // The firings are counted through the whole test: three here, one at half the bank, one at
    // double and five more make ten. The eleventh one, fired near the end, is the time-out.
    fire (T::progressTimer, 3);
    EXPECT_EQ (panel->getProgressWindow().getProgress(), 0.0) << "the first three firings only show texts";
    EXPECT_EQ (panel->getProgressWindow().getBarText(), "Loading");

    // The received byte count is set directly instead of sending a partial dump. Half the bank
    // size gives a progress of 0.5. Twice the size is capped at 1.0 rather than shown as 2.0.
    processor->getFlags().setSysexBytesReceived (BankDump::size / 2);
    fire (T::progressTimer);
    EXPECT_DOUBLE_EQ (panel->getProgressWindow().getProgress(), 0.5);
    processor->getFlags().setSysexBytesReceived (BankDump::size * 2);
    fire (T::progressTimer);
    EXPECT_DOUBLE_EQ (panel->getProgressWindow().getProgress(), 1.0);

    fire (T::progressTimer, 5);
    EXPECT_TRUE (panel->isTimerRunning (T::progressTimer)) << "ten firings are not yet a time-out";
    EXPECT_TRUE (dialogs->shown.isEmpty());

    fire (T::progressTimer);
    EXPECT_FALSE (panel->isTimerRunning (T::progressTimer));
    EXPECT_FALSE (progressShown());
    EXPECT_TRUE (dialogs->shown.joinIntoString ("\n").contains ("did not send its bank"));
}

TEST_F (PanelLibrarianTest, ARestoreSendsTheCheckedFileThenRetrievesAndGivesUpAfterThreeSilentRetries)
{
    auto bank = makeBank (7);
    // The panel has to count the instrument as connected before the restore is clicked. The queued
    // file then answers the chooser that the click opens.
    answerGlobals();
    dialogs->files.push_back (writeFile ("restore.syx", bank));
    click (panel->getButton (PanelLibrarian::PanelButton::restoreBank));

    ASSERT_TRUE (panel->getBankTransfer().isRestoring());
    EXPECT_TRUE (progressShown());
    EXPECT_EQ (dialogs->fileRequests.back().title, "Load Bank ");

    // The restore timer works by counting its firings. The first does nothing visible, the second
    // sends the file, the third to the twentieth leave the instrument time, and the twenty-first
    // starts a retrieve to read the bank back. Here that is 1 + 1 + 18 + 1 firings.
    fire (T::restoreTimer);
    EXPECT_TRUE (sentSysex (BankDump::size).empty());
    fire (T::restoreTimer);
    ASSERT_EQ (sentSysex (BankDump::size).size(), 1u) << "the second firing sends the file";
    const auto sent = sentSysex (BankDump::size).front();
    EXPECT_EQ (juce::MemoryBlock (sent.getRawData(), (size_t) sent.getRawDataSize()), bank);

    fire (T::restoreTimer, 18);
    EXPECT_FALSE (panel->isTimerRunning (T::retrieveTimer));
    fire (T::restoreTimer);
    EXPECT_TRUE (panel->isTimerRunning (T::retrieveTimer)) << "the twenty-first firing retrieves the bank";
    EXPECT_FALSE (panel->isTimerRunning (T::restoreTimer));

    // The instrument answers its global request each time but never sends the bank.
    for (int attempt = 0; attempt <= T::maxRestoreRetries; ++attempt)
    {
        SCOPED_TRACE (attempt);
        answerGlobals();
        fire (T::retrieveTimer);
        fire (T::progressTimer, 11);
        EXPECT_EQ (panel->isTimerRunning (T::retrieveTimer), attempt < T::maxRestoreRetries);
    }

    EXPECT_FALSE (panel->getBankTransfer().isRestoring()) << "a restore that never got its bank ends";
    EXPECT_EQ (countSent (requestAll), T::maxRestoreRetries + 1);
}

TEST_F (PanelLibrarianTest, BankFilesThatAreNotABankAreRefusedAndNothingIsSent)
{
    // Four files, each turned away for a reason of its own: a byte too few, a byte too many
    // although it ends in F7, a changed header byte, and a data byte of 0x90. Bytes inside a SysEx
    // message must stay below 0x80, so the last one could not be sent as a single message.
    auto shortFile = makeBank();
    shortFile.setSize (BankDump::size - 1);
    auto longFile = makeBank();
    longFile.append ("\xf7", 1);
    auto wrongHeader = makeBank();
    static_cast<juce::uint8*> (wrongHeader.getData())[3] = 0x04;
    auto highByte = makeBank();
    static_cast<juce::uint8*> (highByte.getData())[100] = 0x90;

    answerGlobals();
    int n = 0;

    for (auto* bad : { &shortFile, &longFile, &wrongHeader, &highByte })
    {
        SCOPED_TRACE (n);
        // The dialogs of the previous case are closed and forgotten, so the comparison below
        // proves that exactly one message was shown for this file.
        dialogs->closeAll();
        dialogs->shown.clear();
        dialogs->files.push_back (writeFile ("bad" + juce::String (n++) + ".syx", *bad));
        click (panel->getButton (PanelLibrarian::PanelButton::restoreBank));

        EXPECT_EQ (dialogs->shown, juce::StringArray ("Error : Quor Tembrel|This is not a valid Tembrel bank file."));
        EXPECT_FALSE (panel->isTimerRunning (T::restoreTimer));
        EXPECT_FALSE (panel->getBankTransfer().isRestoring());
    }

    // An accepted file would have gone out at the second firing. Thirty firings go past the whole
    // restore, including its twenty-first step, so a refused file that was still queued would show
    // up here. The shorter length is looked for too, as one of the files has it.
    fire (T::restoreTimer, 30);
    EXPECT_TRUE (sentSysex (BankDump::size).empty());
    EXPECT_TRUE (sentSysex (BankDump::size - 1).empty());
}

TEST_F (PanelLibrarianTest, SavingWithoutTheInstrumentAssemblesTheSlotFilesIntoTheChosenFile)
{
    // No global dump is fed in, so the panel has no instrument to ask and has to build the bank
    // from the sixteen slot files. Giving writeFile() no bytes creates the folder alone.
    auto bank = makeBank (11);
    fillBankFolder (bank);
    auto folder = writeFile ("saved/placeholder", {}).getParentDirectory();
    processor->getSettings().setValue ("CurrentWorkingDirectoryBank", folder.getFullPathName());
    auto target = folder.getChildFile ("My Bank.syx");
    target.deleteFile();
    // The recorded dialogs hand out the queued files in order, one for each chooser opened. With
    // nothing queued a chooser counts as cancelled.
    dialogs->files.push_back (target);

    click (panel->getButton (PanelLibrarian::PanelButton::saveBank));

    ASSERT_EQ (dialogs->fileRequests.size(), 1u);
    EXPECT_EQ (dialogs->fileRequests[0].title, "Save Bank as ");
    EXPECT_EQ (dialogs->fileRequests[0].start, folder.getChildFile ("Tembrel Bank"));

    juce::MemoryBlock written;
    ASSERT_TRUE (target.loadFileAsData (written));
    // The file must equal a fresh assembly of the folder and also pass the bank check. Comparing
    // the two alone would not notice an assembly that is wrong in both places.
    EXPECT_EQ (written, BankDump::assembleFromSlotFiles (bankFolder()));
    EXPECT_TRUE (BankDump::isValid (written));
    EXPECT_FALSE (state().isBankSynced()) << "the flag is put back";
    EXPECT_EQ (processor->getSettings().getValue ("CurrentWorkingDirectoryBank"), folder.getFullPathName());
}

TEST_F (PanelLibrarianTest, SavingWithTheInstrumentWritesTheReceivedDumpOnceTheSlotFilesAreWritten)
{
    // With the instrument connected, a save first asks for the bank and keeps the request pending
    // until the dump has arrived. The slot files in the folder are not its source.
    answerGlobals();
    auto target = writeFile ("connected/Tembrel Bank.syx", {});
    // The target's existence is the condition waited for below, so it must not be there
    // beforehand.
    target.deleteFile();
    dialogs->files.push_back (target);

    click (panel->getButton (PanelLibrarian::PanelButton::saveBank));
    EXPECT_TRUE (panel->getBankTransfer().isSaveRequested());
    EXPECT_EQ (panel->getProgressWindow().getBarText(), "Creating bank");
    EXPECT_TRUE (sentHexStartingWith (requestAll));

    auto bank = makeBank (5);
    receive (asMessage (bank));
    // The slot files first, then the save dialog from its own timer.
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return target.existsAsFile(); }));

    juce::MemoryBlock written;
    ASSERT_TRUE (target.loadFileAsData (written));
    // The received dump is saved byte for byte. The last slot's file is checked as well, because
    // the same dump also has to reach the hardware bank's folder.
    EXPECT_EQ (written, bank);
    EXPECT_FALSE (panel->getBankTransfer().isSaveRequested());
    EXPECT_EQ (slotFileBytes (15), BankDump::slotDump (bank, 15));
}

TEST_F (PanelLibrarianTest, SaveFailuresAreReported)
{
    // No bank to save.
    panel->exportBankPresetsSysex();
    EXPECT_TRUE (dialogs->shown.joinIntoString ("\n").contains ("Couldn't get hardware content."));
    EXPECT_TRUE (dialogs->fileRequests.empty());

    // A destination that cannot be replaced (a folder stands there, which even root cannot write over).
    fillBankFolder (makeBank());
    auto blocked = writeFile ("blocked/Bank.syx/inside", juce::MemoryBlock ("x", 1)).getParentDirectory();
    dialogs->files.push_back (blocked);
    click (panel->getButton (PanelLibrarian::PanelButton::saveBank));
    EXPECT_TRUE (dialogs->shown.joinIntoString ("\n").contains ("The bank could not be written."));
    EXPECT_TRUE (blocked.isDirectory());

    // A read-only destination: told, and asked again. Root writes anywhere, so only other users see it.
    if (geteuid() == 0)
        return;

    auto readOnly = writeFile ("readonly/placeholder", {}).getParentDirectory();
    ASSERT_TRUE (readOnly.setReadOnly (true));
    // The count is taken before the attempt because earlier parts of the test already opened
    // choosers. Two more are expected: the one answered with the read-only folder, and the one
    // opened again after the refusal, for which no file is queued.
    const auto requestsBefore = dialogs->fileRequests.size();
    dialogs->files.push_back (readOnly.getChildFile ("Bank.syx"));
    click (panel->getButton (PanelLibrarian::PanelButton::saveBank));
    // Write permission is given back before the checks, so that a failing expectation cannot leave
    // behind a folder that a later run is unable to change.
    readOnly.setReadOnly (false);

    EXPECT_TRUE (dialogs->shown.joinIntoString ("\n").contains ("The destination is read-only.\nPlease select another destination."));
    EXPECT_EQ (dialogs->fileRequests.size(), requestsBefore + 2) << "one refused choice, then the chooser again (cancelled)";
    EXPECT_FALSE (readOnly.getChildFile ("Bank.syx").exists());
}

TEST_F (PanelLibrarianTest, ABankFolderThatCannotBeWrittenIsReportedAndKeepsItsFiles)
{
    auto old = makeBank (9);
    fillBankFolder (old);
    // Slot 0 cannot be replaced: a folder stands in its place, which even root cannot write over.
    auto firstSlot = bankFolder().getChildFile (BankDump::slotFileName (0));
    firstSlot.deleteFile();
    // JUCE creates the missing parent along with the file, which turns the slot's name into a
    // folder. As it is not empty, it can be neither deleted as an empty folder nor replaced by a
    // file.
    firstSlot.getChildFile ("inside").create();

    retrieveUntilRequested();
    receive (asMessage (makeBank (1)));
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return dialogs->shown.size() > 0; }));

    EXPECT_TRUE (dialogs->shown[0].contains ("could not be written to disk"));
    EXPECT_FALSE (state().isBankSynced());
    EXPECT_FALSE (progressShown());
    EXPECT_TRUE (firstSlot.isDirectory());

    // The other fifteen slots could have been written, yet they keep the old bank. A failed write
    // must not leave a folder that mixes slots of two banks.
    for (int slot = 1; slot < 16; ++slot)
        EXPECT_EQ (slotFileBytes (slot), BankDump::slotDump (old, slot));
}

TEST_F (PanelLibrarianTest, CancelStopsTheTransferAndNothingOfItGoesOnLater)
{
    auto bank = makeBank (4);
    const auto bankFile = writeFile ("cancelled.syx", bank);
    answerGlobals();

    // Each case starts one kind of transfer and stops while its overlay is up. The cancel and the
    // checks after it are then the same for all three.
    struct Case { const char* name; std::function<void()> start; };
    const Case cases[] = {
        { "retrieve", [&] { retrieveUntilRequested(); fire (T::progressTimer, 2); } },
        // Cancelled before the second firing, which would send the file.
        { "restore", [&] { dialogs->files.push_back (bankFile); click (panel->getButton (PanelLibrarian::PanelButton::restoreBank)); fire (T::restoreTimer); } },
        { "save", [&] { click (panel->getButton (PanelLibrarian::PanelButton::saveBank)); } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The cancel message is looked for below, so the one sent by the previous case has to be
        // forgotten first.
        ports->clearSent();
        c.start();
        ASSERT_TRUE (progressShown());

        auto& window = panel->getProgressWindow();
        window.buttonClicked (&window.getCancelButton());

        EXPECT_FALSE (progressShown());
        // All four timers are checked in every case, since a transfer passes from one timer to
        // another and one left running would take it up again later. The counters must be back at
        // 0 too, or the next restore would start with some of its retries used up.
        for (auto id : { T::retrieveTimer, T::progressTimer, T::saveDialogTimer, T::restoreTimer })
            EXPECT_FALSE (panel->isTimerRunning (id)) << id;
        EXPECT_FALSE (panel->getBankTransfer().isRestoring());
        EXPECT_FALSE (panel->getBankTransfer().isSaveRequested());
        EXPECT_EQ (panel->getBankTransfer().getRestoreRetries(), 0);
        EXPECT_EQ (panel->getBankTransfer().getTickCount(), 0);
        EXPECT_TRUE (sentHexStartingWith ("F0040628F7")) << "the instrument is told too";
    }

    // The bank the instrument had already started sending is kept, but the cancelled save asks for no file.
    const auto requestsBefore = dialogs->fileRequests.size();
    // No transfer is running any more when this dump arrives, and it is still written to the slot
    // files. The extra 50 ms give a save dialog left over from the cancelled save the time to
    // open, which would raise the request count.
    receive (asMessage (bank));
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return state().isBankSyncedOnce(); }));
    testsupport::runMessageLoopFor (50);
    EXPECT_EQ (dialogs->fileRequests.size(), requestsBefore);
}

TEST_F (PanelLibrarianTest, EveryWayARestoresRetrieveEndsEndsTheRestore)
{
    const auto bankFile = writeFile ("restored.syx", makeBank (5));

    // The flag says whether the instrument answers the global request of the retrieve that follows
    // the restore. Without that answer the retrieve ends as disconnected, even though the
    // instrument had answered before the restore began.
    struct Case { const char* name; bool answered; std::function<void()> afterRetrieveStarts; };
    const Case cases[] = {
        { "no answer", false, [&] { fire (T::retrieveTimer); } },
        { "refused dump", true, [&] {
              fire (T::retrieveTimer);
              auto truncated = makeBank();
              truncated.setSize (BankDump::size - 1);
              receive (asMessage (truncated));
              testsupport::runMessageLoopFor (30);
          } },
        { "timed out", true, [&] {
              for (int attempt = 0; attempt <= T::maxRestoreRetries; ++attempt)
              {
                  answerGlobals();
                  fire (T::retrieveTimer);
                  fire (T::progressTimer, 11);
              }
          } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // This answer lets the restore start. It is repeated for each case because the first one
        // ends with the instrument counted as disconnected.
        answerGlobals();
        dialogs->files.push_back (bankFile);
        click (panel->getButton (PanelLibrarian::PanelButton::restoreBank));
        // Twenty-one firings take the restore through sending its file and up to the start of the
        // retrieve. From there the three cases part.
        fire (T::restoreTimer, 21);
        ASSERT_TRUE (panel->isTimerRunning (T::retrieveTimer));

        if (c.answered)
            answerGlobals();

        c.afterRetrieveStarts();
        EXPECT_FALSE (panel->getBankTransfer().isRestoring());
        EXPECT_EQ (panel->getBankTransfer().getRestoreRetries(), 0);
    }
}

TEST_F (PanelLibrarianTest, ARestoreWhoseRetrieveIsRefusedDuringABankWriteEnds)
{
    // With this switched on, the bank is written while the message loop keeps running, so a test
    // can act in the middle of a write.
    panel->setWritesBankBehindProgressWindow (true);
    answerGlobals();
    dialogs->files.push_back (writeFile ("restored.syx", makeBank (5)));
    click (panel->getButton (PanelLibrarian::PanelButton::restoreBank));
    // One firing short of the retrieve. The twenty-first is kept for the moment when a bank write
    // is in progress.
    fire (T::restoreTimer, 20);
    {
        // Holding the folder's lock keeps the writer waiting and so keeps isWritingBank() true for
        // as long as this block lasts. A JUCE critical section lets its own thread in again, so
        // this works because the writer runs on another thread.
        const juce::ScopedLock hold (HardwareBankWriter::folderLock());
        receive (asMessage (makeBank (2)));
        ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return panel->isWritingBank(); }));

        // The restore now wants its retrieve, which is refused during a write. The restore has to
        // end at this point, as no later event would finish it.
        fire (T::restoreTimer);
        EXPECT_FALSE (panel->isTimerRunning (T::retrieveTimer));
        EXPECT_FALSE (panel->getBankTransfer().isRestoring());
    }

    // The lock is free again, and the writer is given up to ten seconds to finish before the
    // fixture is taken down.
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return ! panel->isWritingBank(); }, 10000));
}

TEST_F (PanelLibrarianTest, TheSavedBankIsTheOneCheckedAsTheDialogOpened)
{
    // A file chooser that answers only when the test says so, as a real one does.
    struct HeldChooser final : QuorDialogs
    {
        std::function<void (const juce::File&)> answer;
        bool hasDisplay() override    { return true; }
        void openMessageBox (Kind, const juce::String&, const juce::String&, std::function<void()>) override {}
        void openFileChooser (const FileRequest&, std::function<void (const juce::File&)> chosen) override    { answer = std::move (chosen); }
    };

    fillBankFolder (makeBank (6));
    // The expected content is fixed before the click, from the files the save will find. Another
    // bank arrives while the chooser is open, and the file must hold bank 6 as checked at the
    // opening, not bank 8.
    const auto checked = BankDump::assembleFromSlotFiles (bankFolder());
    auto chooser = std::make_shared<HeldChooser>();
    processor->replaceDialogs (chooser);
    click (panel->getButton (PanelLibrarian::PanelButton::saveBank));
    ASSERT_NE (chooser->answer, nullptr);

    receive (asMessage (makeBank (8)));
    auto target = writeFile ("held/Bank.syx", {});
    target.deleteFile();
    chooser->answer (target);

    juce::MemoryBlock written;
    ASSERT_TRUE (target.loadFileAsData (written));
    EXPECT_EQ (written, checked);
    // The bank that came in is still written to its slots. The test waits for that, so the write
    // does not run on into the teardown.
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return state().isBankSyncedOnce(); }));
}

TEST_F (PanelLibrarianTest, SlotFilesThatCannotBeWrittenAreReported)
{
    fillBankFolder (makeBank (9));
    panel->getHardwareBank().reloadFolder();

    // Two different routes that write a single slot file, each expected to report the failure in
    // the same words. The first takes its preset from slot 0's file, which stays intact because
    // the blocked slots are 3 and 7.
    struct Case { const char* name; int slot; std::function<void (int)> write; };
    const Case cases[] = {
        { "slot sent by the instrument", 3, [&] (int slot) { panel->bankSlotArrived (slot, SysexReader (bankFolder().getChildFile (BankDump::slotFileName (0)))); } },
        { "slot renamed", 7, [&] (int slot) { panel->getHardwareBank().setPresetName (slot, "Renamed"); } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        dialogs->closeAll();
        dialogs->shown.clear();
        // A folder standing where the slot file goes, which even root cannot write over.
        auto slotFile = bankFolder().getChildFile (BankDump::slotFileName (c.slot));
        ASSERT_TRUE (slotFile.deleteFile() && slotFile.getChildFile ("inside").create());

        c.write (c.slot);

        // The text counts slots from one while the code counts from zero, so slot 3 is reported as
        // slot 4 and slot 7 as slot 8.
        EXPECT_EQ (dialogs->shown, juce::StringArray ({ juce::String (T::errorTitle) + "|The preset of slot " + juce::String (c.slot + 1)
                                                         + " could not be written to disk.\nPlease check that the hardware bank's folder can be written, then retrieve the bank again." }));
        EXPECT_TRUE (slotFile.isDirectory());
    }
}

TEST_F (PanelLibrarianTest, ARetrieveIsRefusedWhileTheBankIsBeingWritten)
{
    panel->setWritesBankBehindProgressWindow (true);
    auto bank = makeBank (2);
    {
        // Another writer holds the folder: the bank writer waits for it.
        const juce::ScopedLock hold (HardwareBankWriter::folderLock());
        receive (asMessage (bank));
        ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return panel->isWritingBank(); }));

        // What was sent before the click does not count: the refused retrieve must not even send
        // its global request.
        ports->clearSent();
        click (panel->getButton (PanelLibrarian::PanelButton::retrieve));
        EXPECT_FALSE (sentHexStartingWith (requestGlobals));
        EXPECT_FALSE (panel->isTimerRunning (T::retrieveTimer));
    }

    // Both conditions are needed: the writer has finished, and the bank it wrote was accepted. The
    // refused click must not have disturbed the write already under way, so slot 0 holds the new
    // bank.
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return ! panel->isWritingBank() && state().isBankSyncedOnce(); }, 10000));
    EXPECT_EQ (slotFileBytes (0), BankDump::slotDump (bank, 0));
}

//==============================================================================
TEST_F (PanelLibrarianTest, OnlyValidSlotFilesGoToTheirSlotAndOnlyThroughAnOpenOutput)
{
    auto bank = makeBank (4);
    fillBankFolder (bank);
    ports->clearSent();

    ASSERT_TRUE (panel->sendPresetToHardware (11));
    auto sent = sentSysex (SysexReader::dumpSize);
    ASSERT_EQ (sent.size(), 1u);
    // Slot 11 travels as 0B in the sixth byte. The header is 6 + 16 + 1 = 23 bytes long, and the
    // 396 bytes of the preset's record follow it. They are compared with the slot file from the
    // same offset, since the headers of the two need not match.
    EXPECT_TRUE (sentHex()[0].startsWith ("F0040605010B" + juce::String::repeatedString ("00", 16) + "01"));
    EXPECT_EQ (std::memcmp (sent[0].getRawData() + 23, BankDump::slotDump (bank, 11).begin() + 23, 396), 0);

    // Each of these slots is spoilt in another way: slot 2 holds two characters of text, slot 3
    // has a data byte above 0x7F, and slot 4 has no file. The numbers 16 and -1 lie just outside
    // the valid range of 0 to 15.
    auto shortFile = panel->getHardwareBank().getSlotFiles()[2];
    shortFile.replaceWithText ("F0");
    auto highByte = panel->getHardwareBank().getSlotFiles()[3];
    auto dump = BankDump::slotDump (bank, 3);
    static_cast<juce::uint8*> (dump.getData())[50] = 0xa0;
    highByte.replaceWithData (dump.getData(), dump.getSize());
    panel->getHardwareBank().getSlotFiles()[4].deleteFile();   // gone since the table was listed

    ports->clearSent();
    for (int slot : { 2, 3, 4, 16, -1 })
        EXPECT_FALSE (panel->sendPresetToHardware (slot)) << slot;

    processor->closeMidiPorts();
    // Slot 0 is still valid, so this refusal is due to the closed output. The empty list after it
    // also covers the five attempts above.
    EXPECT_FALSE (panel->sendPresetToHardware (0)) << "no output";
    EXPECT_TRUE (ports->allSent().empty());
}

TEST_F (PanelLibrarianTest, SendAllAndAutoSendClearAModifiedFlagOnlyWhenTheSlotWentOut)
{
    fillBankFolder (makeBank());
    panel->getHardwareBank().getSlotFiles()[5].replaceWithText ("not a preset");
    markEverySlotModified();

    // The toggle is set silently so that the button's handler does not act, and autoSync() is the
    // one call that starts the sending. The unreadable slot 5 is passed over and keeps its mark,
    // while the other fifteen lose theirs.
    panel->getButton (PanelLibrarian::PanelButton::autoSend).setToggleState (true, juce::dontSendNotification);
    panel->autoSync();
    ASSERT_TRUE (finishSendingSlots());
    EXPECT_TRUE (state().isSlotModified (5));
    EXPECT_EQ (countModifiedSlots(), 1);

    processor->closeMidiPorts();
    markEverySlotModified();
    click (panel->getButton (PanelLibrarian::PanelButton::sendAll));
    ASSERT_TRUE (finishSendingSlots());
    EXPECT_EQ (countModifiedSlots(), 16)
        << "nothing went out, so every slot stays modified";

    // The click stores the toggle's present state, so the state has to be set before the handler
    // runs.
    panel->getButton (PanelLibrarian::PanelButton::autoSend).setToggleState (true, juce::dontSendNotification);
    click (panel->getButton (PanelLibrarian::PanelButton::autoSend));
    EXPECT_EQ (processor->getSettings().getValue ("AutoSend"), "1");
}

TEST_F (PanelLibrarianTest, FilesOfTheUsersOwnInTheBankFolderMoveNoSlotAndStay)
{
    // Each a preset of its own, named to sort before, between and after the slot files.
    const juce::StringArray usersFiles { "0 mine.syx", "1-1 copy.syx", "1-10.syx", "2-1.SYX", "5-1.syx", "zz.syx" };
    const auto usersPreset = BankDump::slotDump (makeBank (60), 0);
    ASSERT_TRUE (bankFolder().createDirectory());
    for (auto& name : usersFiles)
        ASSERT_TRUE (bankFolder().getChildFile (name).replaceWithData (usersPreset.getData(), usersPreset.getSize()));

    const auto bank = makeBank();
    fillBankFolder (bank);

    // A start: the librarian opens on the folder as it is.
    processor->setLibrarian (nullptr);
    panel = std::make_unique<PanelLibrarian> (processor.get());
    panel->setWritesBankBehindProgressWindow (false);
    processor->setLibrarian (panel.get());

    auto& table = panel->getHardwareBank();
    ASSERT_EQ (table.getNumRows(), 16);
    // Slots are found by file name, not by position in a directory listing. The names count four
    // to a group: slot 9 is 2 * 4 + 1 and so "3-2.syx". A user's "1-10.syx" sorts among the slot
    // files, and by position it would push later slots out of place.
    for (int slot = 0; slot < 16; ++slot)
        EXPECT_EQ (table.getSlotFiles()[slot], bankFolder().getChildFile (BankDump::slotFileName (slot))) << slot;

    answerGlobals();
    EXPECT_FALSE (panel->isTimerRunning (T::syncWarningTimer)) << "the bank is whole: no warning";

    // Reads the slot number from the sixth byte of each dump and compares the 396 record bytes
    // behind the 23-byte header with that slot of the bank. A user's preset sent in a slot's place
    // would give false.
    const auto sentSlots = [&]
    {
        std::vector<std::pair<int, bool>> slots;   // the slot addressed, and whether its own file's record went there
        for (const auto& m : sentSysex (SysexReader::dumpSize))
            slots.emplace_back (m.getRawData()[5], std::memcmp (m.getRawData() + 23, BankDump::slotDump (bank, m.getRawData()[5]).begin() + 23, 396) == 0);
        return slots;
    };

    ports->clearSent();
    markEverySlotModified();
    click (panel->getButton (PanelLibrarian::PanelButton::sendAll));
    ASSERT_TRUE (finishSendingSlots());
    std::vector<std::pair<int, bool>> everySlotItsOwn;
    for (int slot = 0; slot < 16; ++slot)
        everySlotItsOwn.emplace_back (slot, true);
    EXPECT_EQ (sentSlots(), everySlotItsOwn);
    EXPECT_EQ (countModifiedSlots(), 0);

    ports->clearSent();
    // The last slot is the one that would drop out if the extra files shifted the numbering, so it
    // is sent on its own here.
    state().setSlotModified (15, true);
    panel->getButton (PanelLibrarian::PanelButton::autoSend).setToggleState (true, juce::dontSendNotification);
    panel->autoSync();
    ASSERT_TRUE (finishSendingSlots());
    EXPECT_EQ (sentSlots(), (std::vector<std::pair<int, bool>> { { 15, true } })) << "the last slot goes too";

    // A bank received and written replaces the slot files and nothing else.
    const auto received = makeBank (9);
    retrieveUntilRequested();
    receive (asMessage (received));
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return state().isBankSyncedOnce() && ! progressShown(); }));

    for (int slot = 0; slot < 16; ++slot)
        EXPECT_EQ (slotFileBytes (slot), BankDump::slotDump (received, slot)) << slot;
    for (auto& name : usersFiles)
    {
        juce::MemoryBlock kept;
        bankFolder().getChildFile (name).loadFileAsData (kept);
        EXPECT_EQ (kept, usersPreset) << name;
    }
    EXPECT_EQ (table.getNumRows(), 16);
}

//==============================================================================
namespace
{
    /** A bank folder of 16 valid slots, every one marked, and an output whose device takes no
        write until the test lets it through. */
    struct SlotSendingTest : PanelLibrarianTest
    {
        // The outputs are set to queue and the device to hold before the port is opened, so the
        // port is opened with both in force. The sent list is cleared last, so that it starts
        // empty for the test.
        SlotSendingTest()
        {
            ports->queuedOutputs = true;
            ports->holdWrites();
            processor->openMidiOut ("Quor Tembrel");
            fillBankFolder (makeBank());
            markEverySlotModified();
            ports->clearSent();
        }

        // A derived destructor runs before those of its bases, so writes still held are let
        // through before the base fixture takes down the processor and its ports.
        ~SlotSendingTest() override    { ports->releaseWrites(); }

        /** The slots of the dumps written to the device, in order. */
        std::vector<int> slotsWritten() const
        {
            // The sixth byte of a slot dump is its slot number. Messages of other lengths, such as
            // requests, are left out.
            std::vector<int> slots;
            for (const auto& m : sentSysex (SysexReader::dumpSize))
                slots.push_back (m.getRawData()[5]);
            return slots;
        }

        /** Lets the device take one write, the dump of `slot`, and waits for its mark to go. */
        bool letSlotLeave (int slot)
        {
            // One permit lets a single write through. Without an argument releaseWrites() opens
            // the device until holdWrites() is called again. The result is false if the mark does
            // not go before the wait runs out.
            ports->releaseWrites (1);
            return testsupport::runMessageLoopUntil ([&] { return ! state().isSlotModified (slot); });
        }

        // Reads the marks back from the settings, where they are XML attributes named by slot
        // number, and not from the live state. The array is empty if nothing has been stored yet.
        juce::StringArray storedMarks() const
        {
            juce::StringArray marks;
            if (auto stored = processor->getSettings().getXmlValue ("modifiedRows"))
                for (int slot = 0; slot < BankDump::numSlots; ++slot)
                    marks.add (stored->getStringAttribute (juce::String (slot)));
            return marks;
        }

        // The end is not included, so slotRange (0, 2) gives slots 0 and 1.
        static std::vector<int> slotRange (int first, int end)
        {
            std::vector<int> slots;
            for (int slot = first; slot < end; ++slot)
                slots.push_back (slot);
            return slots;
        }
    };

    /** For each mark cleared: the slot, and how many dumps had been written by then. */
    struct MarkClearings final : LibrarianStateListener
    {
        MarkClearings (SlotSendingTest& t) : test (t)    { test.state().addListener (this); }
        ~MarkClearings() override                         { test.state().removeListener (this); }

        // Called within the change itself, so the number of dumps written is the number at the
        // moment the mark goes. Marks being set are ignored.
        void slotModifiedChanged (int slot) override
        {
            if (! test.state().isSlotModified (slot))
                cleared.emplace_back (slot, (int) test.slotsWritten().size());
        }

        SlotSendingTest& test;
        std::vector<std::pair<int, int>> cleared;
    };
}

TEST_F (SlotSendingTest, SendLeavesTheMessageThreadFreeAndClearsEachMarkOnceItsOwnDumpHasLeft)
{
    MarkClearings clearings (*this);
    click (panel->getButton (PanelLibrarian::PanelButton::sendAll));

    // A call posted after the click can run only if the message thread gets back to its queue.
    // With the first dump still held by the device, this shows that the sending does not block the
    // thread while it waits.
    bool postedCallRan = false;
    juce::MessageManager::callAsync ([&] { postedCallRan = true; });
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return postedCallRan; }));
    EXPECT_TRUE (panel->isSendingSlots()) << "the message thread ran on while the first dump waits for the device";
    EXPECT_TRUE (slotsWritten().empty());
    EXPECT_EQ (countModifiedSlots(), 16);

    ports->releaseWrites();
    ASSERT_TRUE (finishSendingSlots());

    EXPECT_EQ (slotsWritten(), slotRange (0, 16)) << "each slot once, in order";
    std::vector<std::pair<int, int>> expected;
    // Slot 0's mark must go when one dump has been written and slot 15's when sixteen have, hence
    // the pairs (0, 1) to (15, 16). A mark cleared when its dump was merely queued would show a
    // smaller count, and one cleared late a larger one.
    for (int slot = 0; slot < BankDump::numSlots; ++slot)
        expected.emplace_back (slot, slot + 1);
    EXPECT_EQ (clearings.cleared, expected) << "a mark goes once its own dump has left, before the next slot is sent";
    EXPECT_EQ (storedMarks(), juce::StringArray::fromTokens ("0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0", false));
}

TEST_F (SlotSendingTest, ASlotNotOutInTimeStaysMarkedAndTheNextOneGoes)
{
    // The panel's timer is driven by hand here: the message loop does not run until the device takes writes.
    click (panel->getButton (PanelLibrarian::PanelButton::sendAll));
    // The number of firings is the time allowed for one slot divided by the polling interval, so
    // the sender gives up slot 0 and goes on. The dump of slot 0 stays in the queue and still
    // leaves first once the device opens, but its mark is no longer cleared.
    fire (T::slotSendTimer, BankSlotSender::slotSentTimeoutMs / BankSlotSender::pollMs);
    EXPECT_TRUE (panel->isSendingSlots());

    ports->releaseWrites();
    ASSERT_TRUE (finishSendingSlots());
    EXPECT_EQ (slotsWritten(), slotRange (0, 16)) << "slot 0 left late, behind it the others";
    EXPECT_TRUE (state().isSlotModified (0)) << "given up before it left";
    EXPECT_EQ (countModifiedSlots(), 1);
}

TEST_F (SlotSendingTest, OnceThePortIsGoneMidwayTheSlotsNotOutStayMarked)
{
    struct Case { const char* name; std::function<void()> takePortAway; };
    const Case cases[] = {
        { "device gone", [&] { ports->loseDevice(); } },
        { "output closed", [&] { processor->closeMidiPorts(); } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The previous case lost its port, so the device is held and a new output opened before
        // the next sending. The marks and the sent list start afresh as well.
        ports->holdWrites();
        processor->openMidiOut ("Quor Tembrel");
        markEverySlotModified();
        ports->clearSent();

        click (panel->getButton (PanelLibrarian::PanelButton::sendAll));
        ASSERT_TRUE (letSlotLeave (0));
        ASSERT_TRUE (letSlotLeave (1));
        // Slots 0 and 1 have left and slot 2 is waiting for the device. Its dump is lost with the
        // port, so 16 - 2 = 14 marks stay.
        c.takePortAway();
        ASSERT_TRUE (finishSendingSlots());

        EXPECT_EQ (slotsWritten(), slotRange (0, 2));
        EXPECT_EQ (countModifiedSlots(), 14);
        EXPECT_TRUE (state().isSlotModified (2) && state().isSlotModified (15));
    }
}

TEST_F (SlotSendingTest, RequestsDuringASendingJoinIt)
{
    // With a single mark, autoSync() starts a sending that contains slot 4 alone, and the held
    // device keeps it under way while the other requests arrive.
    state().clearModifiedSlots();
    state().setSlotModified (4, true);
    panel->getButton (PanelLibrarian::PanelButton::autoSend).setToggleState (true, juce::dontSendNotification);
    panel->autoSync();

    // SEND while slot 4 is on its way: all 16 go, slot 4 once more since its file may have changed meanwhile.
    click (panel->getButton (PanelLibrarian::PanelButton::sendAll));
    // A save over slot 9 with auto-send off: the button is as the user left it at once.
    panel->getButton (PanelLibrarian::PanelButton::autoSend).setToggleState (false, juce::dontSendNotification);
    // Slot 9 is already waiting its turn after SEND, so saving it adds no second dump. The sending
    // goes on although auto-send is now off.
    panel->bankSlotSaved (9);
    EXPECT_FALSE (panel->getButton (PanelLibrarian::PanelButton::autoSend).getToggleState());
    EXPECT_TRUE (panel->isSendingSlots());

    ports->releaseWrites();
    ASSERT_TRUE (finishSendingSlots());
    // Slot 4 comes first from the auto-send and again in its place among the sixteen, seventeen
    // dumps in all.
    auto expected = slotRange (0, 16);
    expected.insert (expected.begin(), 4);
    EXPECT_EQ (slotsWritten(), expected);
    EXPECT_EQ (countModifiedSlots(), 0);
}

TEST_F (SlotSendingTest, ClosingTheLibrarianMidwayKeepsTheMarksOfTheSlotsNotOut)
{
    click (panel->getButton (PanelLibrarian::PanelButton::sendAll));
    ASSERT_TRUE (letSlotLeave (0));

    // Slot 1's dump is already with the output when the panel goes, so it leaves once the writes
    // are released. Nobody is left to see it go, so its mark stays and slot 1 will be sent again
    // rather than be missed.
    processor->setLibrarian (nullptr);
    panel.reset();
    ports->releaseWrites();
    testsupport::runMessageLoopFor (100);

    EXPECT_EQ (slotsWritten(), slotRange (0, 2)) << "the dump on its way when the librarian closed still leaves";
    EXPECT_EQ (storedMarks(), juce::StringArray::fromTokens ("0 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1", false));

    panel = std::make_unique<PanelLibrarian> (processor.get());
    processor->setLibrarian (panel.get());
    // The new panel reads the marks from the settings: slots 1 to 15, including the one whose dump
    // did leave.
    EXPECT_EQ (countModifiedSlots(), 15) << "the next librarian finds them";
    EXPECT_FALSE (state().isSlotModified (0));
}

namespace
{
    /** A sending of bank slots with a retrieve asked for behind it, the instrument having answered. */
    struct HeldRetrieveTest : SlotSendingTest
    {
        void sendThenRetrieve()
        {
            // Slot 0 leaves and slot 1 is held by the device when the retrieve is clicked. The
            // twelve progress firings are one more than the time-out needs, so they show that its
            // count stands still while the bank request is held.
            click (panel->getButton (PanelLibrarian::PanelButton::sendAll));
            ASSERT_TRUE (letSlotLeave (0));
            click (panel->getButton (PanelLibrarian::PanelButton::retrieve));
            answerGlobals();
            fire (T::retrieveTimer);
            fire (T::progressTimer, 12);
            ASSERT_TRUE (panel->getBankTransfer().isBankRequestHeld()) << "no bank request while slots go out, and no time-out";
            ASSERT_TRUE (panel->isTimerRunning (T::progressTimer));
        }

        /** Polls the sending by hand until it ends: the transfer's timers fire only when the test says. */
        bool pollUntilSendingEnds()
        {
            for (int i = 0; i < 2000 && panel->isSendingSlots(); ++i)
            {
                fire (T::slotSendTimer);
                juce::Thread::sleep (5);
            }

            return ! panel->isSendingSlots();
        }
    };
}

TEST_F (SlotSendingTest, ASlotChangedWhileItsOwnDumpIsOnItsWayKeepsItsMarkUntilItsNewSoundHasLeft)
{
    const auto newSound = BankDump::slotDump (makeBank (40), 3);

    for (const bool autoSend : { false, true })
    {
        SCOPED_TRACE (autoSend ? "auto-send on" : "auto-send off");
        ports->holdWrites();
        fillBankFolder (makeBank());
        markEverySlotModified();
        ports->clearSent();
        panel->getButton (PanelLibrarian::PanelButton::autoSend).setToggleState (autoSend, juce::dontSendNotification);

        click (panel->getButton (PanelLibrarian::PanelButton::sendAll));
        // Slots 0 to 2 leave one at a time, so it is slot 3's dump that the device holds when the
        // file is changed.
        for (int slot = 0; slot < 3; ++slot)
            ASSERT_TRUE (letSlotLeave (slot));

        // Slot 3's old sound is on its way when the user renames it.
        ASSERT_TRUE (bankFolder().getChildFile (BankDump::slotFileName (3)).replaceWithData (newSound.getData(), newSound.getSize()));
        panel->bankSlotRenamed (3);
        ports->releaseWrites();
        ASSERT_TRUE (finishSendingSlots());

        auto expected = slotRange (0, 16);
        // With auto-send the order is 0, 1, 2, 3, 3, 4 and so on, so the repeated slot goes in at
        // index 4. Without it there is no repeat, and the mark stays to show that the instrument
        // has the old sound.
        if (autoSend)
            expected.insert (expected.begin() + 4, 3);
        EXPECT_EQ (slotsWritten(), expected) << "with auto-send the new sound goes right behind the old one";
        EXPECT_EQ (state().isSlotModified (3), ! autoSend);
        EXPECT_EQ (storedMarks()[3], autoSend ? "0" : "1");
        EXPECT_EQ (countModifiedSlots(), autoSend ? 0 : 1);

        const auto dumps = sentSysex (SysexReader::dumpSize);
        // The last dump of slot 3 is at index 4 with auto-send and at index 3 without. The headers
        // are skipped on both sides, since a dump addressed to a slot and a slot file may differ
        // there, and just the records are compared.
        const auto* lastOfSlot3 = dumps[autoSend ? 4 : 3].getRawData() + BankDump::headerSize;
        const auto* renamed = static_cast<const juce::uint8*> (newSound.getData()) + BankDump::headerSize;
        EXPECT_EQ (std::equal (lastOfSlot3, lastOfSlot3 + BankDump::recordSize, renamed), autoSend)
            << "the last dump of slot 3 carries the renamed sound exactly when it went again";
    }
}

TEST_F (HeldRetrieveTest, ARetrieveHeldBehindASendingStillRunsWhenTheSendingEndsByALostPortOrATimeOut)
{
    // Two ways for the sending to end without its dumps leaving. For the time-out, slots 1 to 15
    // have to be given up in turn, hence fifteen times the firings that one slot takes.
    struct Case { const char* name; std::function<void()> endSending; };
    const Case cases[] = {
        { "device gone", [&] { ports->loseDevice(); ASSERT_TRUE (pollUntilSendingEnds()); } },
        { "time-out",    [&] { fire (T::slotSendTimer, 15 * BankSlotSender::slotSentTimeoutMs / BankSlotSender::pollMs); } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ports->holdWrites();
        processor->openMidiOut ("Quor Tembrel");
        markEverySlotModified();
        dialogs->closeAll();
        dialogs->shown.clear();
        sendThenRetrieve();

        c.endSending();
        EXPECT_FALSE (panel->isSendingSlots());
        // The first tick after the sending sends the held bank request. Ten more pass without a
        // message and the next one times out, so the twelve firings made while the request was
        // held are not counted.
        fire (T::progressTimer);
        EXPECT_FALSE (panel->getBankTransfer().isBankRequestHeld()) << "the bank is asked for at the next tick";
        fire (T::progressTimer, 10);
        EXPECT_TRUE (dialogs->shown.isEmpty()) << "the time-out counts from the request";
        fire (T::progressTimer);
        EXPECT_TRUE (dialogs->shown.joinIntoString ("\n").contains ("did not send its bank"));
        EXPECT_EQ (countModifiedSlots(), 15) << "the slots that never left stay marked";
    }
}

TEST_F (HeldRetrieveTest, ClosingTheLibrarianWithARetrieveHeldBehindASendingKeepsTheMarksAndAsksForNoBank)
{
    sendThenRetrieve();

    processor->setLibrarian (nullptr);
    panel.reset();
    // Releasing the writes lets slot 1's dump out. The held retrieve ended with the panel, so no
    // bank request follows it.
    ports->releaseWrites();
    testsupport::runMessageLoopFor (200);

    EXPECT_FALSE (sentHexStartingWith (requestAll));
    EXPECT_EQ (slotsWritten(), slotRange (0, 2)) << "the dump on its way when the librarian closed still leaves";
    EXPECT_EQ (storedMarks(), juce::StringArray::fromTokens ("0 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1", false));
}

TEST_F (PanelLibrarianTest, EditBufferAndGlobalSettingMessagesAreExact)
{
    auto file = bankFolder().getSiblingFile ("edit.syx");
    auto dump = BankDump::slotDump (makeBank (6), 0);
    file.replaceWithData (dump.getData(), dump.getSize());
    ports->clearSent();

    panel->sendToPanelSound (file);
    ASSERT_EQ (sentSysex (SysexReader::dumpSize).size(), 1u);
    // The header for the edit buffer is 5 + 9 + 1 + 7 + 1 = 23 bytes, as long as that of a slot
    // dump, but it carries no slot number.
    EXPECT_TRUE (sentHex()[0].startsWith ("F004060405" + juce::String::repeatedString ("00", 9) + "60" + juce::String::repeatedString ("00", 7) + "01"));

    ports->clearSent();
    file.replaceWithText ("short");
    panel->sendToPanelSound (file);
    // Neither a file too short to be a preset nor a reader that has loaded nothing may produce a
    // message.
    panel->sendToPanelSound (SysexReader());
    EXPECT_TRUE (ports->allSent().empty());

    // After the fixed F0040623 come the first argument, the flag as 00 or 01, the second argument
    // and the last one. The flag thus goes before the second argument: (0x12, 0x7f, true, 0x0c)
    // becomes 12 01 7F 0C.
    panel->sendGlobalSysexToHardware (5, 2, false, 0);
    panel->sendGlobalSysexToHardware (0x12, 0x7f, true, 0x0c);
    EXPECT_EQ (sentHex(), (std::vector<juce::String> { "F004062305000200F7", "F004062312017F0CF7" }));
}

TEST_F (PanelLibrarianTest, AGlobalDumpWarnsAboutAnIncompleteBankOnceAfterThreeSeconds)
{
    // The bank folder has no slot files yet, so the bank is incomplete. The timer's firing notes
    // the sync as started, and the second dump then finds it noted and starts no new warning.
    answerGlobals (525);
    EXPECT_TRUE (panel->isTimerRunning (T::syncWarningTimer));
    fire (T::syncWarningTimer);
    EXPECT_TRUE (panel->getBankTransfer().hasSyncStarted());
    EXPECT_FALSE (panel->isTimerRunning (T::syncWarningTimer));

    answerGlobals (525);
    EXPECT_FALSE (panel->isTimerRunning (T::syncWarningTimer)) << "once only";
}

TEST_F (PanelLibrarianTest, AGlobalDumpWithAFullBankOrOfTheOlderSizeStartsNoWarning)
{
    // This dump comes while the folder is still empty, so it is its length that prevents the
    // warning. After the folder is filled the length is right, and then it is the complete bank
    // that prevents it.
    answerGlobals (522);
    EXPECT_FALSE (panel->isTimerRunning (T::syncWarningTimer));

    fillBankFolder (makeBank());
    answerGlobals (525);
    EXPECT_FALSE (panel->isTimerRunning (T::syncWarningTimer));
}

TEST_F (PanelLibrarianTest, TheShareButtonNeedsASelection)
{
    click (panel->getButton (PanelLibrarian::PanelButton::share));
    EXPECT_EQ (dialogs->shown, juce::StringArray ("Error : Quor Tembrel|Please select some presets first !"));
    EXPECT_FALSE (panel->getPanelShare().isVisible());
}

//==============================================================================
TEST_F (PanelLibrarianTest, TheProcessorHandsBankSlotPresetsAndProgramChangesToTheLibrarian)
{
    auto bank = makeBank (8);
    fillBankFolder (bank);
    // The sound is taken from another bank, so that it differs from slot 6's file. The header
    // bytes are then changed to those of a dump for that slot.
    auto slotDump = BankDump::slotDump (makeBank (20), 6);
    auto* b = static_cast<juce::uint8*> (slotDump.getData());
    b[3] = 0x05; b[4] = 0x05; b[5] = 0x06;   // the instrument's dump of bank slot 6

    ports->deliver (asMessage (slotDump));
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return state().getActiveBankRow() == 6; }));
    EXPECT_TRUE (panel->getBankTransfer().isHardwareConnected());
    // Slot 6 is 1 * 4 + 2, the third of the second group, hence "2-3.syx". The comparison below
    // shows that this file now holds the sound received and not the one it was filled with.
    EXPECT_EQ (state().getLoadedPresetFile(), bankFolder().getChildFile ("2-3.syx"));
    SysexReader arrived;
    arrived.fillPresetFromMemory (slotDump);
    EXPECT_EQ (SysexReader (state().getLoadedPresetFile()).getWords(), arrived.getWords());

    // JUCE counts programs from zero, so program 9 is row 9. The panel answers with a request for
    // that slot, which has 09 in its sixth byte.
    ports->deliver (juce::MidiMessage::programChange (1, 9));
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return state().getActiveBankRow() == 9; }));
    EXPECT_TRUE (sentHexStartingWith ("F004060601090000"));
}

TEST_F (PanelLibrarianTest, AProgramChangeUnderLogicLoadsTheSlotThroughTheBankTable)
{
    // Set before the program change arrives, as the way it is handled depends on the host. Here
    // the preset is loaded from slot 9's file.
    host->logic = true;
    fillBankFolder (makeBank (4));
    panel->getHardwareBank().reloadFolder();
    const auto slotFile = bankFolder().getChildFile ("3-2.syx");
    ports->clearSent();

    ports->deliver (juce::MidiMessage::programChange (1, 9));
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return state().getLoadedPresetFile() == slotFile; }));
    EXPECT_EQ (processor->getCurrentPreset().getPresetName(), SysexReader (slotFile).getPresetName());
    EXPECT_EQ (state().getActiveBankRow(), 9);
    EXPECT_FALSE (sentHexStartingWith ("F0040606")) << "Logic reloads by itself: nothing is asked of the instrument";
}

TEST_F (PanelLibrarianTest, LoadingAPresetFileMakesItTheLibrariansLoadedFile)
{
    fillBankFolder (makeBank (2));
    const auto file = bankFolder().getChildFile ("1-2.syx");
    processor->loadPreset (file, false);
    EXPECT_EQ (state().getLoadedPresetFile(), file);

    // A file that is no preset loads nothing and leaves the mark where it was.
    processor->loadPreset (writeFile ("short.syx", juce::MemoryBlock (10, true)), false);
    EXPECT_EQ (state().getLoadedPresetFile(), file);
}

TEST_F (PanelLibrarianTest, AProgramChangeToAnUnchangedSlotAsksForItAQuarterSecondLater)
{
    fillBankFolder (makeBank());
    panel->getHardwareBank().reloadFolder();
    auto& bank = panel->getHardwareBank();

    // For a slot changed on this side, asking the instrument would bring back the older sound over
    // the newer file. The request is therefore not scheduled at all.
    state().setSlotModified (3, true);
    bank.sendProgramChange (3);
    EXPECT_FALSE (panel->isTimerRunning (T::syncUiTimer)) << "a changed slot's file is newer than the instrument's";

    ports->clearSent();
    bank.sendProgramChange (6);
    EXPECT_TRUE (panel->isTimerRunning (T::syncUiTimer));
    EXPECT_EQ (panel->getTimerInterval (T::syncUiTimer), 250);
    EXPECT_FALSE (sentHexStartingWith ("F004060601060000")) << "not at once";
    // The timer is left to fire by itself here, and has to stop after this one request.
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return sentHexStartingWith ("F004060601060000"); }));
    EXPECT_FALSE (panel->isTimerRunning (T::syncUiTimer));
}

TEST_F (PanelLibrarianTest, EveryEndOfABankTransferShowsTheSlotFilesOnDiskAgain)
{
    enum class End { timeOut, refusedDump, bankWritten };

    for (auto end : { End::timeOut, End::refusedDump, End::bankWritten })
    {
        SCOPED_TRACE ((int) end);
        fillBankFolder (makeBank (1));
        panel->getHardwareBank().reloadFolder();
        retrieveUntilRequested();
        // The rows must be gone at this point, or finding sixteen of them later would not prove
        // that the table was read again.
        ASSERT_EQ (panel->getHardwareBank().getNumRows(), 0) << "the table is emptied while the bank comes in";

        if (end == End::timeOut)
        {
            fire (T::progressTimer, 11);
            dialogs->closeAll();
        }
        else if (end == End::refusedDump)
        {
            auto truncated = makeBank();
            truncated.setSize (BankDump::size - 1);
            static_cast<juce::uint8*> (truncated.getData())[BankDump::size - 2] = 0xf7;
            receive (asMessage (truncated));
        }
        else
        {
            receive (asMessage (makeBank (5)));
        }

        // One condition serves all three endings, as each has to close the overlay and list the
        // slots. The name is compared with the file on disk, which holds the old bank after a
        // failure and the new one after a write.
        ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return panel->getHardwareBank().getNumRows() == 16 && ! progressShown(); }));
        EXPECT_EQ (panel->getHardwareBank().getPresetName (0), SysexReader (bankFolder().getChildFile ("1-1.syx")).getPresetName());
        EXPECT_EQ (panel->getHardwareBank().getSlotFiles().size(), 16);
    }
}

TEST_F (PanelLibrarianTest, TheShareButtonHandsTheSelectedLibraryPresetsToTheSharePanel)
{
    const auto folder = processor->getFolders().getLibraryFolder().getChildFile ("Mine");
    juce::Array<juce::File> files;

    for (auto name : { "Alpha", "Beta", "Gamma" })
    {
        SysexReader record;
        record.setPresetName (name);
        files.add (folder.getChildFile (juce::String (name) + ".syx"));
        ASSERT_TRUE (folder.createDirectory() && record.writePresetToFile (files.getLast()));
    }

    auto& library = panel->getPresetsDisplay();
    library.loadData (folder);
    ASSERT_EQ (library.getNumRows(), 3);
    juce::SparseSet<int> rows;
    // JUCE ranges leave out their end, so these select rows 0 and 2. The gap between them shows
    // that the selection itself is handed over, Alpha and Gamma without Beta.
    rows.addRange ({ 0, 1 });
    rows.addRange ({ 2, 3 });
    library.getTable().setSelectedRows (rows);

    click (panel->getButton (PanelLibrarian::PanelButton::share));
    EXPECT_TRUE (panel->getPanelShare().isVisible());
    EXPECT_EQ (panel->getPanelShare().getFilesToShare(), juce::Array<juce::File> ({ files[0], files[2] }));
    EXPECT_TRUE (dialogs->shown.isEmpty());
}

TEST_F (PanelLibrarianTest, TheLoadedLibraryPresetIsScrolledIntoView)
{
    const auto folder = processor->getFolders().getLibraryFolder().getChildFile ("Many");
    ASSERT_TRUE (folder.createDirectory());

    for (int i = 0; i < 60; ++i)
    {
        SysexReader record;
        // Padding to two digits makes the order by name the same as the order by number, so P50 is
        // in row 50.
        record.setPresetName ("P" + juce::String (i).paddedLeft ('0', 2));
        ASSERT_TRUE (record.writePresetToFile (folder.getChildFile (record.getPresetName() + ".syx")));
    }

    panel->resized();
    auto& library = panel->getPresetsDisplay();
    library.loadData (folder);
    auto& viewport = *library.getTable().getViewport();
    // A row counts as shown when it lies in the view completely: its top not above the view's top
    // and its bottom not below the view's bottom.
    const auto rowShown = [&] (int row)
    {
        const auto area = viewport.getViewArea();
        const auto height = library.getTable().getRowHeight();
        return area.getY() <= row * height && (row + 1) * height <= area.getBottom();
    };
    ASSERT_FALSE (rowShown (50));

    processor->loadPreset (folder.getChildFile ("P50.syx"), false);
    panel->setRowActive (-1, 50);
    fire (T::activeRowTimer);
    EXPECT_TRUE (rowShown (50));

    // A loaded file that the table does not list brings the first row back.
    state().setLoadedPresetFile (folder.getSiblingFile ("gone.syx"));
    // The row passed is 3, yet the table goes to row 0, because the loaded file is not in the
    // list.
    panel->setRowActive (-1, 3);
    fire (T::activeRowTimer);
    EXPECT_TRUE (rowShown (0));
}

TEST_F (PanelLibrarianTest, TheMidiThreadNeverWaitsForTheMessageThreadAndOutlivesThePanel)
{
    std::atomic<bool> stop { false };
    const auto bank = asMessage (makeBank());
    const auto globals = instrumentSysex (0x07, 525);

    // Plays the part of the driver's MIDI thread and delivers messages without a pause. The
    // messages are built beforehand and shared, and the atomic flag ends the loop.
    std::thread midi ([&]
    {
        while (! stop.load())
        {
            ports->deliver (globals);
            ports->deliver (bank);
        }
    });

    // Replacing the librarian while messages pour in, without the message loop running.
    for (int i = 0; i < 20; ++i)
    {
        // The processor gets the new panel while the old one still exists, and the move then
        // destroys the old one. That leaves no moment in which the MIDI thread could be given a
        // destroyed panel.
        auto next = std::make_unique<PanelLibrarian> (processor.get());
        next->setWritesBankBehindProgressWindow (false);
        processor->setLibrarian (next.get());
        panel = std::move (next);
    }

    // The message loop has not run all along: a MIDI thread waiting for it would never get here.
    juce::Thread::sleep (50);
    stop = true;
    // The thread uses local variables of this test by reference, so it has to end before they do.
    midi.join();
    EXPECT_TRUE (panel->getBankTransfer().isHardwareConnected());
}

//==============================================================================
namespace
{
    /** The librarian as the editor builds it, on a processor with fake ports. */
    struct LibrarianInEditorTest : EditorFixture
    {
        // Needs an open editor that has this control: the result of the cast is used without a
        // check.
        juce::Button& libraryButton() const    { return *dynamic_cast<juce::Button*> (editor->getControl ("librarianButton")); }
    };
}

TEST_F (LibrarianInEditorTest, TheLibraryButtonOpensTheLibrarianAndClosingItSwitchesTheButtonOff)
{
    auto& e = openEditor();
    auto& panel = e.getLibrarianPanel();
    EXPECT_FALSE (panel.isVisible());
    EXPECT_EQ (processor->getLibrarianHandle(), &panel);
    EXPECT_EQ (panel.getProgressWindow().getParentComponent(), &e) << "the editor places the overlay over itself";
    EXPECT_EQ (e.getProgressWindow(), &panel.getProgressWindow());

    libraryButton().setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (panel.isVisible());
    EXPECT_EQ (panel.getParentComponent(), &e);
    EXPECT_TRUE (processor->isViewExpanded());

    // The tables and the folder browser are where the editor's clicks find them, above its controls.
    e.setVisible (true);
    for (juce::Component* child : { (juce::Component*) &panel.getHardwareBank(), (juce::Component*) &panel.getPresetsDisplay(),
                                    (juce::Component*) &panel.getPresetsBrowser() })
    {
        const auto centre = e.getLocalPoint (child, child->getLocalBounds().getCentre());
        auto* reached = e.getComponentAt (centre);
        // The point may lie on something inside the table or browser, so a descendant counts as
        // well. An editor control lying above the panel would be neither.
        EXPECT_TRUE (reached == child || child->isParentOf (reached)) << child->getName() << " at " << centre.toString();
        EXPECT_TRUE (e.getLocalBounds().contains (e.getLocalArea (child, child->getLocalBounds())));
    }

    EXPECT_EQ (processor->getSettings().getValue ("currentPanel"), "Librarian");
    EXPECT_EQ (panel.getProgressWindow().getBounds(), e.getLocalBounds());

    panel.fadeOutAndHide();
    EXPECT_FALSE (panel.isVisible());
    EXPECT_FALSE (libraryButton().getToggleState());
    EXPECT_EQ (processor->getSettings().getValue ("currentPanel"), "Editor");
}

TEST_F (LibrarianInEditorTest, AReopenedEditorShowsTheLibrarianAgainAndTheLibrarianGoesWithTheEditor)
{
    // Set before the editor is built, since it reads the last panel shown while it is opening.
    processor->getSettings().setValue ("currentPanel", "Librarian");
    auto& e = openEditor();
    EXPECT_TRUE (e.getLibrarianPanel().isVisible());
    EXPECT_TRUE (libraryButton().getToggleState());

    editor.reset();
    // The panel belongs to the editor, so the processor must have dropped its pointer by now. The
    // messages delivered next would otherwise reach a destroyed panel.
    EXPECT_EQ (processor->getLibrarianHandle(), nullptr);
    // Messages that arrive after the editor closed reach no librarian.
    ports->deliver (LibrarianFixture::asMessage (LibrarianFixture::makeBank()));
    ports->deliver (LibrarianFixture::instrumentSysex (0x07, 525));
    testsupport::runMessageLoopFor (50);
}

TEST_F (LibrarianInEditorTest, ClosingTheEditorStopsAFolderWalkThatWouldNotEnd)
{
    const auto samples = processor->getFolders().getLibraryFolder().getChildFile ("Samples");
    const auto endless = folderfixtures::makeEndlessTree (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Samples"));
    // Puts a link called Samples into the library that leads to the endless tree. The second
    // argument keeps JUCE from replacing something already there.
    ASSERT_TRUE (endless.createSymbolicLink (samples, false));

    // The librarian stays hidden: the editor's building starts the walk all the same.
    auto& e = openEditor();
    auto& browser = e.getLibrarianPanel().getPresetsBrowser();
    const auto shows = [&] (const juce::File& folder)
    {
        for (int row = 0; row < browser.getTree().getNumRowsInTree(); ++row)
            if (browser.getTree().getItemOnRow (row)->getUniqueName() == folder.getFullPathName())
                return true;

        return false;
    };

    // Once a folder two levels down is listed, the walk is known to be inside the endless tree and
    // not still ahead of it. Closing the editor must then stop it, as waiting for its end would
    // hang the test.
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return shows (samples.getChildFile ("a/a")); }, 20000));
    EXPECT_TRUE (browser.isStillLoading());

    editor.reset();
    EXPECT_EQ (processor->getLibrarianHandle(), nullptr);
}

TEST_F (LibrarianInEditorTest, AnOlderEditorClosingAfterANewerOneOpenedTakesItsLibrarianAlong)
{
    auto& older = openEditor();
    ASSERT_EQ (processor->getLibrarianHandle(), &older.getLibrarianPanel());

    // The newer editor opens while the instance is inactive: it hands over no librarian of its own.
    processor->getFlags().setInstanceActive (false);
    auto newer = std::make_unique<PluginAudioProcessorEditor> (processor.get());
    editor.reset();

    EXPECT_EQ (processor->getLibrarianHandle(), nullptr);
    ports->deliver (LibrarianFixture::instrumentSysex (0x07, 525));
    testsupport::runMessageLoopFor (50);
    newer.reset();
}

TEST_F (LibrarianInEditorTest, TheSyncCommandShowsTheEditorsSyncWarningAndTheEditorReadsTheLibrariansFlags)
{
    auto& e = openEditor();
    auto& panel = e.getLibrarianPanel();
    panel.postCommandMessage (PanelLibrarian::warnAboutSyncCommand);
    // The command is posted, so the overlay does not appear until the message loop has run.
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return e.getOverlay() != nullptr; }));
    EXPECT_EQ (e.getOverlay()->getKind(), WarningWindow::needSync);

    // The selector's work done, over a folder that exists.
    processor->getSettings().setValue ("PresetSelectorFolder", panel.getBankFolder().getFullPathName());
    // Clears any request left from opening the editor, so that the pending one seen below can come
    // only from presetListChanged().
    e.updateCategoryAndPresetSelectors();
    ASSERT_FALSE (e.getCommands().isPresetListPending());
    panel.getState().presetListChanged();
    EXPECT_TRUE (e.getCommands().isPresetListPending()) << "the librarian's request reaches the editor";

    // The sync warning's "OK" starts a retrieve in the librarian.
    ports->clearSent();
    e.handleCommandMessage (WarningWindow::retrieveAllCommand);
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return panel.isTimerRunning (PanelLibrarian::retrieveTimer); }));
    EXPECT_TRUE (panel.getBankTransfer().hasSyncStarted());
}

TEST_F (LibrarianInEditorTest, TheOpenedLibrarianShowsItsBankLibraryFoldersCategoriesAndSharePanel)
{
    // A bank of named factory sounds, one slot loaded in the editor and one changed.
    const auto factory = processor->getFolders().getLibraryFolder().getChildFile ("Factory Presets");
    auto sounds = factory.findChildFiles (juce::File::findFiles, false, "*.syx");
    sounds.sort();
    ASSERT_GE (sounds.size(), 16);
    auto& e = openEditor();
    auto& panel = e.getLibrarianPanel();

    // The files are copied after the panel was built, so its table has to be reloaded before the
    // pictures are taken.
    for (int slot = 0; slot < 16; ++slot)
        ASSERT_TRUE (sounds[slot].copyFileTo (panel.getBankFolder().getChildFile (BankDump::slotFileName (slot))));

    panel.getState().setSlotModified (5, true);
    panel.getState().setLoadedPresetFile (panel.getBankFolder().getChildFile (BankDump::slotFileName (2)));
    panel.slotDumpArrived();   // the instrument answered
    e.setVisible (true);
    libraryButton().setToggleState (true, juce::sendNotificationSync);
    panel.getHardwareBank().reloadFolder();

    auto& tree = panel.getPresetsBrowser().getTree();
    // The folder can be selected in the tree only once the browser has found it, so the walk is
    // awaited first. The preset table is then filled in its turn and awaited the same way.
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return ! panel.getPresetsBrowser().isStillLoading(); }, 10000));
    testsupport::runMessageLoopFor (700);
    tree.setSelectedFile (factory);
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return panel.getPresetsDisplay().getNumRows() >= 16; }, 10000));
    panel.getPresetsDisplay().getTable().selectRow (1);
    testsupport::runMessageLoopFor (300);

    // The steps build on one another. The share step first clicks the categories away, because the
    // share button is disabled while they are shown.
    struct Shot { const char* name; std::function<void()> show; };
    const Shot shots[] = {
        { "librarian-open",       [] {} },
        { "librarian-categories", [&] { panel.getButton (PanelLibrarian::PanelButton::categories).triggerClick(); } },
        { "librarian-share",      [&] { panel.getButton (PanelLibrarian::PanelButton::categories).triggerClick(); panel.getButton (PanelLibrarian::PanelButton::share).triggerClick(); } },
    };

    for (const auto& shot : shots)
    {
        shot.show();
        // triggerClick() posts its click, so the loop has to run before the picture shows the
        // result.
        testsupport::runMessageLoopFor (300);
        auto image = guitest::writeScreenshot (e, screenshotFile (shot.name));
        EXPECT_EQ (image.getHeight(), e.getHeight()) << shot.name;
        // An empty or single-coloured picture would have the right height too. More than fifty
        // colours show that something was really painted.
        EXPECT_GT (guitest::distinctColours (image), 50) << shot.name;
    }
}
