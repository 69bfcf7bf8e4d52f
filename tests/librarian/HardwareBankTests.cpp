/*
 * Exercises the librarian's table of 16 hardware slots, each backed by a preset file in one
 * folder, on a real processor with fake MIDI ports and recorded dialogs. A rename, a drop or a
 * double click enters through the table, changes slot files and the modified flags in the shared
 * state, and may send MIDI; the tests compare the files' bytes, the names shown, the flags and the
 * bytes sent. The table lists the folder when it is told to, so a file changed on disk needs
 * reloadFolder() before its row follows. The last tests drive the file-swapping class without a
 * panel.
 */
#include "BankDump.h"
#include "DragDescription.h"
#include "HardwareBank.h"
#include "HardwareBankSlotFiles.h"
#include "HardwareBankWriter.h"
#include "PanelLibrarian.h"
#include "PresetCategoryFile.h"
#include "PresetsDisplay.h"
#include "ProcessorFixture.h"
#include "RecordingStateListener.h"
#include "HostileFiles.h"

#include <atomic>
#include <future>

namespace
{
    // Holds a value apart from the name, so a test can tell whether a slot kept its sound when its
    // name changed.
    constexpr size_t markerWord = 18;

    /** A complete preset dump named `name`, its sound marked by `marker` (the volume envelope's attack). */
    juce::MemoryBlock presetDump (const juce::String& name, int marker = 0)
    {
        SysexReader record;
        record.setPresetName (name);
        record.setWord (markerWord, (juce::uint16) marker);
        // The checksum covers the name and the marker, so it comes after both, and the dump bytes
        // are written last from the finished words.
        record.ComputePresetChecksum();
        record.fillMemoryFromPreset();
        return record.getDump();
    }

    juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        // A file that cannot be read gives an empty block.
        file.loadFileAsData (bytes);
        return bytes;
    }

    /** A processor on fake ports, the librarian panel on it and the 16 slot files "Slot 0" to "Slot 15". */
    struct HardwareBankTest : ProcessorFixture
    {
        // The order of these members matters: the panel is built on the processor and the listener
        // on the panel's state, and C++ destroys them in reverse, so the listener goes first and
        // the processor last.
        std::unique_ptr<PluginAudioProcessor> processor = make();
        juce::File folder = processor->getFolders().getHardwareBankFolder();
        std::unique_ptr<PanelLibrarian> panel;
        std::unique_ptr<RecordingStateListener> told;

        HardwareBankTest()
        {
            // The files exist before the panel opens, so its first listing already finds all 16.
            for (int slot = 0; slot < BankDump::numSlots; ++slot)
                writeSlot (slot, presetDump ("Slot " + juce::String (slot), slot));

            // Auto-send would clear the modified marks these tests look at; it has tests of its own.
            processor->getSettings().setValue ("AutoSend", 0);
            openPanel();
            // Drops whatever was sent while opening, so each test sees only the messages it
            // caused.
            ports->clearSent();
        }

        void openPanel()
        {
            // The listener hangs on the old panel's state and has to go before that panel is
            // replaced.
            told.reset();
            panel = std::make_unique<PanelLibrarian> (processor.get());
            told = std::make_unique<RecordingStateListener> (state());
            // Gives the table room for 16 rows of 20 pixels, so every slot has a cell component.
            bank().setBounds (0, 0, 290, 322);
        }

        HardwareBank& bank() const    { return panel->getHardwareBank(); }
        LibrarianState& state() const    { return panel->getState(); }
        juce::File slotFile (int slot) const    { return folder.getChildFile (BankDump::slotFileName (slot)); }
        void writeSlot (int slot, const juce::MemoryBlock& bytes) const    { ASSERT_TRUE (slotFile (slot).replaceWithData (bytes.getData(), bytes.getSize())); }
        juce::String nameIn (const juce::File& file) const    { return SysexReader (file).getPresetName(); }

        HardwareBank::ValueCustomComponent& cell (int row) const
        {
            // Throws when the row has no cell, which fails the test with the row number instead of
            // dereferencing null.
            auto* found = bank().nameCell (row);
            if (found == nullptr)
                throw std::runtime_error ("no name cell in row " + std::to_string (row));
            return *found;
        }

        juce::StringArray shownNames() const
        {
            juce::StringArray names;
            for (int row = 0; row < bank().getNumRows(); ++row)
                names.add (cell (row).getLabel().getText());
            return names;
        }

        void drop (const juce::String& description, int row) const
        {
            // No source component is given: the table has to act on the description and the row
            // alone.
            juce::DragAndDropTarget::SourceDetails details (description, nullptr, {});
            bank().itemDropped (details, row);
        }

        /** Library presets in a folder of the library, each a preset named after its file. */
        juce::Array<juce::File> libraryPresets (const juce::StringArray& names) const
        {
            juce::Array<juce::File> files;
            for (auto& name : names)
            {
                auto file = processor->getFolders().getLibraryFolder().getChildFile ("My Sounds").getChildFile (name + ".syx");
                // Marker 100 lies above the slots' markers 0 to 15, so a library sound cannot be
                // taken for a slot's own.
                auto dump = presetDump (name, 100);
                // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value
                // and this function has one to return.
                EXPECT_TRUE (file.getParentDirectory().createDirectory());
                EXPECT_TRUE (file.replaceWithData (dump.getData(), dump.getSize()));
                files.add (file);
            }
            return files;
        }

        juce::MouseEvent mouse (juce::ModifierKeys mods, int clicks = 1) const
        {
            return { juce::Desktop::getInstance().getMainMouseSource(), {}, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                     &bank(), &bank(), juce::Time(), {}, juce::Time(), clicks, false };
        }

        // The expected dialog as the recorder keeps it: title and text joined by a bar.
        static juce::String copyFailure()    { return "Error : Quor Tembrel|Couldn't copy file.\nPlease try again"; }

        std::vector<juce::String> programChangesSent() const
        {
            std::vector<juce::String> sent;
            for (auto& text : sentHex())
                if (text.startsWith ("C"))
                    sent.push_back (text);
            return sent;
        }

        /** The editor hands Return and Escape to its listeners through the message queue: a
            message posted after the key runs once they have had them. */
        void pressInEditor (int row, const juce::KeyPress& key) const
        {
            cell (row).getEditor().keyPressed (key);
            // Shared with the posted callback: should the wait time out, a callback that runs
            // later still writes to a live flag.
            auto handled = std::make_shared<std::atomic<bool>> (false);
            juce::MessageManager::callAsync ([handled] { *handled = true; });
            ASSERT_TRUE (testsupport::runMessageLoopUntil ([handled] { return handled->load(); }));
        }
    };
}

//==============================================================================
TEST_F (HardwareBankTest, ListsTheSlotFilesInNaturalOrderAndMovesLaterFilesUpOverAGap)
{
    EXPECT_EQ (bank().getNumRows(), 16);
    // Whole pixels: 322 / 16 gives 20.
    EXPECT_EQ (bank().getTable().getRowHeight(), 322 / 16) << "16 rows fill the table";
    EXPECT_EQ (shownNames()[0], "Slot 0");
    EXPECT_EQ (shownNames()[15], "Slot 15");
    EXPECT_EQ (bank().getSlotFiles()[5], slotFile (5));

    // Other files never become rows: not a preset file, and a writer's hidden temporary file.
    ASSERT_TRUE (folder.getChildFile ("notes.txt").replaceWithText ("x"));
    ASSERT_TRUE (folder.getChildFile (".1-1_temp12ab.syx").replaceWithText ("x"));
    ASSERT_TRUE (slotFile (6).deleteFile());   // 2-3.syx
    // Slot 6 is gone, so the later files move up: row 6 now stands for slot 7. Code that needs a
    // file must go through getSlotFiles() and not work it out from the row number.
    bank().reloadFolder();

    EXPECT_EQ (bank().getNumRows(), 15);
    EXPECT_EQ (bank().getSlotFiles().size(), 15);
    EXPECT_EQ (shownNames()[5], "Slot 5");
    EXPECT_EQ (shownNames()[6], "Slot 7");     // 2-4.syx
    EXPECT_EQ (bank().getSlotFiles()[6], slotFile (7));
    EXPECT_EQ (shownNames()[14], "Slot 15");
    EXPECT_TRUE (told->heard ("list"));
    EXPECT_TRUE (told->heard ("selection"));

    // A file that is no preset still gets a row, without a name.
    writeSlot (6, juce::MemoryBlock (10, true));
    bank().reloadFolder();
    EXPECT_EQ (shownNames()[6], "(no name)");

    ASSERT_TRUE (folder.deleteRecursively());
    bank().reloadFolder();
    EXPECT_EQ (bank().getNumRows(), 0);
    EXPECT_TRUE (bank().getSlotFiles().isEmpty());
}

// JUCE's own directory scanner overruns the heap on these names: the table must list on raw bytes.
TEST_F (HardwareBankTest, SlotFilesWhoseNamesAreNotTextGetNoRow)
{
    // The files carry a valid preset named "Impostor", so if one of them were listed, its name
    // would show up among the rows.
    hostilefiles::NonTextEntries raw;
    const auto dump = presetDump ("Impostor", 3);
    raw.make (folder, ".syx", false, std::string (static_cast<const char*> (dump.getData()), dump.getSize()));

    // Repeated, since damage done by one listing may come to light only in a later one.
    for (int round = 0; round < 3; ++round)
        bank().reloadFolder();

    EXPECT_EQ (bank().getNumRows(), 16);
    EXPECT_EQ (shownNames()[0], "Slot 0");
    EXPECT_EQ (shownNames()[15], "Slot 15");
    EXPECT_FALSE (shownNames().contains ("Impostor"));
}

TEST_F (HardwareBankTest, SpecialFilesWhereTheLibrarianReadsAreSkippedWithoutBlockingItsStart)
{
    auto libraryFolder = processor->getFolders().getLibraryFolder().getChildFile ("Special");
    auto preset = presetDump ("Library Sound");
    ASSERT_TRUE (libraryFolder.createDirectory());
    ASSERT_TRUE (libraryFolder.getChildFile ("Good.syx").replaceWithData (preset.getData(), preset.getSize()));

    for (const auto& c : hostilefiles::allKinds)
    {
        // One special file in each place read at the start: a slot, the library folder and the
        // categories file.
        hostilefiles::make (slotFile (3), c.kind);
        hostilefiles::make (libraryFolder.getChildFile ("Special.syx"), c.kind);
        hostilefiles::make (processor->getPresetCategoriesFile(), c.kind);

        {
            // Lives in this block only, so it watches the opening and the library listing but not
            // the checks after them.
            hostilefiles::HangGuard guard ("the librarian opening beside special files");
            openPanel();
            panel->getPresetsDisplay().loadData (libraryFolder);
        }

        // Slot 3 gets no row and row 3 shows the next file, the same as for a missing slot.
        EXPECT_EQ (bank().getNumRows(), 15) << c.name;
        EXPECT_FALSE (bank().getSlotFiles().contains (slotFile (3))) << c.name;
        EXPECT_EQ (shownNames()[3], "Slot 4") << c.name;
        EXPECT_EQ (panel->getPresetsDisplay().getNumRows(), 1) << c.name;

        // The bank assembled for the instrument takes what is there and leaves the slot blank.
        auto bankDump = BankDump::assembleFromSlotFiles (folder);
        EXPECT_TRUE (BankDump::isValid (bankDump)) << c.name;
    }
}

TEST_F (HardwareBankTest, RenamingStoresTheLegalNameAndMarksTheSlot)
{
    struct Case { const char* typed; const char* stored; bool modified; };
    // A slash becomes # and a dot becomes _. The long name is cut to its first 16 characters,
    // while an empty or blank name counts as no rename and leaves the slot unmarked.
    const Case cases[] = {
        { "My/Preset.1", "My#Preset_1", true },
        { "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP", true },   // the editor stops at 16 characters
        { "", "Slot 4", false },                                // no name: nothing changes
        { "   ", "Slot 4", false },
    };

    for (const auto& c : cases)
    {
        // Puts back the file and the flags, then the row, because all three carry over from the
        // case before.
        writeSlot (4, presetDump ("Slot 4", 4));
        state().clearModifiedSlots();
        bank().reloadFolder();

        bank().enterEditing (&cell (4));
        auto& editor = cell (4).getEditor();
        ASSERT_TRUE (editor.isVisible()) << c.typed;
        EXPECT_FALSE (cell (4).getLabel().isVisible());
        EXPECT_EQ (editor.getText(), "Slot 4");

        editor.selectAll();
        // Goes through the editor's own input rules, which setting the text directly might pass
        // by. The selection made before lets it replace the old name.
        editor.insertTextAtCaret (c.typed);
        pressInEditor (4, juce::KeyPress (juce::KeyPress::returnKey));

        EXPECT_EQ (nameIn (slotFile (4)), c.stored) << c.typed;
        EXPECT_EQ (cell (4).getLabel().getText(), c.stored) << c.typed;
        // Only the name may change: word 18 still holds the slot's own marker.
        EXPECT_EQ (SysexReader (slotFile (4)).getWord (markerWord), 4) << "the slot keeps its sound: " << c.typed;
        EXPECT_EQ (state().isSlotModified (4), c.modified) << c.typed;
        EXPECT_FALSE (cell (4).getEditor().isVisible()) << c.typed;
        EXPECT_TRUE (cell (4).getLabel().isVisible()) << c.typed;
    }

    for (int slot = 0; slot < 16; ++slot)
        if (slot != 4)
            EXPECT_EQ (nameIn (slotFile (slot)), "Slot " + juce::String (slot));
}

TEST_F (HardwareBankTest, ReturnWithAnUnchangedNameKeepsEditingUntilEscapeOrANewSelection)
{
    const auto before = bytesOf (slotFile (2));
    bank().enterEditing (&cell (2));
    // Return on an unchanged name is no rename, so nothing is written or marked, and the editor
    // stays open.
    pressInEditor (2, juce::KeyPress (juce::KeyPress::returnKey));

    EXPECT_TRUE (cell (2).getEditor().isVisible());
    EXPECT_EQ (bytesOf (slotFile (2)), before);
    EXPECT_FALSE (state().isSlotModified (2));

    pressInEditor (2, juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (cell (2).getEditor().isVisible());
    EXPECT_TRUE (cell (2).getLabel().isVisible());

    // Only one cell edits at a time, and a change of selection ends it.
    bank().enterEditing (&cell (2));
    bank().enterEditing (&cell (3));
    EXPECT_FALSE (cell (2).getEditor().isVisible());
    EXPECT_TRUE (cell (3).getEditor().isVisible());
    bank().getTable().selectRow (7);
    EXPECT_FALSE (cell (3).getEditor().isVisible());
}

TEST_F (HardwareBankTest, RenamingStartsFromTheMenuAfterTheClickOrFromAnAltClick)
{
    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
    // The first menu is dismissed with 0 and the second answered with 1, the Rename entry, so the
    // same click is tried with both results.
    dialogs->menuChoices = { 0, 1 };

    // Dismissed, then chosen: the menu opens only once the click is over.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        bank().cellClicked (5, HardwareBank::nameColumn, mouse (right));
        // Checked before the message loop runs: the menu must not open from within the click
        // handler.
        EXPECT_EQ (dialogs->menus.size(), (size_t) attempt) << "not inside the click";
        ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return dialogs->menus.size() == (size_t) attempt + 1; }));
        EXPECT_EQ (dialogs->menus.back(), juce::StringArray { "Rename" });
        // The menu is tied to the label and at least as wide, so it opens at the clicked row.
        EXPECT_EQ (dialogs->menuOptions.back().getTargetComponent(), &cell (5).getLabel());
        EXPECT_EQ (dialogs->menuOptions.back().getMinimumWidth(), cell (5).getLabel().getWidth());
        EXPECT_EQ (dialogs->menuOptions.back().getMaximumNumColumns(), 3);
    }

    EXPECT_TRUE (cell (5).getEditor().isVisible());
    EXPECT_EQ (cell (5).getEditor().getText(), "Slot 5");

    bank().cellClicked (8, HardwareBank::nameColumn, mouse (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier));
    EXPECT_FALSE (cell (5).getEditor().isVisible());
    EXPECT_TRUE (cell (8).getEditor().isVisible());

    // A click with the command key held is left to the table's selection.
    bank().exitEditing();
    bank().cellClicked (8, HardwareBank::nameColumn, mouse (juce::ModifierKeys::commandModifier | juce::ModifierKeys::altModifier));
    EXPECT_FALSE (cell (8).getEditor().isVisible());
}

TEST_F (HardwareBankTest, RenamingTheLoadedSlotWritesTheEditorsSoundIntoIt)
{
    SysexReader edited (slotFile (3));
    edited.setWord (markerWord, 12345);   // the sound as changed in the editor, not yet saved
    // The processor now holds a sound that differs from the file, and the state knows which slot
    // it came from. Both are needed for the rename to take its sound from the editor.
    processor->loadPreset (edited, false);
    state().setLoadedPresetFile (slotFile (3));

    // Must write the processor's words under the new name. Renaming the file's own contents would
    // bring back marker 3 and lose the 12345.
    bank().setPresetName (3, "Edited");

    SysexReader stored (slotFile (3));
    EXPECT_EQ (stored.getPresetName(), "Edited");
    EXPECT_EQ (stored.getWord (markerWord), 12345);
    EXPECT_EQ (processor->getCurrentPreset().getPresetName(), "Edited");
    EXPECT_TRUE (state().isSlotModified (3));

    // Another slot keeps its own sound.
    bank().setPresetName (8, "Other");
    EXPECT_EQ (SysexReader (slotFile (8)).getWord (markerWord), 8);
    EXPECT_EQ (processor->getCurrentPreset().getPresetName(), "Edited");
}

TEST_F (HardwareBankTest, TheLoadedSlotIsGoldAndAChangedSlotGreyItalic)
{
    state().setLoadedPresetFile (slotFile (5));
    state().setSlotModified (9, true);
    // The colours are checked after a reload, since the flags alone need not have refreshed the
    // labels.
    bank().reloadFolder();

    EXPECT_EQ (cell (5).getLabel().findColour (juce::Label::textColourId), juce::Colours::gold);
    EXPECT_EQ (cell (6).getLabel().findColour (juce::Label::textColourId), juce::Colours::whitesmoke);
    EXPECT_EQ (cell (9).getLabel().findColour (juce::Label::textColourId), juce::Colours::lightgrey);
    EXPECT_TRUE (cell (9).getLabel().getFont().isItalic());
    EXPECT_FALSE (cell (5).getLabel().getFont().isItalic());

    // Changed wins over loaded.
    state().setSlotModified (5, true);
    bank().reloadFolder();
    EXPECT_EQ (cell (5).getLabel().findColour (juce::Label::textColourId), juce::Colours::lightgrey);
    EXPECT_EQ (cell (5).getLabel().getFont().getHeight(), 15.0f);

    // Drawn slanted: an upright face merely called italic would draw "l" as narrow as ever.
    const auto inkWidth = [] (const juce::Font& font)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, "l", 0.0f, 0.0f);
        juce::Path ink;
        glyphs.createPath (ink);
        return ink.getBounds().getWidth();
    };
    const auto italic = cell (9).getLabel().getFont();
    // Guards the comparison after it: with no ink at all, both widths would be zero.
    ASSERT_GT (inkWidth (italic.withStyle (juce::Font::plain)), 0.0f) << italic.getTypefaceName() << " is installed";
    EXPECT_GT (inkWidth (italic), inkWidth (italic.withStyle (juce::Font::plain)) * 1.5f);
}

//==============================================================================
TEST_F (HardwareBankTest, ADoubleClickLoadsTheSlotAndSwitchesTheInstrumentToIt)
{
    processor->getSettings().setValue ("MIDI_CH_IN", 4);
    // The setting counts channels from 0 and the processor from 1. The change arrives through the
    // message loop, so the test waits for it, and only then clears what was sent.
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return processor->getMidiChannel() == 5; }));
    ports->clearSent();

    bank().cellDoubleClicked (10, HardwareBank::nameColumn, mouse ({}, 2));

    EXPECT_EQ (processor->getCurrentPreset().getPresetName(), "Slot 10");
    EXPECT_EQ (processor->getCurrentPreset().getWord (markerWord), 10);
    // C4 is a program change on channel 5 and 0A is row 10.
    EXPECT_EQ (programChangesSent(), std::vector<juce::String> { "C40A" });
    EXPECT_EQ (state().getActiveBankRow(), 10);
    EXPECT_EQ (state().getLoadedPresetFile(), slotFile (10));
    EXPECT_TRUE (told->heard ("list"));

    // Return loads the selected row the same way.
    ports->clearSent();
    bank().returnKeyPressed (1);
    EXPECT_EQ (processor->getCurrentPreset().getPresetName(), "Slot 1");
    EXPECT_EQ (programChangesSent(), std::vector<juce::String> { "C401" });
}

TEST_F (HardwareBankTest, AsksTheInstrumentForTheSlotOnlyForAnUnchangedSlotOutsideLogic)
{
    struct Case { bool logic, modified, asks; };
    // Asking needs both an unmodified slot and a host other than Logic. For a modified slot the
    // file is ahead of the instrument, and its answer would bring back the older sound.
    const Case cases[] = { { false, false, true }, { true, false, false }, { false, true, false }, { true, true, false } };

    for (const auto& c : cases)
    {
        host->logic = c.logic;
        state().setSlotModified (6, c.modified);
        ports->clearSent();
        bank().sendProgramChange (6);

        EXPECT_EQ (bank().asksInstrumentAfterProgramChange (6), c.asks) << c.logic << c.modified;
        EXPECT_EQ (programChangesSent(), std::vector<juce::String> { "C006" }) << "the program change goes out in every case";
    }

    // Rows beyond the bank send nothing.
    ports->clearSent();
    // One past the last slot and one before the first.
    bank().sendProgramChange (16);
    bank().sendProgramChange (-1);
    EXPECT_TRUE (programChangesSent().empty());
}

TEST_F (HardwareBankTest, LoadingASlotWithoutAFileOnlyMarksTheRow)
{
    const auto before = processor->getCurrentPreset().getPresetName();
    // The table is not reloaded, so row 12 still exists without a file behind it. The row becomes
    // active and the current sound stays.
    ASSERT_TRUE (slotFile (12).deleteFile());   // gone since the table was listed

    bank().loadHardwarePreset (12);
    EXPECT_EQ (state().getActiveBankRow(), 12);
    EXPECT_EQ (processor->getCurrentPreset().getPresetName(), before);

    bank().loadHardwarePreset (40);
    EXPECT_EQ (state().getActiveBankRow(), 40);
}

//==============================================================================
TEST_F (HardwareBankTest, DropsDescribeAndSwapSlots)
{
    juce::SparseSet<int> rows;
    // Rows 3 and 4, as the end is exclusive. This table counts from 0 in its descriptions, unlike
    // the categories table, which counts from 1.
    rows.addRange ({ 3, 5 });
    EXPECT_EQ (bank().getDragSourceDescription (rows).toString(), "HardwareBank3 HardwareBank4");

    // Row 2 onto row 9: 1-3.syx and 3-2.syx exchange their contents.
    const auto third = bytesOf (slotFile (2)), ninth = bytesOf (slotFile (9));
    bank().getTable().selectRow (2);
    drop ("HardwareBank2", 9);

    EXPECT_EQ (bytesOf (slotFile (2)), ninth);
    EXPECT_EQ (bytesOf (slotFile (9)), third);
    EXPECT_EQ (shownNames()[2], "Slot 9");
    EXPECT_EQ (shownNames()[9], "Slot 2");
    EXPECT_TRUE (state().isSlotModified (2));
    EXPECT_TRUE (state().isSlotModified (9));
    EXPECT_EQ (bank().getTable().getNumSelectedRows(), 0);
    EXPECT_TRUE (dialogs->shown.isEmpty());

    // Rows 14 and 15 onto row 15: the second token would land beyond the bank and is skipped.
    const auto fourteenth = bytesOf (slotFile (14)), fifteenth = bytesOf (slotFile (15));
    // The first token goes to the row of the drop and the next one to the row after it: 14 swaps
    // with 15, while 15 would need row 16.
    drop ("HardwareBank14 HardwareBank15", 15);
    EXPECT_EQ (bytesOf (slotFile (15)), fourteenth);
    EXPECT_EQ (bytesOf (slotFile (14)), fifteenth);
    EXPECT_FALSE (state().isSlotModified (13));

    // A drop below the rows and other descriptions change nothing.
    const auto seventh = bytesOf (slotFile (7));
    drop ("HardwareBank7", -1);
    drop ("CategoriesEditor:3", 7);
    // The prefix is right but the number lies outside the bank, so it must be ignored like a
    // foreign description.
    drop ("HardwareBank99", 7);
    EXPECT_EQ (bytesOf (slotFile (7)), seventh);
    EXPECT_FALSE (state().isSlotModified (7));
    EXPECT_EQ (bank().getNumRows(), 16);

    // A slot dropped on its own row keeps its file and is marked, to be sent again.
    drop ("HardwareBank7", 7);
    EXPECT_EQ (bytesOf (slotFile (7)), seventh);
    EXPECT_TRUE (state().isSlotModified (7));
    EXPECT_TRUE (dialogs->shown.isEmpty());
}

TEST_F (HardwareBankTest, LibraryPresetsDroppedOnRow14FillOnlyTheLastTwoSlots)
{
    auto files = libraryPresets ({ "Pad", "Bass", "Lead" });
    const auto thirteenth = bytesOf (slotFile (13));
    // Files take rows from the drop downwards: Pad goes to 14, Bass to 15, and Lead would need 16
    // and is left out without a dialog.
    drop (DragDescription::forLibraryFiles (files), 14);

    EXPECT_EQ (bytesOf (slotFile (14)), bytesOf (files[0]));
    EXPECT_EQ (bytesOf (slotFile (15)), bytesOf (files[1]));
    EXPECT_EQ (bytesOf (slotFile (13)), thirteenth);
    EXPECT_EQ (shownNames()[14], "Pad");
    EXPECT_EQ (shownNames()[15], "Bass");
    EXPECT_TRUE (state().isSlotModified (14));
    EXPECT_TRUE (state().isSlotModified (15));
    EXPECT_FALSE (state().isSlotModified (13));
    EXPECT_EQ (bank().getNumRows(), 16);
    EXPECT_TRUE (dialogs->shown.isEmpty());
    EXPECT_TRUE (files[2].existsAsFile()) << "a library drop copies";
}

TEST_F (HardwareBankTest, ALibraryDropThatCannotLandIsReportedAndChangesNoSlot)
{
    auto files = libraryPresets ({ "Pad", "Bass" });
    const auto before = bytesOf (slotFile (0));

    // On no row: the first preset has no slot, the second lands on row 0.
    drop (DragDescription::forLibraryFiles ({ files[0] }), -1);
    EXPECT_EQ (dialogs->shown, juce::StringArray { copyFailure() });
    dialogs->closeAll();
    // Targets are counted from the row of the drop, so the two files aim at -1 and 0: one is
    // reported, the other stored. The list of dialogs keeps growing through this test, as closing
    // them does not empty it.
    drop (DragDescription::forLibraryFiles (files), -1);
    EXPECT_EQ (dialogs->shown.size(), 2);
    EXPECT_EQ (bytesOf (slotFile (0)), bytesOf (files[1]));
    EXPECT_TRUE (state().isSlotModified (0));
    EXPECT_FALSE (state().isSlotModified (1));
    dialogs->closeAll();
    // Puts slot 0 back by hand, file and flag, because the next step checks that it stays
    // unchanged.
    writeSlot (0, before);
    state().setSlotModified (0, false);

    // A file that is no preset dump never replaces a slot.
    auto bankFile = processor->getFolders().getLibraryFolder().getChildFile ("My Sounds/Whole bank.syx");
    // Has the extension of a preset but the size of a whole bank, so the contents must be checked
    // and not just the name.
    ASSERT_TRUE (bankFile.replaceWithData (juce::MemoryBlock (BankDump::size, true).getData(), BankDump::size));
    drop (DragDescription::forLibraryFiles ({ bankFile }), 0);
    EXPECT_EQ (bytesOf (slotFile (0)), before);
    EXPECT_FALSE (state().isSlotModified (0));
    EXPECT_EQ (dialogs->shown.size(), 3);
    dialogs->closeAll();

    // A preset deleted since the drag began is reported; the next one still lands in its own slot.
    auto gone = libraryPresets ({ "Gone" })[0];
    // The description is built while the file still exists, as at the start of a drag; the
    // deletion comes between drag and drop.
    const auto description = DragDescription::forLibraryFiles ({ gone, files[1] });
    ASSERT_TRUE (gone.deleteFile());
    drop (description, 2);
    // Slot 2 stays as it was, and the second file keeps its place at row 3 instead of moving up
    // into the gap.
    EXPECT_FALSE (state().isSlotModified (2));
    EXPECT_EQ (bytesOf (slotFile (3)), bytesOf (files[1]));
    EXPECT_TRUE (state().isSlotModified (3));
    EXPECT_EQ (dialogs->shown.size(), 4);
    dialogs->closeAll();

    // A slot that cannot be replaced (a folder in its place, even root cannot rename over it):
    // the other dropped preset still lands.
    ASSERT_TRUE (slotFile (5).deleteFile());
    // A folder with something in it takes the slot file's path, so replacing the file fails.
    ASSERT_TRUE (slotFile (5).getChildFile ("inside").create());
    drop (DragDescription::forLibraryFiles (files), 5);   // row 5 is still listed as 2-2.syx
    EXPECT_TRUE (slotFile (5).getChildFile ("inside").existsAsFile());
    EXPECT_FALSE (state().isSlotModified (5));
    EXPECT_EQ (bytesOf (slotFile (6)), bytesOf (files[1]));
    EXPECT_TRUE (state().isSlotModified (6));
    EXPECT_EQ (dialogs->shown.size(), 5);
    EXPECT_TRUE (dialogs->shown[4] == copyFailure());
}

TEST_F (HardwareBankTest, AFailedSwapIsReportedAndLeavesBothSlotsWhole)
{
    const auto third = bytesOf (slotFile (2));
    ASSERT_TRUE (slotFile (9).deleteFile());
    // The same obstacle in one half of a swap: slot 2 is writable, yet it must keep its bytes and
    // its flag because slot 9 cannot take its part.
    ASSERT_TRUE (slotFile (9).getChildFile ("inside").create());

    drop ("HardwareBank2", 9);   // row 9 is still listed as 3-2.syx

    EXPECT_EQ (dialogs->shown, juce::StringArray { copyFailure() });
    EXPECT_EQ (bytesOf (slotFile (2)), third);
    EXPECT_FALSE (state().isSlotModified (2));
    EXPECT_FALSE (state().isSlotModified (9));
}

TEST_F (HardwareBankTest, WithAutoSendRenamesAndDropsSendTheChangedSlotsAndClearTheirMarks)
{
    processor->chooseActiveInstance();
    // Set without a notification, so turning the button on does not send anything by itself.
    panel->getButton (PanelLibrarian::PanelButton::autoSend).setToggleState (true, juce::dontSendNotification);

    // The slots of the preset dumps sent, in order, each checked against its file, once the sending ended.
    const auto slotsSent = [this]
    {
        // Slots go out after the drop has returned, so the messages are read once the panel
        // reports that it has finished.
        EXPECT_TRUE (testsupport::runMessageLoopUntil ([this] { return ! panel->isSendingSlots(); }));
        std::vector<int> slots;
        for (const auto& m : ports->allSent())
        {
            const auto* b = m.getRawData();
            // Picks out full preset dumps addressed to a bank slot, with the slot number in byte
            // 5; other messages do not count.
            if (m.getRawDataSize() == SysexReader::dumpSize && b[3] == 0x05 && b[4] == 0x01)
            {
                const int slot = b[5];
                slots.push_back (slot);
                const auto file = bytesOf (slotFile (slot));
                // Compared from offset 23 on, as the header says where a dump goes and may differ
                // between the file and the message.
                EXPECT_EQ (juce::MemoryBlock (b + 23, file.getSize() - 23),
                           juce::MemoryBlock (static_cast<const char*> (file.getData()) + 23, file.getSize() - 23)) << slot;
            }
        }
        // Cleared so that the next call sees only what the next action sent.
        ports->clearSent();
        return slots;
    };
    const auto noneMarked = [this]
    {
        for (int slot = 0; slot < 16; ++slot)
            if (state().isSlotModified (slot))
                return false;
        return true;
    };

    bank().enterEditing (&cell (4));
    cell (4).getEditor().selectAll();
    cell (4).getEditor().insertTextAtCaret ("Renamed");
    pressInEditor (4, juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (slotsSent(), std::vector<int> { 4 });
    // The flag goes once the slot has been sent, because file and instrument then hold the same
    // preset.
    EXPECT_TRUE (noneMarked());

    drop ("HardwareBank2", 9);
    EXPECT_EQ (slotsSent(), (std::vector<int> { 2, 9 }));
    EXPECT_TRUE (noneMarked());

    drop (DragDescription::forLibraryFiles (libraryPresets ({ "Pad", "Bass" })), 14);
    EXPECT_EQ (slotsSent(), (std::vector<int> { 14, 15 }));
    EXPECT_TRUE (noneMarked());

    // A slot dropped on itself is marked although its file stays the same, which makes this a way
    // to send it again.
    drop ("HardwareBank6", 6);
    EXPECT_EQ (slotsSent(), std::vector<int> { 6 });
    EXPECT_TRUE (noneMarked());

    // Without an open output nothing goes out and the changed slot stays marked.
    processor->closeMidiPorts();
    drop ("HardwareBank0", 1);
    EXPECT_TRUE (slotsSent().empty());
    EXPECT_TRUE (state().isSlotModified (0) && state().isSlotModified (1));
}

//==============================================================================
TEST_F (HardwareBankTest, TheChangedSlotsOutliveTheEditor)
{
    state().setSlotModified (0, true);
    state().setSlotModified (15, true);
    // The listener has to leave before the panel whose state it listens to. What remains after
    // that is in the processor's settings, and a new panel must start from there.
    told.reset();
    panel.reset();

    auto stored = processor->getSettings().getXmlValue ("modifiedRows");
    ASSERT_NE (stored, nullptr);
    // One attribute for each slot, named by its number and holding 0 or 1, in slot order.
    ASSERT_EQ (stored->getNumAttributes(), 16);
    for (int row = 0; row < 16; ++row)
    {
        EXPECT_EQ (stored->getAttributeName (row), juce::String (row));
        EXPECT_EQ (stored->getAttributeValue (row), row == 0 || row == 15 ? "1" : "0") << row;
    }

    openPanel();
    for (int row = 0; row < 16; ++row)
        EXPECT_EQ (state().isSlotModified (row), row == 0 || row == 15) << row;

    // The editor's one-flag store changes only that flag in the setting.
    bank().setRowModified (3, true);
    stored = processor->getSettings().getXmlValue ("modifiedRows");
    EXPECT_TRUE (stored->getBoolAttribute ("3"));
    EXPECT_TRUE (stored->getBoolAttribute ("15"));
    EXPECT_FALSE (state().isSlotModified (3)) << "the caller sets the table's own flag";
}

//==============================================================================
namespace
{
    struct SlotFilesTest : ::testing::Test
    {
        juce::File folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Hardware bank");
        juce::File first = folder.getChildFile ("1-1.syx"), second = folder.getChildFile ("1-2.syx");
        juce::MemoryBlock firstBytes = presetDump ("First", 1), secondBytes = presetDump ("Second", 2);

        SlotFilesTest()
        {
            EXPECT_TRUE (folder.createDirectory());
            EXPECT_TRUE (first.replaceWithData (firstBytes.getData(), firstBytes.getSize()));
            EXPECT_TRUE (second.replaceWithData (secondBytes.getData(), secondBytes.getSize()));
        }

        // Each test builds the folder anew, so it must be gone before the next fixture starts.
        ~SlotFilesTest() override    { folder.deleteRecursively(); }

        static bool heldByAnotherThread()
        {
            // Tries the lock from a second thread, because a re-entrant lock lets its owner in
            // again and would look free from here. get() waits for the answer, and the lock is
            // given back if it was obtained.
            return std::async (std::launch::async, []
            {
                auto& lock = HardwareBankWriter::folderLock();
                const bool free = lock.tryEnter();
                if (free)
                    lock.exit();
                return ! free;
            }).get();
        }
    };
}

TEST_F (SlotFilesTest, EveryWriteHappensUnderTheFolderLock)
{
    int writes = 0;
    // The write function is passed in, so the test can look at the lock at the very moment of each
    // write.
    HardwareBankSlotFiles slots ([&] (const juce::File& target, const juce::MemoryBlock& bytes)
    {
        ++writes;
        EXPECT_TRUE (heldByAnotherThread());
        return target.replaceWithData (bytes.getData(), bytes.getSize());
    });

    EXPECT_TRUE (slots.swap (first, second));
    EXPECT_EQ (bytesOf (first), secondBytes);
    EXPECT_EQ (bytesOf (second), firstBytes);

    EXPECT_TRUE (slots.copyOver (first, second));
    EXPECT_EQ (bytesOf (second), secondBytes);
    // Two writes for the swap and one for the copy. A count of zero would mean that the lock check
    // inside the writer never ran.
    EXPECT_EQ (writes, 3);
}

TEST_F (SlotFilesTest, AFailingDiskNeverLeavesASlotEmptyOrSwappedByHalf)
{
    // The n-th write fails; the others go through.
    auto failingAt = [] (int failing, int& count)
    {
        return HardwareBankSlotFiles ([failing, &count] (const juce::File& target, const juce::MemoryBlock& bytes)
        {
            // Counts failed attempts as well, and a failing write returns false without touching
            // the file. The counter is held by reference and must outlive the returned object.
            return ++count != failing && target.replaceWithData (bytes.getData(), bytes.getSize());
        });
    };

    // When the first write fails, nothing has changed yet. When the second fails, one file already
    // holds the other's bytes and has to be written back, a third write that goes through.
    for (int failing : { 1, 2 })
    {
        int count = 0;
        EXPECT_FALSE (failingAt (failing, count).swap (first, second)) << failing;
        EXPECT_EQ (bytesOf (first), firstBytes) << failing;
        EXPECT_EQ (bytesOf (second), secondBytes) << failing;
    }

    int count = 0;
    EXPECT_FALSE (failingAt (1, count).copyOver (first, second));
    EXPECT_EQ (bytesOf (second), secondBytes);

    // The real writer: a slot that cannot be replaced keeps the other slot as it was.
    HardwareBankSlotFiles disk;
    ASSERT_TRUE (second.deleteFile());
    ASSERT_TRUE (second.getChildFile ("inside").create());
    EXPECT_FALSE (disk.swap (first, second));
    EXPECT_EQ (bytesOf (first), firstBytes);

    // A source that cannot be read changes nothing; an empty target just takes the source.
    EXPECT_FALSE (disk.swap (folder.getChildFile ("gone.syx"), first));
    EXPECT_EQ (bytesOf (first), firstBytes);
    auto empty = folder.getChildFile ("2-1.syx");
    ASSERT_TRUE (empty.create());
    // An empty file has no preset to give, so this swap acts as a copy and both files end up with
    // the first one's bytes. Writing the empty contents back would leave a slot without a preset.
    EXPECT_TRUE (disk.swap (first, empty));
    EXPECT_EQ (bytesOf (empty), firstBytes);
    EXPECT_EQ (bytesOf (first), firstBytes);
}
