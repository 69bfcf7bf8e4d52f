/*
 * Drives the editor's commands as a user would, with scripted answers in place of dialogs and
 * recorded messages in place of an instrument, then compares the files on disk, the preset in the
 * panel and the bytes sent. A test opens the editor, queues the dialog answers, clears the record
 * of sent messages and runs a command, so what is recorded afterwards comes from that command.
 * Expected bytes are rebuilt from a name and a cutoff value, not kept as stored dumps. Work that
 * the editor leaves to timers or posted messages needs the message loop to run before it can be
 * checked; the tests wait on a condition where something must happen, and for a fixed time where
 * nothing may.
 */
#include "EditorCommands.h"
#include "EditorTestSupport.h"
#include "FileTreeBrowser.h"
#include "HardwareBank.h"
#include "HardwareBankWriter.h"
#include "InstrumentProtocol.h"
#include "PanelLibrarian.h"
#include "PreferencesWindow.h"
#include "PresetSelectorList.h"
#include "Presetsbrowser.h"

#include <atomic>
#include <filesystem>
#include <map>
#include <thread>

namespace
{
    /** An editor whose commands are answered by scripted dialogs, with a folder of presets. */
    struct EditorCommandsTest : EditorFixture
    {
        // A plain library folder, apart from the hardware bank folder, so files here count as
        // ordinary presets and not as slots.
        juce::File folder = appFolder().getChildFile ("Test presets");

        // The folder exists before any editor is opened, since each test calls openEditor itself.
        // That leaves room to change ports, settings or bank files first, which the startup tests
        // depend on.
        EditorCommandsTest()
        {
            folder.createDirectory();
        }

        EditorCommands& commands()    { return editor->getCommands(); }

        // Word 40 holds the cutoff. The same name and cutoff give the same record, so a test can
        // build its expected preset afresh and compare it with what was written or sent. The dump
        // is refilled last, after both changes to the words.
        static SysexReader preset (const juce::String& name, juce::uint16 cutoff = 1000)
        {
            SysexReader record;
            record.setWord (40, cutoff);
            record.setPresetName (name);
            record.fillMemoryFromPreset();
            return record;
        }

        /** The bytes a preset's file holds: its dump rebuilt from its words. */
        static juce::MemoryBlock fileBytes (SysexReader record)
        {
            // The checksum is computed before the dump is rebuilt, so that the dump takes it in.
            // The record is a copy, which leaves the caller's preset as it was.
            record.ComputePresetChecksum();
            record.fillMemoryFromPreset();
            return record.getDump();
        }

        // Replaces a file that is already there and returns its path, so a call can stand where
        // the file is needed. A failed write is reported but does not stop the test.
        juce::File writePreset (const juce::File& file, const juce::String& name, juce::uint16 cutoff = 1000)
        {
            auto bytes = fileBytes (preset (name, cutoff));
            EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
            return file;
        }

        // A file that is missing or cannot be read gives an empty block, which then fails a
        // comparison with real preset bytes.
        static juce::MemoryBlock contentOf (const juce::File& file)
        {
            juce::MemoryBlock bytes;
            file.loadFileAsData (bytes);
            return bytes;
        }

        /** The edit-buffer dumps sent to the instrument. */
        std::vector<juce::MemoryBlock> sentPresets() const
        {
            // An edit-buffer dump is told from a bank slot dump by byte 3: 0x04 here, 0x05 in
            // sentSlots. The size is tested before byte 3 is read, so shorter messages are passed
            // over without reading past their end.
            std::vector<juce::MemoryBlock> result;
            for (const auto& m : ports->allSent())
                if (m.isSysEx() && m.getRawDataSize() == SysexReader::dumpSize && m.getRawData()[3] == 0x04)
                    result.emplace_back (m.getRawData(), (size_t) m.getRawDataSize());
            return result;
        }

        /** The bank slots whose presets were sent to the instrument, in order. */
        std::vector<int> sentSlots() const
        {
            // Byte 5 of a slot dump is the slot counted from 0, so the preset named "Slot 7" by
            // fillBank is reported as 6.
            std::vector<int> result;
            for (const auto& m : ports->allSent())
                if (m.isSysEx() && m.getRawDataSize() == SysexReader::dumpSize && m.getRawData()[3] == 0x05)
                    result.push_back (m.getRawData()[5]);
            return result;
        }

        // The whole message has to match, from F0 to F7, written in upper case without spaces. A
        // message that merely contains the text does not count.
        bool wasSent (const juce::String& hex) const
        {
            auto all = sentHex();
            return std::find (all.begin(), all.end(), hex) != all.end();
        }

        PanelLibrarian& librarian() const    { return editor->getLibrarianPanel(); }

        /** Runs the message loop until the bank slots asked for have gone out or been given up. */
        void finishSendingSlots() const
        {
            // Slots go out from the message loop after the command has returned. Reading sentSlots
            // or the slot marks without this wait could catch a transfer halfway.
            EXPECT_TRUE (testsupport::runMessageLoopUntil ([this] { return ! librarian().isSendingSlots(); }));
        }
        LibrarianState& state() const    { return librarian().getState(); }

        /** A full bank folder, "Slot 1" to "Slot 16", as a retrieve leaves it, shown in the bank table. */
        void fillBank()
        {
            // Slots count from 0 and the names from 1: slot 6 holds "Slot 7".
            for (int slot = 0; slot < 16; ++slot)
                writePreset (PresetSelectorList::slotFile (processor->getFolders().getHardwareBankFolder(), slot), "Slot " + juce::String (slot + 1));

            // The files were written directly to disk, so the table has to read the folder again
            // to show them.
            librarian().getHardwareBank().reloadFolder();
        }

        void setAutoSend (bool on)
        {
            // Sets the state without telling listeners, so that the switch itself starts no action
            // and a test sees only what its command does.
            librarian().getButton (PanelLibrarian::PanelButton::autoSend).setToggleState (on, juce::dontSendNotification);
        }

        /** A preset as the instrument's edit buffer receives it. */
        static juce::MemoryBlock asEditBuffer (SysexReader record)
        {
            // The header is written over the first bytes and the length stays the same. A preset's
            // file and its edit-buffer message are thus expected to differ in their header alone.
            auto bytes = fileBytes (record);
            auto header = InstrumentProtocol::editBufferHeader();
            bytes.copyFrom (header.getData(), 0, header.getSize());
            return bytes;
        }

        // Calls the editor's button handler directly, with no mouse event, so the handler has run
        // when this returns. The name has to belong to a button: for any other control the cast
        // gives null.
        void clickCommand (const char* member)
        {
            editor->buttonClicked (dynamic_cast<juce::Button*> (editor->getControl (member)));
        }

        juce::ComboBox& selector()    { return child<juce::ComboBox> ("presetSelector"); }

        // Marks the list as changed and then updates the selector at once, where the running
        // editor would leave this to its timer. The setting comes first, because the update lists
        // the folder named there.
        void showFolderInSelector (const juce::File& shown)
        {
            processor->getSettings().setValue ("PresetSelectorFolder", shown.getFullPathName());
            state().presetListChanged();
            editor->updateCategoryAndPresetSelectors();
        }

        // Gives each entry as its id and text, such as "1 One". Ids start at 1, which leaves 0 to
        // mean that nothing is selected.
        juce::StringArray selectorItems()
        {
            juce::StringArray items;
            for (int k = 0; k < selector().getNumItems(); ++k)
                items.add (juce::String (selector().getItemId (k)) + " " + selector().getItemText (k));
            return items;
        }
    };
}

//==============================================================================
TEST_F (EditorCommandsTest, SaveAsWritesTheSyxFileItNamesAndRemembersIt)
{
    openEditor();
    processor->loadPreset (preset ("Bass|One"), false);
    processor->getSettings().setValue ("CurrentWorkingDirectory", folder.getFullPathName());
    // Loading and opening may have sent messages of their own; from here on the record holds only
    // what the save sends.
    ports->clearSent();

    // The chooser's name has no extension: the file written is Lead.syx, and that file is remembered.
    dialogs->files = { folder.getChildFile ("Lead") };
    commands().save (true);

    ASSERT_EQ (dialogs->fileRequests.size(), 1u);
    EXPECT_EQ (dialogs->fileRequests[0].title, "Save preset as ");
    // The proposal is the preset's name made fit for a file: the bar in "Bass|One" becomes an
    // exclamation mark, and no extension is added yet.
    EXPECT_EQ (dialogs->fileRequests[0].start, folder.getChildFile ("Bass!One"));
    EXPECT_EQ (dialogs->fileRequests[0].filter, "*.syx");

    auto written = folder.getChildFile ("Lead.syx");
    EXPECT_FALSE (folder.getChildFile ("Lead").exists());
    // The preset takes the name of the chosen file. The panel held "Bass|One", and the file, the
    // panel and the instrument all end up with "Lead".
    EXPECT_EQ (contentOf (written), fileBytes (preset ("Lead")));
    EXPECT_EQ (state().getLoadedPresetFile(), written);
    EXPECT_EQ (processor->getCurrentPreset().getPresetName(), "Lead");
    EXPECT_EQ (processor->getSettings().getValue ("CurrentWorkingDirectory"), folder.getFullPathName());
    ASSERT_EQ (sentPresets().size(), 1u);
    EXPECT_EQ (sentPresets()[0], asEditBuffer (preset ("Lead")));
    EXPECT_TRUE (dialogs->asked.size() == 1) << "nothing to replace, nothing asked";

    // A plain save then writes that same file again.
    processor->loadPreset (preset ("Lead", 2000), false);
    // Loading a preset straight into the processor leaves the remembered file alone, so the plain
    // save needs no chooser: the count of requests stays at 1 and Lead.syx gets the new cutoff of
    // 2000.
    commands().save (false);
    EXPECT_EQ (dialogs->fileRequests.size(), 1u);
    EXPECT_EQ (contentOf (written), fileBytes (preset ("Lead", 2000)));
}

TEST_F (EditorCommandsTest, SaveAsKeepsThePresetsNameWhenTheProposalIsAccepted)
{
    struct Case { const char* name; const char* proposed; };
    // Only the bar is replaced; the other punctuation has to survive. JUCE's createLegalFileName
    // would drop the special character from each of the first six names, and since the saved
    // preset takes its name from the file, accepting the proposal would then rename the preset.
    const Case cases[] = {
        { "Bass|One",  "Bass!One" },
        { "Mod#Wheel", "Mod#Wheel" },
        { "Pad,Warm",  "Pad,Warm" },
        { "Lead@Low",  "Lead@Low" },
        { "Arp;Up",    "Arp;Up" },
        { "Key:C",     "Key:C" },
        { "Plain Bass", "Plain Bass" },
    };

    openEditor();
    processor->getSettings().setValue ("CurrentWorkingDirectory", folder.getFullPathName());
    // The chooser now answers with whatever path it was offered, as a user does who just confirms.
    dialogs->acceptProposedFiles = true;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        processor->loadPreset (preset (c.name), false);
        commands().save (true);

        EXPECT_EQ (dialogs->fileRequests.back().start, folder.getChildFile (c.proposed));
        const auto written = folder.getChildFile (juce::String (c.proposed) + ".syx");
        ASSERT_TRUE (written.existsAsFile());
        // The name is read back from the file itself, then from the panel below, so a name changed
        // in one place and not in the other is caught.
        EXPECT_EQ (SysexReader (written).getPresetName(), c.proposed);
        EXPECT_EQ (processor->getCurrentPreset().getPresetName(), c.proposed);
    }
}

TEST_F (EditorCommandsTest, SaveAsProposesUntitledForANamelessPreset)
{
    openEditor();
    processor->loadPreset (preset (""), false);
    // This folder does not exist, which makes the save fall back to the User folder for its
    // starting place.
    processor->getSettings().setValue ("CurrentWorkingDirectory", folder.getChildFile ("gone").getFullPathName());
    // No file has been scripted, so the chooser answers as if it had been cancelled.
    commands().save (true);

    ASSERT_EQ (dialogs->fileRequests.size(), 1u);
    EXPECT_EQ (dialogs->fileRequests[0].start.getFullPathName(), processor->getFolders().getUserFolder().getChildFile ("Untitled").getFullPathName())
        << "without a working folder, the library's User folder";
    EXPECT_EQ (processor->getFolders().getUserFolder().getNumberOfChildFiles (juce::File::findFiles), 0) << "cancelled: nothing written";
    EXPECT_TRUE (sentPresets().empty());
}

TEST_F (EditorCommandsTest, SaveAsProposesTheNameInTheWorkingFolderWhateverItBeginsWith)
{
    struct Case { const char* name; const char* proposed; };
    // JUCE takes a path that begins with a tilde or a slash as absolute, so joining such a name to
    // the working folder would leave that folder. The proposals keep the tilde but turn a slash
    // into "#", as in "~/Arp" to "~#Arp", and a leading dot into an underscore.
    const Case cases[] = {
        { "~Pad",  "~Pad" },    // as a path, a home folder's "Pad"
        { "~",     "~" },       // the home folder itself
        { "~root", "~root" },   // another user's home folder
        { "~/Arp", "~#Arp" },
        { "/Lead", "#Lead" },
        { ".Bass", "_Bass" },
    };

    openEditor();
    processor->getSettings().setValue ("CurrentWorkingDirectory", folder.getFullPathName());
    dialogs->acceptProposedFiles = true;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        processor->loadPreset (preset (c.name), false);
        commands().save (true);

        const auto proposed = dialogs->fileRequests.back().start;
        // The expected path is put together as text. Using getChildFile here would read "~Pad" as
        // a path in a home folder, the very mistake the test looks for.
        EXPECT_EQ (proposed.getFullPathName(), folder.getFullPathName() + "/" + c.proposed);
        EXPECT_EQ (proposed.getParentDirectory(), folder);

        // Accepted as proposed, the preset is written there under its own name.
        const juce::File written (folder.getFullPathName() + "/" + c.proposed + ".syx");
        ASSERT_TRUE (written.existsAsFile());
        EXPECT_EQ (SysexReader (written).getPresetName(), c.proposed);
        EXPECT_EQ (state().getLoadedPresetFile(), written);
    }

    // One file for each case: six names give six separate files, with none written elsewhere and
    // none written over another.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), (int) std::size (cases));
}

TEST_F (EditorCommandsTest, SaveAsAsksBeforeReplacingTheFileItWillWrite)
{
    openEditor();
    processor->loadPreset (preset ("Mine"), false);
    auto existing = writePreset (folder.getChildFile ("Lead.syx"), "Theirs");
    const auto before = contentOf (existing);

    // The chosen name has no extension and no file called "Lead" exists. The question can only
    // come up if the check is made on Lead.syx, the name after the extension is added.
    dialogs->files = { folder.getChildFile ("Lead") };
    dialogs->confirmations = { false };
    commands().save (true);

    // The record of questions includes the chooser: entry 0 is the file request and entry 1 the
    // question about replacing.
    ASSERT_EQ (dialogs->asked.size(), 2);
    EXPECT_TRUE (dialogs->asked[1].contains ("Lead.syx"));
    EXPECT_EQ (contentOf (existing), before) << "declined: the file keeps its preset";
    // A declined save must not be remembered either, or the next plain save would write over the
    // file without asking.
    EXPECT_NE (state().getLoadedPresetFile(), existing);

    dialogs->files = { folder.getChildFile ("Lead.syx") };
    dialogs->confirmations = { true };
    commands().save (true);
    // The preset came from the panel with the default cutoff and was renamed from "Mine" to
    // "Lead", so nothing of "Theirs" is left.
    EXPECT_EQ (contentOf (existing), fileBytes (preset ("Lead")));
    EXPECT_EQ (state().getLoadedPresetFile(), existing);
}

TEST_F (EditorCommandsTest, AFailedWriteSaysSoAndStops)
{
    openEditor();
    processor->loadPreset (preset ("Mine"), false);
    // Taken before the save so the panel can be compared byte for byte afterwards. A save that
    // renamed the panel first and wrote second would show up here.
    const auto panelBefore = fileBytes (processor->getCurrentPreset());
    // Tests run as root: a folder standing where the file goes is what makes the write fail.
    folder.getChildFile ("Lead.syx").getChildFile ("kept").create();
    ports->clearSent();

    dialogs->files = { folder.getChildFile ("Lead.syx") };
    // Something already stands at that path, so the question about replacing comes first; the
    // answer has to be yes for the write to be tried at all.
    dialogs->confirmations = { true };
    commands().save (true);

    ASSERT_EQ (dialogs->shown.size(), 1);
    // A message is recorded as its title and text with a bar between them. Only the beginning is
    // compared, which leaves the rest of the text free to change.
    EXPECT_TRUE (dialogs->shown[0].startsWith ("Error : Quor Tembrel|The preset could not be saved"));
    EXPECT_TRUE (folder.getChildFile ("Lead.syx").isDirectory());
    EXPECT_EQ (state().getLoadedPresetFile(), juce::File());
    EXPECT_TRUE (sentPresets().empty());
    EXPECT_EQ (fileBytes (processor->getCurrentPreset()), panelBefore) << "the panel keeps its name";
}

TEST_F (EditorCommandsTest, PlainSaveOverABankSlotSendsEveryModifiedSlotWhateverAutoSend)
{
    openEditor();
    fillBank();
    setAutoSend (false);
    // Slot 2 is marked by hand, as if changed earlier and not yet sent. It shows later that saving
    // another slot sends this one too.
    state().setSlotModified (2, true);

    // A file named like a slot file, outside the bank folder: a library file like any other.
    auto lookalike = writePreset (folder.getChildFile ("2-3.syx"), "Lookalike");
    dialogs->files = { lookalike };
    clickCommand ("loadButton");
    ports->clearSent();
    commands().save (false);
    // Slot 2 is still marked at this point, yet a plain save outside the bank folder sends neither
    // slots nor an edit buffer. The folder decides, not the form of the file name.
    EXPECT_TRUE (sentSlots().empty());
    EXPECT_TRUE (sentPresets().empty());

    auto slotFile = PresetSelectorList::slotFile (processor->getFolders().getHardwareBankFolder(), 6);
    dialogs->files = { slotFile };
    clickCommand ("loadButton");
    ports->clearSent();
    commands().save (false);
    finishSendingSlots();

    // Both slots go out in slot order although auto-send is off. The transfer has to be finished
    // first, because the marks are cleared as slots go out.
    EXPECT_EQ (sentSlots(), (std::vector<int> { 2, 6 })) << "the slot saved and the slot changed before";
    EXPECT_FALSE (state().isSlotModified (2) || state().isSlotModified (6));
    EXPECT_FALSE (librarian().getButton (PanelLibrarian::PanelButton::autoSend).getToggleState()) << "auto-send is as the user left it";
    // Besides the two slot dumps, the saved preset goes once to the edit buffer, so the
    // instrument's panel sound matches the file.
    ASSERT_EQ (sentPresets().size(), 1u);
    EXPECT_EQ (sentPresets()[0], asEditBuffer (preset ("Slot 7")));
    EXPECT_EQ (contentOf (slotFile), fileBytes (preset ("Slot 7")));

    // Without an output nothing goes, and the slot stays marked until it does.
    processor->closeMidiPorts();
    commands().save (false);
    // The mark is what a later save goes by. Clearing it without an output would leave the
    // instrument with the old slot and nothing to show for it.
    EXPECT_TRUE (state().isSlotModified (6));
}

TEST_F (EditorCommandsTest, SavingABankSlotFileWaitsWhileTheBankFolderIsBeingWritten)
{
    openEditor();
    auto slotFile = writePreset (PresetSelectorList::slotFile (processor->getFolders().getHardwareBankFolder(), 4), "Slot five");
    dialogs->files = { slotFile };
    clickCommand ("loadButton");

    // These flags are shared by two threads, hence atomic: one says that the lock is taken, the
    // other that its holder is about to let go.
    std::atomic<bool> held { false }, released { false };
    std::thread bankWriter ([&]
    {
        // The lock is freed when the lambda ends, after released is set. Whoever gets the lock
        // next therefore finds released true, and the check below does not depend on timing.
        const juce::ScopedLock hold (HardwareBankWriter::folderLock());
        held = true;
        juce::Thread::sleep (300);
        released = true;
    });

    // Waits up to about ten seconds for the other thread to take the lock. Saving earlier could
    // win the race for it and prove nothing.
    for (int waited = 0; waited < 10000 && ! held; ++waited)
        juce::Thread::sleep (1);

    // The save runs on this thread and blocks until the folder is free, roughly 300 ms later.
    commands().save (false);
    EXPECT_TRUE (released) << "the slot file was written while the folder was held";
    // The check above is an EXPECT, so a failure still reaches this join. Leaving the test with
    // the thread unjoined would end the whole program.
    bankWriter.join();
    EXPECT_EQ (contentOf (slotFile), fileBytes (preset ("Slot five")));
}

//==============================================================================
TEST_F (EditorCommandsTest, LoadTakesAValidPresetIntoThePanelAndTheInstrument)
{
    openEditor();
    processor->getSettings().setValue ("CurrentWorkingDirectory", folder.getFullPathName());
    auto file = writePreset (folder.getChildFile ("Pad.syx"), "Pad", 3000);
    ports->clearSent();

    dialogs->files = { file };
    clickCommand ("loadButton");

    ASSERT_EQ (dialogs->fileRequests.size(), 1u);
    EXPECT_EQ (dialogs->fileRequests[0].title, "Load preset ");
    EXPECT_EQ (dialogs->fileRequests[0].start, folder);
    EXPECT_EQ (processor->getCurrentPreset().getPresetName(), "Pad");
    // A cutoff of 3000 in place of the default 1000 shows that the words came from the file and
    // not just the name.
    EXPECT_EQ (processor->getCurrentPreset().getWord (40), 3000);
    ASSERT_EQ (sentPresets().size(), 1u);
    EXPECT_EQ (sentPresets()[0], asEditBuffer (preset ("Pad", 3000)));
    EXPECT_EQ (state().getLoadedPresetFile(), file);
    // The preset selector moves to the folder of the loaded file, so its neighbours can be stepped
    // through next.
    EXPECT_EQ (processor->getSettings().getValue ("PresetSelectorFolder"), folder.getFullPathName());
    EXPECT_EQ (state().getActiveBankRow(), -1) << "no bank slot is loaded";
    // The request goes out some time after the load has returned, hence the wait.
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return wasSent ("F0040606000000000000000000000000F7"); }))
        << "the instrument's panel sound is read back";

    // The editor's timers then list the file's folder and select the file.
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return selector().getSelectedId() == 1; }, 20000));
    // The index counts from 0 while the id selected above counts from 1; both mean the same entry.
    EXPECT_EQ (selector().getItemText (0), "Pad");
}

TEST_F (EditorCommandsTest, LoadRefusesAnythingButAValidPresetDump)
{
    openEditor();
    processor->loadPreset (preset ("Before"), false);

    // Each bad file is this valid dump with one thing changed, so a refusal can be put down to
    // that change. A dump is 420 bytes, with its closing F7 at index 419.
    auto good = fileBytes (preset ("Bad"));
    auto longer = good;
    longer.append ("\0", 1);
    auto eightBit = good;
    // Data bytes inside a system exclusive message are limited to 0x7F; 0x80 is the smallest value
    // that breaks this.
    static_cast<juce::uint8*> (eightBit.getData())[100] = 0x80;
    auto noStart = good;
    static_cast<juce::uint8*> (noStart.getData())[0] = 0x00;
    auto otherMaker = good;
    static_cast<juce::uint8*> (otherMaker.getData())[1] = 0x05;
    auto noEnd = good;
    static_cast<juce::uint8*> (noEnd.getData())[419] = 0x00;

    for (const auto& [name, bytes] : std::vector<std::pair<juce::String, juce::MemoryBlock>> {
             { "421 bytes", longer }, { "419 bytes", juce::MemoryBlock (good.getData(), 419) }, { "a data byte of 0x80", eightBit },
             { "no F0", noStart }, { "another maker", otherMaker }, { "no F7", noEnd } })
    {
        SCOPED_TRACE (name);
        auto file = folder.getChildFile ("bad.syx");
        file.replaceWithData (bytes.getData(), bytes.getSize());
        ports->clearSent();
        dialogs->closeAll();
        dialogs->shown.clear();

        dialogs->files = { file };
        clickCommand ("loadButton");

        // Exactly one message for each bad file. The remaining checks make sure that a refusal
        // leaves the panel, the instrument and the remembered file as they were.
        EXPECT_EQ (dialogs->shown, juce::StringArray { "Error : Quor Tembrel|This is not a valid Tembrel Preset" });
        EXPECT_TRUE (ports->allSent().empty());
        EXPECT_EQ (processor->getCurrentPreset().getPresetName(), "Before");
        EXPECT_EQ (state().getLoadedPresetFile(), juce::File());
    }

    // Cancelled: nothing at all.
    dialogs->shown.clear();
    // The last scripted file has been used up, so this chooser counts as cancelled, and cancelling
    // is no error to report.
    clickCommand ("loadButton");
    EXPECT_TRUE (dialogs->shown.isEmpty());
    EXPECT_TRUE (ports->allSent().empty());
}

TEST_F (EditorCommandsTest, ShowingTheLibrarianTakesLoadAndSaveAsBackToItsFolder)
{
    openEditor();
    auto& browser = librarian().getPresetsBrowser();
    auto& tree = browser.getTree();
    const auto root = processor->getFolders().getLibraryFolder();
    const auto mine = root.getChildFile ("Mine");
    // The inner folder gives the row of "Mine" a child, so there is something to open and close
    // when the tree's state is compared.
    ASSERT_TRUE (mine.getChildFile ("Inner").createDirectory());
    const auto elsewhere = writePreset (folder.getChildFile ("Pad.syx"), "Pad");
    // Read afresh at each call, because both the tree and the file dialogs change this one
    // setting.
    const auto workingFolder = [&] { return processor->getSettings().getValue ("CurrentWorkingDirectory"); };

    // The library is listed in the background. Waiting for the end of loading and for more than
    // two rows keeps the steps below from looking for rows that are not there yet.
    const auto showLibrarian = [&]
    {
        clickCommand ("librarianButton");
        ASSERT_TRUE (librarian().isVisible());
        ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return ! browser.isStillLoading() && tree.getNumRowsInTree() > 2; }, 20000));
    };

    // A row of the file tree is known by the full path of its file. When none fits, the failure is
    // recorded and the root is returned, so that callers still have an item to use.
    const auto rowOf = [&] (const juce::File& shown)
    {
        for (int row = 0; row < tree.getNumRowsInTree(); ++row)
            if (tree.getItemOnRow (row)->getUniqueName() == shown.getFullPathName())
                return tree.getItemOnRow (row);

        ADD_FAILURE() << "no row for " << shown.getFullPathName();
        return tree.getRootItem();
    };

    // Sends the browser itself a mouse press, which stands for a click on the empty space below
    // the rows. This is expected to choose the library root.
    const auto clickBelowTheRows = [&]
    {
        const auto now = juce::Time::getCurrentTime();
        browser.mouseDown ({ juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &browser, &browser, now, {}, now, 1, false });
    };

    // Each case picks a folder in the tree, then moves the shared working folder away with a file
    // dialog. movedBy merely labels the trace.
    const struct
    {
        const char* browsed;
        juce::File expected;
        std::function<void()> browse;
        const char* movedBy;
        std::function<void()> moveDialogsAway;
    } cases[] = {
        { "a folder", mine, [&] { tree.setSelectedFile (mine); },
          "Load", [&] { dialogs->files = { elsewhere }; clickCommand ("loadButton"); } },
        { "a folder", mine, [&] { tree.setSelectedFile (mine); },
          "Save as", [&] { dialogs->files = { folder.getChildFile ("Saved") }; commands().save (true); } },
        { "the library root", root, clickBelowTheRows,
          "Load", [&] { dialogs->files = { elsewhere }; clickCommand ("loadButton"); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.browsed) + ", then " + c.movedBy);
        showLibrarian();
        c.browse();
        ASSERT_EQ (workingFolder(), c.expected.getFullPathName());
        librarian().fadeOutAndHide();

        c.moveDialogsAway();
        // Without this check, the last step could pass simply because the dialog had left the
        // working folder alone.
        ASSERT_EQ (workingFolder(), folder.getFullPathName());

        // The tree keeps its rows as they were: the same folder selected, the same rows open.
        const auto selected = tree.getSelectedFile (0);
        // The row is closed on purpose: going back to the folder must not reopen it, and comparing
        // the openness states below would show that.
        rowOf (mine)->setOpen (false);
        const auto openness = tree.getOpennessState (true);

        showLibrarian();
        // The working folder comes back some time after the panel is shown, so it is waited for
        // rather than read at once.
        EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return workingFolder() == c.expected.getFullPathName(); }, 20000))
            << workingFolder();
        EXPECT_EQ (tree.getSelectedFile (0), selected);
        EXPECT_TRUE (tree.getOpennessState (true)->isEquivalentTo (openness.get(), false));
        librarian().fadeOutAndHide();
    }
}

//==============================================================================
TEST_F (EditorCommandsTest, SelectorListsValidPresetsInNaturalOrder)
{
    openEditor();
    processor->loadPreset (preset ("Panel"), false);
    writePreset (folder.getChildFile ("10 last.syx"), "Ten");
    writePreset (folder.getChildFile ("2 middle.syx"), "");
    writePreset (folder.getChildFile ("1 first.syx"), "One");
    writePreset (folder.getChildFile ("3 other.txt"), "Text");
    // A real preset cut one byte short, so its length is what keeps it out of the list. The text
    // file above is a whole preset kept out by its extension.
    auto shortFile = fileBytes (preset ("Short"));
    folder.getChildFile ("4 short.syx").replaceWithData (shortFile.getData(), 419);

    showFolderInSelector (folder);

    EXPECT_EQ (selectorItems(), (juce::StringArray { "1 One", "2 (no name)", "3 Ten" }));
    EXPECT_EQ (processor->getSelectorPresets().size(), 3);
    EXPECT_FALSE (commands().isPresetListPending());
    EXPECT_EQ (selector().getSelectedId(), 0) << "no file loaded: nothing selected";
    EXPECT_EQ (selector().getText(), "Panel") << "the panel's name is shown";

    // A folder that is gone leaves the list as it was.
    showFolderInSelector (folder.getChildFile ("gone"));
    EXPECT_EQ (selector().getNumItems(), 3);
    // The list stays marked as pending, so it can still be filled once the folder can be read.
    EXPECT_TRUE (commands().isPresetListPending());
}

TEST_F (EditorCommandsTest, SelectorEntrySendsItsPresetAndArrowsStayInRange)
{
    openEditor();
    writePreset (folder.getChildFile ("1.syx"), "One", 100);
    writePreset (folder.getChildFile ("2.syx"), "Two", 200);
    showFolderInSelector (folder);
    ports->clearSent();

    // With nothing selected yet, one step down lands on the first entry.
    clickCommand ("presetDownButton");
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return state().getLoadedPresetFile().existsAsFile(); }));
    EXPECT_EQ (selector().getSelectedId(), 1);
    EXPECT_EQ (processor->getCurrentPreset().getPresetName(), "One");
    ASSERT_EQ (sentPresets().size(), 1u);
    EXPECT_EQ (sentPresets()[0], asEditBuffer (preset ("One", 100)));

    // Two steps from the first of two entries: the first step reaches entry 2, the second has
    // nowhere to go.
    for (int k = 0; k < 2; ++k)
        clickCommand ("presetDownButton");
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return processor->getCurrentPreset().getPresetName() == "Two"; }));
    EXPECT_EQ (selector().getSelectedId(), 2) << "down on the last entry stays there";

    for (int k = 0; k < 3; ++k)
        editor->keyPressed (juce::KeyPress (juce::KeyPress::upKey));
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return processor->getCurrentPreset().getPresetName() == "One"; }));
    // Gives any step still queued time to act before the selection is checked.
    testsupport::runMessageLoopFor (50);
    EXPECT_EQ (selector().getSelectedId(), 1) << "up on the first entry stays there";
    // A key other than the arrows is reported as not handled, so it stays free for others.
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress ('a')));

    // An entry whose file has turned invalid since it was listed is not sent.
    folder.getChildFile ("2.syx").replaceWithText ("not a preset");
    ports->clearSent();
    // The list still shows "Two" because it was not read again; the file is checked at the moment
    // it is chosen.
    selector().setSelectedId (2, juce::sendNotificationSync);
    EXPECT_TRUE (ports->allSent().empty());
    EXPECT_EQ (processor->getCurrentPreset().getPresetName(), "One");
}

TEST_F (EditorCommandsTest, SelectorEntriesStandForTheirOwnFilesOnly)
{
    openEditor();
    const auto plain = writePreset (folder.getChildFile ("plain.syx"), "Plain", 100);
    const auto other = writePreset (folder.getChildFile ("other.syx"), "Other", 200);

    // Written by another program: the names are bytes that are not UTF-8.
    for (const auto& [rawName, presetName] : { std::pair<std::string, juce::String> { "plain.syx\x80.syx", "Impostor" },
                                               std::pair<std::string, juce::String> { "Caf\xe9.syx", "Cafe" } })
    {
        const auto written = writePreset (folder.getChildFile ("written.syx"), presetName);
        // The file is written under a plain name and then renamed through the standard library,
        // which passes the raw bytes on unchanged. The first raw name begins with "plain.syx", so
        // a name cut at the bad byte would lead to another entry's file.
        std::filesystem::rename (written.getFullPathName().toStdString(), folder.getFullPathName().toStdString() + "/" + rawName);
    }

    showFolderInSelector (folder);
    EXPECT_EQ (selectorItems().joinIntoString ("|"), "1 Other|2 Plain");

    // An entry whose name now leads to another file, though a valid preset, is not loaded.
    const auto replacement = writePreset (folder.getChildFile ("replacement.syx"), "Replacement", 300);
    // The path of entry 1 stays the same but now leads to a different, valid preset. Checking that
    // the file exists and is valid would not be enough to notice this.
    ASSERT_TRUE (replacement.moveFileTo (other));
    ports->clearSent();
    selector().setSelectedId (1, juce::sendNotificationSync);
    EXPECT_TRUE (ports->allSent().empty());
    EXPECT_NE (processor->getCurrentPreset().getPresetName(), "Replacement");

    // The untouched entry of the same list still loads, so the refusal concerns the one entry and
    // not the whole list.
    selector().setSelectedId (2, juce::sendNotificationSync);
    ASSERT_EQ (sentPresets().size(), 1u);
    EXPECT_EQ (sentPresets()[0], asEditBuffer (preset ("Plain", 100)));
    EXPECT_EQ (state().getLoadedPresetFile(), plain);
}

TEST_F (EditorCommandsTest, HardwareEntryChoosesTheSlotOfItsFileName)
{
    openEditor();
    // Slot 2 (1-2.syx) is missing: the second entry is slot 3, not slot 2.
    writePreset (PresetSelectorList::slotFile (processor->getFolders().getHardwareBankFolder(), 0), "Slot one");
    writePreset (PresetSelectorList::slotFile (processor->getFolders().getHardwareBankFolder(), 2), "Slot three");
    showFolderInSelector (processor->getFolders().getHardwareBankFolder());
    ports->clearSent();

    selector().setSelectedId (2, juce::sendNotificationSync);

    // The program is the slot counted from 0. File 1-3.syx is slot 2, although it is the second
    // entry in the list.
    EXPECT_EQ (processor->getFlags().getInstrumentProgram(), 2);
    EXPECT_EQ (processor->getCurrentPreset().getPresetName(), "Slot three");
    // The instrument already holds its slots, so a program change is all it needs; the panel takes
    // the preset from the file.
    const auto sent = ports->allSent();
    ASSERT_EQ (sent.size(), 1u) << "the slot is switched to, not sent";
    EXPECT_TRUE (sent[0].isProgramChange());
    EXPECT_EQ (sent[0].getProgramChangeNumber(), 2);
}

TEST_F (EditorCommandsTest, AHardwareEntryMarksItsRowAndAsksTheInstrumentForAnUnchangedSlot)
{
    openEditor();
    fillBank();
    showFolderInSelector (processor->getFolders().getHardwareBankFolder());
    // The byte after 01 is the slot counted from 0: 03 asks for the fourth slot, which is entry 4
    // of the selector and row 3 of the table.
    const juce::String requestSlot4 = "F0040606010300000000000000000000F7";
    const juce::String requestSlot5 = "F0040606010400000000000000000000F7";

    ports->clearSent();
    selector().setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (state().getActiveBankRow(), 3) << "the bank table's loaded row follows";
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return wasSent (requestSlot4); }))
        << "the instrument's copy of the slot is asked for";

    // A slot changed here is not overwritten by the instrument's older copy.
    state().setSlotModified (4, true);
    ports->clearSent();
    selector().setSelectedId (5, juce::sendNotificationSync);
    EXPECT_EQ (state().getActiveBankRow(), 4);
    // The request of an unchanged slot goes out with a delay, so its absence means something only
    // after a wait.
    testsupport::runMessageLoopFor (400);
    EXPECT_FALSE (wasSent (requestSlot5));
}

TEST_F (EditorCommandsTest, PresetMenuTicksTheCurrentFileAndPicksAnEntry)
{
    auto& e = openEditor();
    // Unlike most tests here, this one clicks at a place in the window, so the editor is put on
    // the desktop and made visible.
    e.addToDesktop (0);
    e.setVisible (true);
    writePreset (folder.getChildFile ("1.syx"), "One");
    writePreset (folder.getChildFile ("2.syx"), "Two");
    dialogs->files = { folder.getChildFile ("2.syx") };
    clickCommand ("loadButton");
    editor->updateCategoryAndPresetSelectors();
    EXPECT_EQ (selector().getSelectedId(), 2) << "the loaded file is selected";

    // The menu is answered with item 1, the entry that is not selected, so that picking it changes
    // the preset.
    dialogs->menuChoices = { 1 };
    guitest::clickAt (e, { 800, 298 });
    ASSERT_EQ (dialogs->menus.size(), 1u);
    // The star marks the ticked entry in the recorded menu.
    EXPECT_EQ (dialogs->menus[0], (juce::StringArray { "One", "*Two" }));
    const auto& options = dialogs->menuOptions[0];
    EXPECT_EQ (options.getTargetComponent(), &selector());
    EXPECT_EQ (options.getItemThatMustBeVisible(), 2) << "a long folder opens at the selected entry";
    EXPECT_EQ (options.getMinimumWidth(), selector().getWidth());
    EXPECT_EQ (options.getMaximumNumColumns(), 1);
    EXPECT_EQ (options.getStandardItemHeight(), selector().getHeight());
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return processor->getCurrentPreset().getPresetName() == "One"; }));

    // Outside the preset-name area nothing is shown.
    guitest::clickAt (e, { 800, 310 });
    // Twelve pixels lower the click misses the name area: the count of menus stays at 1.
    EXPECT_EQ (dialogs->menus.size(), 1u);
}

//==============================================================================
TEST_F (EditorCommandsTest, RenameRewritesTheCurrentFileAndSendsTheNewName)
{
    openEditor();
    auto file = writePreset (folder.getChildFile ("Pad.syx"), "Pad", 700);
    dialogs->files = { file };
    clickCommand ("loadButton");
    // The rename dialog is checked below to start from the name in this label.
    child<juce::Label> ("presetNameLabel").setText ("Pad", juce::dontSendNotification);
    ports->clearSent();

    dialogs->texts = { juce::String ("Warm|Pad") };
    commands().askForNewName();

    // Entry 0 is the chooser of the load above. Entry 1 records the title, the question and the
    // text first offered.
    ASSERT_EQ (dialogs->asked.size(), 2);
    EXPECT_EQ (dialogs->asked[1], "Rename|Please enter a new name for the preset:|Pad");
    // The name typed contains a bar. What it turns into is left open here; the test asks that the
    // panel, the file and the dump sent agree on the result.
    const auto renamed = processor->getCurrentPreset().getPresetName();
    EXPECT_NE (renamed, "Pad");
    EXPECT_EQ (contentOf (file), fileBytes (preset (renamed, 700)));
    ASSERT_EQ (sentPresets().size(), 1u);
    EXPECT_EQ (sentPresets()[0], asEditBuffer (preset (renamed, 700))) << "the dump sent carries the new name";
    // A rename alone counts as a change of parameters, although the cutoff is still 700.
    EXPECT_TRUE (processor->getFlags().haveParametersChanged());

    // Cancelled: nothing changes.
    ports->clearSent();
    // No text is scripted, so the dialog is taken as cancelled.
    commands().askForNewName();
    EXPECT_TRUE (ports->allSent().empty());
    EXPECT_EQ (processor->getCurrentPreset().getPresetName(), renamed);
}

TEST_F (EditorCommandsTest, RenamingABankSlotMarksItAndSendsItOnlyWithAutoSend)
{
    openEditor();
    fillBank();
    auto slotFile = PresetSelectorList::slotFile (processor->getFolders().getHardwareBankFolder(), 9);
    dialogs->files = { slotFile };
    clickCommand ("loadButton");
    auto& bank = librarian().getHardwareBank();

    // Off comes first: that round leaves slot 9 marked, and the round with auto-send on has to
    // clear the mark.
    for (auto autoSend : { false, true })
    {
        SCOPED_TRACE (autoSend ? "auto-send on" : "auto-send off");
        const auto name = autoSend ? juce::String ("Sent") : juce::String ("Kept");
        setAutoSend (autoSend);
        ports->clearSent();

        commands().renameCurrentPreset (name);
        finishSendingSlots();

        EXPECT_EQ (contentOf (slotFile), fileBytes (preset (name)));
        EXPECT_EQ (processor->getCurrentPreset().getPresetName(), name);
        EXPECT_EQ (bank.getPresetName (9), name) << "the bank table shows the new name";
        // Either both sides say silence or neither does: with auto-send off the record must be
        // empty, with it on it must not be.
        EXPECT_TRUE (ports->allSent().empty() != autoSend) << "nothing reaches the instrument unless auto-send is on";
        EXPECT_EQ (sentSlots(), autoSend ? std::vector<int> { 9 } : std::vector<int> {});
        EXPECT_EQ (state().isSlotModified (9), ! autoSend) << "marked until it went out";

        if (! autoSend)
        {
            // The stored mark is an attribute named after the slot, so an unsent change is still
            // known after the editor has closed.
            EXPECT_EQ (processor->getSettings().getXmlValue ("modifiedRows")->getIntAttribute ("9"), 1) << "the mark is stored";
        }
    }
}

TEST_F (EditorCommandsTest, TheHiddenSendAllButtonChangesAndSendsNothing)
{
    openEditor();
    // The parameter calls below are deprecated in JUCE. The warning is silenced up to the matching
    // end at the foot of the test, and the two have to stay a pair.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    processor->setParameter (18, 0.25f);
    // Taken after parameter 18 was set, so the button has to leave that change alone as well.
    std::vector<float> before;
    for (int i = 0; i < processor->getNumParameters(); ++i)
        before.push_back (processor->getParameter (i));
    ports->clearSent();

    clickCommand ("sendAllButton");

    EXPECT_TRUE (ports->allSent().empty());
    for (int i = 0; i < processor->getNumParameters(); ++i)
        EXPECT_EQ (processor->getParameter (i), before[(size_t) i]) << i;
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

TEST_F (EditorCommandsTest, RandomizeLeavesTheProtectedParametersAndKeepsSteps)
{
    openEditor();
    auto& parameters = processor->getParameterTable();
    const juce::StringArray kept { "VolumeEGSustain", "NotePriority", "OutputLevel", "KeyboardOctave",
                                   "KeyboardTranspose", "FilterEGGateSource", "VolumeEGGateSource" };
    std::map<juce::String, float> before;
    // Values are looked up by name, so the test does not depend on where a parameter stands in the
    // table.
    for (const auto& name : kept)
        before[name] = parameters.getHostValue (parameters.getParameterIDFromName (name));

    const auto glideType = parameters.getParameterIDFromName ("GlideType");

    // One random draw could hit the old value by chance. Ten rounds make it unlikely that a
    // parameter which is not protected passes unnoticed.
    for (int round = 0; round < 10; ++round)
    {
        clickCommand ("randomizeButton");

        for (const auto& name : kept)
            EXPECT_EQ (parameters.getHostValue (parameters.getParameterIDFromName (name)), before[name]) << name;

        auto glide = parameters.getHostValue (glideType);
        // Glide type has three steps, so 0, 0.5 and 1 are its host values. Anything between them
        // would mean the random value was not moved to a step.
        EXPECT_TRUE (glide == 0.0f || glide == 0.5f || glide == 1.0f) << glide;
    }
}

TEST_F (EditorCommandsTest, PresetSourceChoosesAFolderWithoutMovingTheProcess)
{
    openEditor();
    // The working directory belongs to the whole process, which a plug-in shares with its host, so
    // choosing a folder must leave it alone.
    const auto workingDirectory = juce::File::getCurrentWorkingDirectory();

    // Menu items count from 1: item 2 is "Local folder" and item 1, used further down, is
    // "Hardware".
    dialogs->menuChoices = { 2 };
    dialogs->files = { folder };
    clickCommand ("presetSourceButton");

    ASSERT_EQ (dialogs->fileRequests.size(), 1u);
    EXPECT_EQ (dialogs->fileRequests[0].mode, QuorDialogs::FileMode::chooseFolder);
    EXPECT_EQ (dialogs->fileRequests[0].title, "Choose folder to open ");
    EXPECT_EQ (juce::File::getCurrentWorkingDirectory(), workingDirectory);
    EXPECT_EQ (processor->getSettings().getValue ("PresetSelectorFolder"), folder.getFullPathName());
    // The chooser's starting place becomes the parent of the chosen folder, while the selector
    // gets the folder itself.
    EXPECT_EQ (processor->getSettings().getValue ("CurrentWorkingDirectory"), folder.getParentDirectory().getFullPathName());
    // The click only marks the list and the selection as due; they are not rebuilt inside the
    // handler.
    EXPECT_TRUE (commands().isPresetListPending() && commands().isPresetSelectionPending());

    // The bank table is read again, so a slot file written meanwhile is listed.
    writePreset (PresetSelectorList::slotFile (processor->getFolders().getHardwareBankFolder(), 0), "Fresh");
    dialogs->menuChoices = { 1 };
    clickCommand ("presetSourceButton");
    EXPECT_EQ (processor->getSettings().getValue ("PresetSelectorFolder"), processor->getFolders().getHardwareBankFolder().getFullPathName());
    EXPECT_EQ (librarian().getHardwareBank().getPresetName (0), "Fresh");
    ASSERT_EQ (dialogs->menus.size(), 2u);
    EXPECT_EQ (dialogs->menus[0], (juce::StringArray { "Hardware", "Local folder" }));

    // Dismissed: nothing.
    clickCommand ("presetSourceButton");
    // The menu had no answer left, so it closed without a choice and the hardware folder chosen
    // before stays.
    EXPECT_EQ (processor->getSettings().getValue ("PresetSelectorFolder"), processor->getFolders().getHardwareBankFolder().getFullPathName());
}

//==============================================================================
TEST_F (EditorCommandsTest, StartupCheckShowsTheNoConnectionOverlayWithoutPorts)
{
    // The ports are emptied before the editor opens, so that it finds none from the start.
    ports->inputs.clear();
    ports->outputs.clear();
    auto& e = openEditor();

    // Opened by its own timer, about two seconds later.
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return e.getOverlay() != nullptr; }, 20000));
    EXPECT_EQ (e.getOverlay()->getKind(), WarningWindow::noConnection);
    EXPECT_TRUE (e.getOverlay()->isVisible());

    // A panel sound from the instrument takes it away; other overlays stay.
    e.handleCommandMessage (PluginAudioProcessorEditor::panelPresetArrivedCommand);
    EXPECT_FALSE (e.getOverlay()->isVisible());
    // Replaces the hidden overlay with one of another kind, which has nothing to do with the
    // connection and so must outlast the same command.
    e.warnAboutSync();
    e.handleCommandMessage (PluginAudioProcessorEditor::panelPresetArrivedCommand);
    EXPECT_TRUE (e.getOverlay()->isVisible());
}

TEST_F (EditorCommandsTest, TheInstrumentsAnswersReachTheEditor)
{
    auto& e = openEditor();
    e.showOverlay (std::make_unique<WarningWindow> (&e, WarningWindow::noConnection));

    // Its panel sound takes the no-connection overlay away.
    auto panel = asEditBuffer (preset ("From synth"));
    ports->deliver (juce::MidiMessage (panel.getData(), (int) panel.getSize()));
    // The message is delivered to the port and handled later on the message loop, so the overlay
    // does not go at once.
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return ! e.getOverlay()->isVisible(); }));

    // Its global settings start the editor's refresh from the settings.
    juce::MemoryBlock globals (524, true);
    auto* bytes = static_cast<juce::uint8*> (globals.getData());
    // The block starts out as zeros, so the header and the closing byte are all that need setting.
    // Byte 3 is 0x07 for global settings, where an edit-buffer dump has 0x04.
    bytes[0] = 0xf0; bytes[1] = 0x04; bytes[2] = 0x06; bytes[3] = 0x07; bytes[523] = 0xf7;
    ports->deliver (juce::MidiMessage (globals.getData(), (int) globals.getSize()));
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return e.isTimerRunning (PluginAudioProcessorEditor::settingsTimer); }));
}

TEST_F (EditorCommandsTest, StartupCheckRespectsThePortWarningSetting)
{
    ports->inputs.clear();
    ports->outputs.clear();
    // Set before the editor opens, so the setting is in place for the whole startup.
    processor->getSettings().setValue ("MidiPortWarnings", false);
    auto& e = openEditor();

    // The timer's callback is called by hand, which runs through forty ticks without waiting for
    // them.
    for (int tick = 0; tick < 40; ++tick)
        e.timerCallback (PluginAudioProcessorEditor::startupTimer);

    EXPECT_EQ (e.getOverlay(), nullptr);
}

TEST_F (EditorCommandsTest, StartupCheckWarnsAboutAnUnsyncedBankOnce)
{
    // The two counts lie on either side of the limit: with 15 files one slot is missing and the
    // bank counts as unsynced, with 16 it is complete.
    for (int slotFiles : { 15, 16 })
    {
        SCOPED_TRACE (slotFiles);
        // Emptied in each round, so no slot file is left over from the round before.
        processor->getFolders().getHardwareBankFolder().deleteRecursively();
        processor->getFolders().getHardwareBankFolder().createDirectory();
        for (int slot = 0; slot < slotFiles; ++slot)
            writePreset (PresetSelectorList::slotFile (processor->getFolders().getHardwareBankFolder(), slot), "Slot");

        auto& e = openEditor();
        e.getLibrarianPanel().slotDumpArrived();   // the instrument answered

        // Stops just short: after this many ticks nothing may have appeared, and the single tick
        // that follows makes the check.
        for (int tick = 0; tick < PluginAudioProcessorEditor::startupCheckTick; ++tick)
            e.timerCallback (PluginAudioProcessorEditor::startupTimer);
        EXPECT_EQ (e.getOverlay(), nullptr) << "nothing before the check's tick";

        e.timerCallback (PluginAudioProcessorEditor::startupTimer);

        if (slotFiles == 15)
        {
            ASSERT_NE (e.getOverlay(), nullptr);
            EXPECT_EQ (e.getOverlay()->getKind(), WarningWindow::needSync);
            // Hidden as by the user, so that a second warning would be seen as an overlay that is
            // visible again.
            e.getOverlay()->setVisible (false);
        }
        else
        {
            EXPECT_EQ (e.getOverlay(), nullptr);
        }

        for (int tick = 0; tick < 40; ++tick)
            e.timerCallback (PluginAudioProcessorEditor::startupTimer);
        EXPECT_TRUE (e.getOverlay() == nullptr || ! e.getOverlay()->isVisible()) << "the check runs once";
    }
}

TEST_F (EditorCommandsTest, AfterTheStartupChecksSyncWarningTheGlobalDumpsOwnWarningStaysAway)
{
    auto& e = openEditor();
    auto& librarian = e.getLibrarianPanel();

    // The instrument's global settings, with an empty bank folder: the librarian's own warning is due in three seconds.
    juce::MemoryBlock globals (525, true);
    auto* bytes = static_cast<juce::uint8*> (globals.getData());
    // The closing byte belongs at the last index, 524 in a block of 525.
    bytes[0] = 0xf0; bytes[1] = 0x04; bytes[2] = 0x06; bytes[3] = 0x07; bytes[524] = 0xf7;
    ports->deliver (juce::MidiMessage (globals.getData(), (int) globals.getSize()));
    // Makes sure that the second warning really is on its way; otherwise its absence later would
    // prove nothing.
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return librarian.isTimerRunning (BankTransfer::syncWarningTimer); }));

    // The startup check warns first, and the user clicks OK: the retrieve it asks for is still on its way.
    for (int tick = 0; tick <= PluginAudioProcessorEditor::startupCheckTick; ++tick)
        e.timerCallback (PluginAudioProcessorEditor::startupTimer);
    ASSERT_NE (e.getOverlay(), nullptr);
    ASSERT_EQ (e.getOverlay()->getKind(), WarningWindow::needSync);
    e.getOverlay()->setVisible (false);

    EXPECT_FALSE (librarian.isTimerRunning (BankTransfer::syncWarningTimer));
    // The callback is called even though its timer has stopped, as happens when a tick was already
    // due. It has to hold back the warning by itself too.
    librarian.timerCallback (BankTransfer::syncWarningTimer);
    testsupport::runMessageLoopFor (50);
    EXPECT_FALSE (e.getOverlay()->isVisible()) << "the warning the user answered came back";
}

TEST_F (EditorCommandsTest, AfterGlobalSettingsNoConnectionOverlaysStayAwayUntilTheSetupPageOpensWithoutATimerTickingMeanwhile)
{
    auto& e = openEditor();
    // Each call puts up a new overlay, so one that was hidden earlier cannot be mistaken for the
    // new one.
    const auto noConnection = [&] { e.showOverlay (std::make_unique<WarningWindow> (&e, WarningWindow::noConnection)); };
    const auto overlayHidden = [&] { return testsupport::runMessageLoopUntil ([&] { return ! e.getOverlay()->isVisible(); }); };
    // The stopped timer is checked after every step up to the Setup page, because a timer left
    // ticking would cost an idle editor processor time.
    const auto timerStopped = [&] { return testsupport::runMessageLoopUntil ([&] { return ! e.isTimerRunning (PluginAudioProcessorEditor::settingsTimer); }); };

    noConnection();
    e.globalSettingsArrived();
    EXPECT_TRUE (overlayHidden());
    EXPECT_TRUE (timerStopped()) << "nothing to do until a page or an overlay comes";

    noConnection();
    // No new settings have arrived since; those from before still count, and showing the overlay
    // is enough to have it taken away.
    EXPECT_TRUE (overlayHidden()) << "the settings still wait for the Setup page";
    EXPECT_TRUE (timerStopped());

    clickCommand ("preferencesButton");
    EXPECT_TRUE (timerStopped());
    noConnection();
    // Long enough for a refresh to hide the overlay if one were still due.
    testsupport::runMessageLoopFor (100);
    EXPECT_TRUE (e.getOverlay()->isVisible()) << "the page has taken the settings: overlays stay again";
    EXPECT_FALSE (e.isTimerRunning (PluginAudioProcessorEditor::settingsTimer));
}

TEST_F (EditorCommandsTest, ThePresetSelectorFollowsListingsWithItsTimerRestingInBetween)
{
    auto& e = openEditor();
    auto& librarian = e.getLibrarianPanel();
    auto* selector = dynamic_cast<juce::ComboBox*> (e.getControl ("presetSelector"));
    processor->getSettings().setValue ("PresetSelectorFolder", folder.getFullPathName());
    const auto timerRests = [&] { return testsupport::runMessageLoopUntil ([&] { return ! e.isTimerRunning (PluginAudioProcessorEditor::presetListTimer); }); };

    // The second round is the one that matters: the timer has come to rest by then and has to
    // start again for the new file.
    for (auto* name : { "One", "Two" })
    {
        writePreset (folder.getChildFile (juce::String (name) + ".syx"), name);
        librarian.getState().presetListChanged();   // as a listing of the library leaves it, with no parameter changed

        // "Two" sorts after "One", so the newest preset is the last entry in both rounds. On an
        // empty list the index is -1, which gives an empty text and so keeps the wait going.
        EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return selector->getItemText (selector->getNumItems() - 1) == name; })) << name;
        EXPECT_TRUE (timerRests()) << name;
    }
}

//==============================================================================
TEST_F (EditorCommandsTest, PreferencesOpenAFreshSetupPageEachClick)
{
    auto& e = openEditor();
    // Starts from the folded view, so that the height of 674 below shows that the page itself
    // unfolded the editor.
    e.setExpandView (false);

    clickCommand ("preferencesButton");
    auto* first = commands().getSetupPage();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getParentComponent(), &e);
    EXPECT_EQ (first->getBounds(), e.getLocalBounds());
    EXPECT_EQ (e.getHeight(), 674) << "the page works in the expanded view";
    // This stored name is what brings the page back when the next editor opens.
    EXPECT_EQ (processor->getSettings().getValue ("currentPanel"), "Setup");

    clickCommand ("preferencesButton");
    // Only the addresses are compared; the first page is not used again after the second click.
    EXPECT_NE (commands().getSetupPage(), first);
    EXPECT_EQ (commands().getSetupPage()->getParentComponent(), &e);
    testsupport::runMessageLoopFor (50);

    // The next editor opens on the Setup page again.
    auto& reopened = openEditor();
    // The helper asks the fixture's current editor, so this is the page of the editor just opened,
    // shown without a click.
    ASSERT_NE (commands().getSetupPage(), nullptr);
    EXPECT_TRUE (commands().getSetupPage()->isVisible());
    EXPECT_EQ (reopened.getHeight(), 674);
}
