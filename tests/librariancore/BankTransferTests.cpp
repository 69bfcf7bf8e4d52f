/*
 * Drives a BankTransfer through whole retrieves, saves and restores with no real timer, MIDI port
 * or dialog. The fixture hands it fakes that only record, so each test plays the instrument, the
 * clock and the owner by calling globalDumpArrived, timerFired and bankFolderWritten itself.
 * Commands go into the transfer, and their effects are read back from three shared records: the
 * running timers, the messages sent and the notices told. Order matters throughout: an answer must
 * arrive before the retrieve timer fires, and a received bank stays "being written" until the test
 * reports the result. Many tests run a table of cases on one transfer, which also shows that it
 * can be used again after each ending.
 */
#include <gtest/gtest.h>

#include "BankDump.h"
#include "BankTransfer.h"
#include "FakeDialogs.h"

#include <functional>
#include <map>
#include <optional>

namespace
{
    using Transfer = BankTransferListener::Transfer;

    /** Timers that fire only when the test says so, and only while they run. */
    struct FakeClock final : BankTransferClock
    {
        // Comparing the whole map checks two things at once: that the expected timer has the right
        // period and that no other timer is running.
        std::map<int, int> running;   // id -> period in ms

        void startTransferTimer (int id, int periodMs) override    { running[id] = periodMs; }
        // Erasing an id that is absent does nothing, so stopping a timer that was never started is
        // harmless here.
        void stopTransferTimer (int id) override                   { running.erase (id); }
        bool isRunning (int id) const                              { return running.count (id) > 0; }
    };

    /** Records what would go to the instrument. */
    struct RecordingSender final : BankTransferSender
    {
        juce::StringArray sent;                      // "notes off", "global request", "bank request"
        std::vector<juce::MemoryBlock> banks;
        bool outputOpen = true, instanceActive = true, sendingSlots = false;
        // The count the transfer reads to show progress. requestBank sets it back to 0, so bytes
        // set by a test for one request do not carry over into the next.
        juce::int64 bytesReceived = 0;

        void sendAllNotesOff() override                         { sent.add ("notes off"); }
        void requestGlobalSettings() override                   { sent.add ("global request"); }
        void requestBank() override                             { sent.add ("bank request"); bytesReceived = 0; }
        void sendBank (const juce::MemoryBlock& bank) override  { sent.add ("bank"); banks.push_back (bank); }
        // Needs both flags, so a test can close the output while the instance stays active, or
        // make the instance inactive and lose sending with it.
        bool canSend() const override                           { return outputOpen && instanceActive; }
        bool isInstanceActive() const override                  { return instanceActive; }
        bool isSendingSlots() const override                    { return sendingSlots; }
        juce::int64 getSysexBytesReceived() const override      { return bytesReceived; }
    };

    /** Records what the owner is told; writes of the bank folder are answered when the test says. */
    struct RecordingListener final : BankTransferListener
    {
        juce::StringArray told;
        std::vector<juce::MemoryBlock> banksToWrite;
        // A number set by the test, independent of what lies in bankFolder. A folder that is
        // complete on disk can therefore be reported as holding 15 files.
        int slotFiles = 0;
        juce::File bankFolder;

        // On an empty list the index is -1, for which StringArray returns an empty string, so a
        // comparison fails instead of crashing.
        juce::String last() const                          { return told[told.size() - 1]; }

        void connectionReset() override                    { told.add ("connection reset"); }
        void retrieveStarted() override                    { told.add ("retrieve started"); }
        void bankRequested() override                      { told.add ("bank requested"); }
        void saveRequested() override                      { told.add ("save requested"); }
        void instrumentUnreachable() override              { told.add ("unreachable"); }
        void invalidGlobalDumpReported (int size) override { told.add ("invalid global " + juce::String (size)); }
        void transferWaiting (Transfer t) override
        {
            told.add (t == Transfer::retrieve ? "waiting retrieve" : t == Transfer::save ? "waiting save" : "waiting restore");
        }
        void transferProgressed (double fraction) override { told.add ("progress " + juce::String (fraction, 2)); }
        void transferEnded() override                      { told.add ("ended"); }
        void bankNeverArrived() override                   { told.add ("never arrived"); }
        void restorePreparing() override                   { told.add ("restore preparing"); }
        void restoreStarted() override                     { told.add ("restore started"); }
        void bankDumpRefused (int size) override           { told.add ("refused " + juce::String (size)); }
        // Only keeps a copy. The write stays open until the test calls transfer.bankFolderWritten,
        // which lets it act while a write is in progress.
        void writeBankFolder (const juce::MemoryBlock& bank) override    { told.add ("write folder"); banksToWrite.push_back (bank); }
        void bankFolderWritten() override                  { told.add ("folder written"); }
        void bankFolderNotWritten() override               { told.add ("folder not written"); }
        void bankOutOfSync() override                      { told.add ("out of sync"); }
        int countSlotFiles() const override                { return slotFiles; }
        juce::File getBankFolder() const override          { return bankFolder; }
    };

    // Creates the parent folder but not the file itself. Callers that want only a folder pass a
    // dummy last name and take getParentDirectory() of the result.
    juce::File homeFile (const juce::String& path)
    {
        auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (path);
        file.getParentDirectory().createDirectory();
        return file;
    }

    /** A complete bank whose every record byte differs from its neighbours'. */
    juce::MemoryBlock makeBank (int seed = 0)
    {
        // The block starts zeroed, then gets a header, a body and the SysEx end byte 0xf7 in its
        // last place, so the body loop stops one byte short of the end.
        juce::MemoryBlock bank (BankDump::size, true);
        auto* b = static_cast<juce::uint8*> (bank.getData());
        const juce::uint8 header[] = { 0xf0, 0x04, 0x06, 0x01, 0x06, 0x00 };
        std::copy (std::begin (header), std::end (header), b);

        // The modulo keeps each body byte below 0x80, as SysEx data must be. With seed 3, index
        // 100 gives 503 % 128 = 119 and index 101 gives 124. Steps of 5 make a shifted copy
        // visible, and two seeds below 128 that differ give different bytes at each body position,
        // so banks cannot be mistaken for one another.
        for (int i = BankDump::headerSize; i < BankDump::size - 1; ++i)
            b[i] = (juce::uint8) ((seed + i * 5) % 128);

        b[BankDump::size - 1] = 0xf7;
        return bank;
    }

    // Takes the block by value, so the caller's bank stays intact and calls can be nested. An
    // index past the end grows the block with zeros first: index BankDump::size on a full bank
    // makes it exactly one byte longer.
    juce::MemoryBlock withByte (juce::MemoryBlock bytes, size_t index, juce::uint8 value)
    {
        if (index >= bytes.getSize())
            bytes.setSize (index + 1, true);

        static_cast<juce::uint8*> (bytes.getData())[index] = value;
        return bytes;
    }

    // Shrinking cuts from the end, so a bank made one byte shorter also loses its 0xf7. Growing
    // fills with zeros.
    juce::MemoryBlock resized (juce::MemoryBlock bytes, size_t size)
    {
        bytes.setSize (size, true);
        return bytes;
    }

    // Members are initialised in the order they are declared, so the transfer has to stay last,
    // after everything passed to it; likewise files and state must follow settings.
    struct BankTransferTest : testing::Test
    {
        FakeClock clock;
        RecordingSender sender;
        RecordingListener listener;
        std::shared_ptr<FakeDialogs> dialogs = std::make_shared<FakeDialogs>();
        // The same object as dialogs, seen through the interface type that the file chooser takes.
        // Tests queue answers and read requests through dialogs.
        std::shared_ptr<QuorDialogs> ownersDialogs = dialogs;
        juce::PropertiesFile settings { homeFile ("settings/test.prefs"), juce::PropertiesFile::Options() };
        juce::File fallbackFolder = homeFile ("User/placeholder").getParentDirectory();
        BankFileChooser files { ownersDialogs, settings, fallbackFolder };
        LibrarianState state { settings };
        BankTransfer transfer { { clock, sender, listener, files, state } };

        // Checks before each firing that the timer still runs, so firing 11 times also proves that
        // the first ten did not stop it. A failed ASSERT leaves only this helper, not the calling
        // test.
        void fire (int timerId, int times = 1)
        {
            for (int i = 0; i < times; ++i)
            {
                ASSERT_TRUE (clock.isRunning (timerId)) << "timer " << timerId << ", firing " << i;
                transfer.timerFired (timerId);
            }
        }

        // Stands in for the owner's handling of a dump: bankDumpArrived judges it, and its result
        // decides between writing and refusing. Calling writeReceivedBank after a rejected dump
        // would break that order.
        void receiveBank (const juce::MemoryBlock& bank)
        {
            if (transfer.bankDumpArrived (bank.getData(), (int) bank.getSize()))
                transfer.writeReceivedBank();
            else
                transfer.refuseBankDump();
        }

        /** A retrieve until the bank is asked for, the instrument having answered. */
        void retrieveUntilRequested()
        {
            transfer.retrieve();
            ASSERT_TRUE (transfer.globalDumpArrived (525));
            // This firing is where the answer is evaluated. Without the preceding
            // globalDumpArrived it would end the retrieve as unreachable, and the progress timer
            // would never start.
            fire (BankTransfer::retrieveTimer);
            ASSERT_TRUE (clock.isRunning (BankTransfer::progressTimer));
        }

        /** The instrument answers, and a restore of `bank` runs until its retrieve starts. */
        void restoreUntilRetrieve (const juce::MemoryBlock& bank)
        {
            transfer.globalDumpArrived (525);
            const auto file = homeFile ("banks/restored.syx");
            ASSERT_TRUE (file.replaceWithData (bank.getData(), bank.getSize()));
            dialogs->files.push_back (file);
            transfer.restore();
            // The second firing sends the file and the twenty-first starts the retrieve that reads
            // the bank back. At 250 ms each that is 5.25 seconds after the restore began.
            fire (BankTransfer::restoreTimer, 21);
            ASSERT_TRUE (clock.isRunning (BankTransfer::retrieveTimer));
        }

        // Joins the notices added since the list had `first` entries. Tests take told.size() just
        // before a step, so notices from the setup or from earlier cases stay out of the
        // comparison.
        juce::String toldSince (int first) const
        {
            return juce::StringArray (listener.told.begin() + first, listener.told.size() - first).joinIntoString (", ");
        }
    };
}

//==============================================================================
TEST_F (BankTransferTest, ARetrieveAsksTheInstrumentThenTheBankAndHandsTheDumpToTheBankFolder)
{
    transfer.retrieve();
    EXPECT_EQ (sender.sent, juce::StringArray ({ "notes off", "global request" }));
    EXPECT_EQ (listener.told, juce::StringArray ({ "connection reset", "retrieve started" }));
    // Only the one-second wait for an answer runs at this point; the bank itself has not been
    // asked for yet.
    EXPECT_EQ (clock.running, (std::map<int, int> { { BankTransfer::retrieveTimer, 1000 } }));
    EXPECT_TRUE (transfer.hasSyncStarted());
    EXPECT_FALSE (transfer.isHardwareConnected());

    EXPECT_TRUE (transfer.globalDumpArrived (525));
    fire (BankTransfer::retrieveTimer);
    EXPECT_EQ (sender.sent[2], "bank request");
    EXPECT_EQ (clock.running, (std::map<int, int> { { BankTransfer::progressTimer, 1000 } }));

    const auto bank = makeBank (3);
    receiveBank (bank);
    ASSERT_EQ (listener.banksToWrite.size(), 1u);
    EXPECT_EQ (listener.banksToWrite[0], bank);
    // The flag covers the time between handing the dump to the owner and hearing the result. The
    // bank counts as synced only after a successful report.
    EXPECT_TRUE (transfer.isWritingBank());

    transfer.bankFolderWritten (true);
    EXPECT_FALSE (transfer.isWritingBank());
    EXPECT_TRUE (state.isBankSyncedOnce());
    EXPECT_TRUE (clock.running.empty()) << "no save dialog for a plain retrieve";
    EXPECT_EQ (listener.told.joinIntoString (", "), "connection reset, retrieve started, bank requested, write folder, folder written");
    // A complete retrieve asks for the global settings twice: once to find out whether the
    // instrument is there, and again after the bank request.
    EXPECT_EQ (sender.sent.joinIntoString (", "), "notes off, global request, bank request, global request");
}

TEST_F (BankTransferTest, TheAnswerToARetrieveDecidesWhetherTheBankIsAskedFor)
{
    struct Case { const char* name; std::optional<int> globalSize; const char* told; bool bankAsked; };
    // Silence and a bad answer are different things. A global dump of 522 or 300 bytes is reported
    // as invalid, yet it proves that an instrument is present, so the bank is still requested;
    // only no answer at all stops the retrieve.
    const Case cases[] = {
        { "no answer",           std::nullopt, "unreachable", false },
        { "answer of 525 bytes", 525,          "bank requested", true },
        { "answer of 522 bytes", 522,          "bank requested, invalid global 522", true },
        { "answer of 300 bytes", 300,          "bank requested, invalid global 300", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The previous case may have left the progress timer running, so it is stopped before the
        // next retrieve starts.
        transfer.cancel();
        sender.sent.clear();
        transfer.retrieve();
        // Taken after retrieve(), so "connection reset" and "retrieve started" are not part of
        // what each case expects.
        const auto first = listener.told.size();

        if (c.globalSize)
        {
            EXPECT_EQ (transfer.globalDumpArrived (*c.globalSize), *c.globalSize == 525);
        }

        fire (BankTransfer::retrieveTimer);
        EXPECT_EQ (toldSince (first), c.told);
        EXPECT_EQ (sender.sent.contains ("bank request"), c.bankAsked);
        EXPECT_EQ (clock.isRunning (BankTransfer::progressTimer), c.bankAsked);
        EXPECT_FALSE (clock.isRunning (BankTransfer::retrieveTimer));
    }
}

TEST_F (BankTransferTest, ASilentInstrumentShowsProgressThenTimesOutOnTheEleventhSecond)
{
    struct Case { const char* name; std::function<void()> start; const char* waiting; };
    const Case cases[] = {
        { "retrieve", [&] { retrieveUntilRequested(); },                                   "waiting retrieve" },
        { "save",     [&] { transfer.globalDumpArrived (525); transfer.save(); },          "waiting save" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.start();
        const auto first = listener.told.size();

        fire (BankTransfer::progressTimer, 3);
        EXPECT_EQ (toldSince (first), juce::StringArray ({ c.waiting, c.waiting, c.waiting }).joinIntoString (", "))
            << "the first three firings only show what is awaited";

        // Progress is the bytes received divided by the bank size. Half a bank gives 0.50, and
        // three times the size is held at 1.00 rather than shown as 3.00.
        sender.bytesReceived = BankDump::size / 2;
        fire (BankTransfer::progressTimer);
        EXPECT_EQ (listener.last(), "progress 0.50");
        sender.bytesReceived = BankDump::size * 3;
        // Three waiting firings, one at half and these six make ten. The eleventh, 11 seconds
        // after the request, gives up even though bytes were counted, because no bank dump was
        // delivered.
        fire (BankTransfer::progressTimer, 6);
        EXPECT_EQ (listener.last(), "progress 1.00");
        EXPECT_TRUE (clock.isRunning (BankTransfer::progressTimer)) << "ten firings are not yet a time-out";

        fire (BankTransfer::progressTimer);
        EXPECT_TRUE (listener.told.joinIntoString (", ").endsWith ("progress 1.00, ended, never arrived"));
        EXPECT_TRUE (clock.running.empty());
        EXPECT_FALSE (transfer.isSaveRequested());
        EXPECT_EQ (transfer.getTickCount(), 0);
    }
}

TEST_F (BankTransferTest, ARestoreSendsTheFileThenRetrievesAndRetriesASilentInstrumentThreeTimes)
{
    const auto bank = makeBank (7);
    transfer.globalDumpArrived (525);
    const auto file = homeFile ("banks/restore.syx");
    ASSERT_TRUE (file.replaceWithData (bank.getData(), bank.getSize()));
    dialogs->files.push_back (file);

    transfer.restore();
    ASSERT_EQ (dialogs->fileRequests.size(), 1u);
    EXPECT_EQ (dialogs->fileRequests[0].title, "Load Bank ");
    EXPECT_EQ (dialogs->fileRequests[0].start, fallbackFolder);
    EXPECT_EQ (listener.told, juce::StringArray ({ "restore preparing", "restore started" }));
    EXPECT_EQ (clock.running, (std::map<int, int> { { BankTransfer::restoreTimer, 250 } }));
    EXPECT_TRUE (transfer.isRestoring());
    // The chosen file's folder is remembered, and later bank dialogs open there instead of in the
    // fallback folder.
    EXPECT_EQ (settings.getValue ("CurrentWorkingDirectoryBank"), file.getParentDirectory().getFullPathName());

    fire (BankTransfer::restoreTimer);
    EXPECT_TRUE (sender.banks.empty());
    fire (BankTransfer::restoreTimer);
    ASSERT_EQ (sender.banks.size(), 1u) << "the second firing sends the file";
    EXPECT_EQ (sender.banks[0], bank);

    // Running totals: 2 + 9 = 11 firings with nothing new shown, then 9 more make 20 with the
    // waiting notice, and the next one is the twenty-first.
    fire (BankTransfer::restoreTimer, 9);
    EXPECT_EQ (listener.last(), "restore started") << "eleven firings show nothing new";
    fire (BankTransfer::restoreTimer, 9);
    EXPECT_EQ (listener.last(), "waiting restore");
    EXPECT_FALSE (clock.isRunning (BankTransfer::retrieveTimer));
    fire (BankTransfer::restoreTimer);
    EXPECT_TRUE (clock.isRunning (BankTransfer::retrieveTimer)) << "the twenty-first firing retrieves the bank";
    EXPECT_FALSE (clock.isRunning (BankTransfer::restoreTimer));

    // The instrument answers every global request but never sends the bank.
    for (int attempt = 0; attempt <= BankTransfer::maxRestoreRetries; ++attempt)
    {
        SCOPED_TRACE (attempt);
        transfer.globalDumpArrived (525);
        fire (BankTransfer::retrieveTimer);
        fire (BankTransfer::progressTimer, 11);
        EXPECT_EQ (clock.isRunning (BankTransfer::retrieveTimer), attempt < BankTransfer::maxRestoreRetries);
    }

    EXPECT_FALSE (transfer.isRestoring());
    EXPECT_EQ (transfer.getRestoreRetries(), 0);
    EXPECT_EQ (listener.last(), "never arrived");
    // One bank request for each attempt. The file itself is not sent again by this count; only the
    // reading back is repeated.
    EXPECT_EQ (std::count (sender.sent.begin(), sender.sent.end(), "bank request"), BankTransfer::maxRestoreRetries + 1);
}

TEST_F (BankTransferTest, EveryWayARestoresRetrieveEndsEndsTheRestore)
{
    struct Case { const char* name; std::function<void()> afterRetrieveStarts; };
    const Case cases[] = {
        { "no answer",    [&] { transfer.instrumentLost(); fire (BankTransfer::retrieveTimer); } },
        { "refused dump", [&] { fire (BankTransfer::retrieveTimer); receiveBank (resized (makeBank(), BankDump::size - 1)); } },
        { "bank written", [&] { fire (BankTransfer::retrieveTimer); receiveBank (makeBank (2)); transfer.bankFolderWritten (true); } },
        { "folder not written", [&] { fire (BankTransfer::retrieveTimer); receiveBank (makeBank (2)); transfer.bankFolderWritten (false); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        restoreUntilRetrieve (makeBank (5));
        transfer.globalDumpArrived (525);
        c.afterRetrieveStarts();
        EXPECT_FALSE (transfer.isRestoring());
        EXPECT_EQ (transfer.getRestoreRetries(), 0);
        EXPECT_FALSE (clock.isRunning (BankTransfer::progressTimer));
    }
}

TEST_F (BankTransferTest, BankDumpsThatAreNotACompleteBankAreRefusedAndNeverWritten)
{
    const auto good = makeBank();
    struct Case { const char* name; juce::MemoryBlock dump; };
    // Each dump breaks as little as possible, so one check cannot hide another. The short one gets
    // its end byte put back, leaving only its length wrong. The long one has its original 0xf7
    // replaced by 0x10, so its only end byte is the one past the normal size.
    const Case cases[] = {
        { "one byte short",  withByte (resized (good, BankDump::size - 1), BankDump::size - 2, 0xf7) },
        { "no end byte",     withByte (good, BankDump::size - 1, 0x10) },
        { "one byte long",   withByte (withByte (good, BankDump::size - 1, 0x10), BankDump::size, 0xf7) },
        { "a byte of 0x80",  withByte (good, 500, 0x80) },
        { "not a bank dump", withByte (good, 3, 0x04) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        retrieveUntilRequested();
        const auto first = listener.told.size();
        receiveBank (c.dump);

        // A refusal ends the retrieve but not the connection. The length of the bad dump is kept
        // so it can be read afterwards.
        EXPECT_TRUE (transfer.isHardwareConnected()) << "the instrument answered, however badly";
        EXPECT_EQ (transfer.getInvalidSysexLength(), (int) c.dump.getSize());
        EXPECT_EQ (toldSince (first), "refused " + juce::String ((int) c.dump.getSize()));
        EXPECT_TRUE (listener.banksToWrite.empty());
        EXPECT_TRUE (clock.running.empty());
        EXPECT_FALSE (state.isBankSyncedOnce());
    }
}

TEST_F (BankTransferTest, SavingWithTheInstrumentWritesTheReceivedDumpToTheChosenFileAfterTheBankFolder)
{
    const auto folder = homeFile ("saved/placeholder").getParentDirectory();
    settings.setValue ("CurrentWorkingDirectoryBank", folder.getFullPathName());
    const auto target = folder.getChildFile ("Chosen");
    dialogs->files.push_back (target);
    transfer.globalDumpArrived (525);

    transfer.save();
    EXPECT_TRUE (transfer.isSaveRequested());
    EXPECT_EQ (listener.told, juce::StringArray ("save requested"));
    // Unlike a retrieve, a save goes straight to the bank request, with neither "notes off" nor a
    // global request before it.
    EXPECT_EQ (sender.sent, juce::StringArray ("bank request"));

    const auto bank = makeBank (5);
    receiveBank (bank);
    EXPECT_TRUE (dialogs->fileRequests.empty()) << "the bank folder first";
    transfer.bankFolderWritten (true);
    // The dialog is opened by a timer of 1 ms and not inside bankFolderWritten, so that call
    // returns to the owner before any dialog appears. The save request stays pending until this
    // timer fires.
    EXPECT_EQ (clock.running, (std::map<int, int> { { BankTransfer::saveDialogTimer, 1 } }));

    fire (BankTransfer::saveDialogTimer);
    EXPECT_TRUE (clock.running.empty());
    EXPECT_FALSE (transfer.isSaveRequested());
    ASSERT_EQ (dialogs->fileRequests.size(), 1u);
    EXPECT_EQ (dialogs->fileRequests[0].title, "Save Bank as ");
    EXPECT_EQ (dialogs->fileRequests[0].start, folder.getChildFile ("Tembrel Bank"));

    juce::MemoryBlock written;
    // The queued name "Chosen" has no extension, so the file has to appear as "Chosen.syx".
    ASSERT_TRUE (target.withFileExtension ("syx").loadFileAsData (written));
    EXPECT_EQ (written, bank);
}

TEST_F (BankTransferTest, ASavedBankWhoseNameBeginsWithATildeLandsInTheChosenFolder)
{
    const auto folder = homeFile ("saved/placeholder").getParentDirectory();
    settings.setValue ("CurrentWorkingDirectoryBank", folder.getFullPathName());
    // The path is joined as text on purpose. Outside Windows, JUCE treats a name beginning with
    // "~" as an absolute path, so getChildFile ("~Bank") would leave the chosen folder and look
    // for a home directory.
    dialogs->files.push_back (juce::File (folder.getFullPathName() + "/~Bank"));
    transfer.globalDumpArrived (525);
    transfer.save();

    const auto bank = makeBank (6);
    receiveBank (bank);
    transfer.bankFolderWritten (true);
    fire (BankTransfer::saveDialogTimer);

    juce::MemoryBlock written;
    ASSERT_TRUE (juce::File (folder.getFullPathName() + "/~Bank.syx").loadFileAsData (written));
    EXPECT_EQ (written, bank);
}

TEST_F (BankTransferTest, SavingWithoutTheInstrumentAssemblesACompleteBankFolder)
{
    listener.bankFolder = homeFile ("Hardware bank/placeholder").getParentDirectory();
    const auto bank = makeBank (11);

    // The slot files are all written, for both cases below. Only the number that the listener
    // reports changes, so it alone decides whether the save goes ahead.
    for (int slot = 0; slot < BankDump::numSlots; ++slot)
    {
        const auto dump = BankDump::slotDump (bank, slot);
        ASSERT_TRUE (listener.bankFolder.getChildFile (BankDump::slotFileName (slot)).replaceWithData (dump.getData(), dump.getSize()));
    }

    const auto target = homeFile ("offline/Bank.syx");
    dialogs->files.push_back (target);
    struct Case { int slotFiles; bool saved; };

    // The same queued dialog answer serves both cases: with 15 files no dialog opens and the
    // answer stays in the queue, then with 16 it is used. No global dump has arrived, which is
    // what selects this way of saving.
    for (auto c : { Case { 15, false }, Case { 16, true } })
    {
        SCOPED_TRACE (c.slotFiles);
        listener.slotFiles = c.slotFiles;
        transfer.save();

        EXPECT_EQ (dialogs->fileRequests.size(), c.saved ? 1u : 0u) << "an incomplete folder is not even offered";
        EXPECT_EQ (target.existsAsFile(), c.saved);
        EXPECT_TRUE (sender.sent.isEmpty());
        EXPECT_TRUE (clock.running.empty());
    }

    juce::MemoryBlock written;
    ASSERT_TRUE (target.loadFileAsData (written));
    // Compared with a fresh assembly of the folder rather than with the bank the slots were cut
    // from.
    EXPECT_EQ (written, BankDump::assembleFromSlotFiles (listener.bankFolder));
    EXPECT_EQ (settings.getValue ("CurrentWorkingDirectoryBank"), target.getParentDirectory().getFullPathName());
}

TEST_F (BankTransferTest, BankFilesThatAreNotABankAndAClosedOutputSendNothing)
{
    transfer.globalDumpArrived (525);
    const auto good = makeBank();
    // In turn: one byte too short, one too long with a second 0xf7 at the end, a changed header
    // byte, and a data byte of 0x90, which is above the 0x7f that SysEx data allows. All are
    // refused when the file is read, before any timer starts.
    const juce::MemoryBlock bad[] = { resized (good, BankDump::size - 1), withByte (good, BankDump::size, 0xf7),
                                      withByte (good, 3, 0x04), withByte (good, 100, 0x90) };
    int n = 0;

    for (const auto& contents : bad)
    {
        SCOPED_TRACE (n);
        dialogs->closeAll();
        // Emptied for each file, so the exact comparison below proves that this one caused one
        // message of its own.
        dialogs->shown.clear();
        const auto file = homeFile ("bad/" + juce::String (n++) + ".syx");
        ASSERT_TRUE (file.replaceWithData (contents.getData(), contents.getSize()));
        dialogs->files.push_back (file);
        transfer.restore();

        EXPECT_EQ (dialogs->shown, juce::StringArray ("Error : Quor Tembrel|This is not a valid Tembrel bank file."));
        EXPECT_TRUE (clock.running.empty());
        EXPECT_FALSE (transfer.isRestoring());
    }

    // A good file whose output closed before it went out.
    const auto file = homeFile ("good/bank.syx");
    ASSERT_TRUE (file.replaceWithData (good.getData(), good.getSize()));
    dialogs->files.push_back (file);
    transfer.restore();
    // The file was already accepted and the restore is running. The output is tested again when
    // the second firing is about to send, and the restore then ends as unreachable instead of
    // moving on to its retrieve.
    sender.outputOpen = false;
    fire (BankTransfer::restoreTimer, 2);

    EXPECT_EQ (listener.last(), "unreachable");
    EXPECT_TRUE (clock.running.empty());
    EXPECT_FALSE (transfer.isRestoring());
    EXPECT_TRUE (sender.banks.empty());
}

TEST_F (BankTransferTest, ADumpArrivingWhileTheFolderIsWrittenWaitsAndARetrieveIsRefused)
{
    // Neither dump was asked for, yet both are taken. The first goes to the owner at once and the
    // second is held until bankFolderWritten reports on the first.
    receiveBank (makeBank (1));
    receiveBank (makeBank (2));
    ASSERT_EQ (listener.banksToWrite.size(), 1u) << "one write at a time";

    transfer.retrieve();
    EXPECT_TRUE (sender.sent.isEmpty()) << "a retrieve would race the write";
    EXPECT_TRUE (clock.running.empty());

    transfer.bankFolderWritten (true);
    ASSERT_EQ (listener.banksToWrite.size(), 2u) << "the waiting dump is written next";
    EXPECT_EQ (listener.banksToWrite[1], makeBank (2));
    // Nothing waits any more, so this report starts no further write and the same dump is not
    // written twice.
    transfer.bankFolderWritten (true);
    EXPECT_EQ (listener.banksToWrite.size(), 2u);
}

TEST_F (BankTransferTest, WhileBankSlotsAreOnTheirWayTheBankIsNeitherAskedForNorSentUntilTheLastHasLeft)
{
    const auto bank = makeBank (9);
    const auto file = homeFile ("banks/held.syx");
    ASSERT_TRUE (file.replaceWithData (bank.getData(), bank.getSize()));

    struct Case { const char* name; std::function<void()> start; int timer; const char* held; };
    const Case cases[] = {
        { "retrieve", [&] { transfer.retrieve(); transfer.globalDumpArrived (525); fire (BankTransfer::retrieveTimer); },
                      BankTransfer::progressTimer, "bank request" },
        { "save",     [&] { transfer.save(); },                                        BankTransfer::progressTimer, "bank request" },
        { "restore",  [&] { dialogs->files.push_back (file); transfer.restore(); },    BankTransfer::restoreTimer,  "bank" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Answers again for each case, since a save without a connected instrument would use the
        // folder and never hold a bank request.
        transfer.globalDumpArrived (525);
        sender.sent.clear();
        // Set before the start, because a save would otherwise send its bank request within the
        // call.
        sender.sendingSlots = true;
        c.start();
        const auto first = listener.told.size();
        // Well past both limits: a bank request times out at the eleventh firing and a restore
        // moves on at the twenty-first. Surviving 40 firings shows that neither count advances
        // while slots are being sent.
        fire (c.timer, 40);
        EXPECT_FALSE (sender.sent.contains (c.held)) << "nothing of the bank goes while slots do";
        EXPECT_TRUE (clock.isRunning (c.timer)) << "the transfer waits: it neither times out nor ends";
        EXPECT_FALSE (toldSince (first).contains ("never arrived") || toldSince (first).contains ("ended"));

        sender.sendingSlots = false;
        fire (c.timer);
        EXPECT_TRUE (sender.sent.contains (c.held)) << "the next firing after the last slot left";

        // Only a bank request has a time-out to check. If held firings counted, the 40 above would
        // have used it up and the request would fail at once; instead it still gets its full
        // eleven.
        if (c.timer == BankTransfer::progressTimer)
        {
            fire (c.timer, 10);
            EXPECT_TRUE (clock.isRunning (c.timer)) << "the time-out counts from the request";
            fire (c.timer);
            EXPECT_EQ (listener.last(), "never arrived");
        }

        transfer.cancel();
    }

    // A cancel while the bank waits: nothing goes once the slots have left.
    sender.sent.clear();
    sender.sendingSlots = true;
    transfer.save();
    // The held state is what distinguishes this wait from a request already sent. The cancel must
    // clear it along with the timer, or the request would go out later for a transfer nobody
    // wants.
    EXPECT_TRUE (transfer.isBankRequestHeld());
    transfer.cancel();
    sender.sendingSlots = false;
    EXPECT_FALSE (transfer.isBankRequestHeld());
    EXPECT_TRUE (clock.running.empty());
    EXPECT_TRUE (sender.sent.isEmpty());
}

TEST_F (BankTransferTest, CancelStopsEveryTransferAndTheBankThatStillComesOpensNoDialog)
{
    const auto file = homeFile ("banks/cancelled.syx");
    const auto bank = makeBank (4);
    ASSERT_TRUE (file.replaceWithData (bank.getData(), bank.getSize()));
    transfer.globalDumpArrived (525);

    struct Case { const char* name; std::function<void()> start; };
    const Case cases[] = {
        { "retrieve", [&] { retrieveUntilRequested(); fire (BankTransfer::progressTimer, 2); } },
        { "restore",  [&] { dialogs->files.push_back (file); transfer.restore(); fire (BankTransfer::restoreTimer); } },
        { "save",     [&] { transfer.save(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.start();
        ASSERT_FALSE (clock.running.empty());

        transfer.cancel();
        EXPECT_TRUE (clock.running.empty());
        EXPECT_FALSE (transfer.isRestoring());
        EXPECT_FALSE (transfer.isSaveRequested());
        EXPECT_EQ (transfer.getTickCount(), 0);
        EXPECT_EQ (listener.last(), "ended");
    }

    EXPECT_TRUE (sender.banks.empty()) << "the restore was cancelled before its file went out";
    // The instrument cannot be told to stop, so the dump of the cancelled save may still arrive.
    // It is written to the bank folder as usual, but because the save request is gone, no save
    // dialog timer starts afterwards.
    receiveBank (bank);
    transfer.bankFolderWritten (true);
    EXPECT_TRUE (clock.running.empty());
    EXPECT_EQ (dialogs->fileRequests.size(), 1u) << "only the restore's file was asked for";
}

TEST_F (BankTransferTest, AnAnswerWhileTheBankFolderIsIncompleteWarnsOnceThreeSecondsLater)
{
    struct Case { const char* name; int slotFiles; bool active; bool retrieved; bool warns; };
    // Each case that stays quiet has one reason. The last two report 0 slot files, which would
    // warn by itself, so only the inactive instance or the started retrieve can hold the warning
    // back.
    const Case cases[] = {
        { "incomplete folder",       15, true,  false, true },
        { "complete folder",         16, true,  false, false },
        { "inactive instance",       0,  false, false, false },
        { "retrieve already started", 0, true,  true,  false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RecordingListener owner;
        FakeClock timers;
        RecordingSender midi;
        // A new transfer with its own fakes for each case, because a started sync is remembered
        // and would silence the later ones. The file chooser and state are still those of the
        // fixture.
        BankTransfer fresh ({ timers, midi, owner, files, state });
        owner.slotFiles = c.slotFiles;
        midi.instanceActive = c.active;

        if (c.retrieved)
            fresh.retrieve();

        // Drops the timer that fresh.retrieve() started, so what runs afterwards comes from the
        // check alone.
        timers.running.clear();
        ASSERT_TRUE (fresh.globalDumpArrived (525));
        fresh.checkSyncAfterGlobalDump();
        EXPECT_EQ (timers.isRunning (BankTransfer::syncWarningTimer), c.warns);

        if (! c.warns)
            continue;

        EXPECT_EQ (timers.running[BankTransfer::syncWarningTimer], 3000);
        fresh.timerFired (BankTransfer::syncWarningTimer);
        EXPECT_EQ (owner.told, juce::StringArray ("out of sync"));
        // The warning marks the sync as started, just as a retrieve does. That mark keeps the
        // second check below from starting the timer again, although the folder is still
        // incomplete.
        EXPECT_TRUE (fresh.hasSyncStarted());
        EXPECT_TRUE (timers.running.empty());

        fresh.checkSyncAfterGlobalDump();
        EXPECT_TRUE (timers.running.empty()) << "once only";
    }
}
