/*
 * Drives a preset list through its public calls and checks what it leaves in the rows, on disk, in
 * the processor and in the recorded dialogs. The fixture builds a processor and a librarian around
 * a recording file manager. Tests write preset files into a folder, load it with list(), act on
 * rows or file ids, and then read the effects back. Menu choices and confirmations are queued in
 * dialogs before the action that asks for them. Rows move on a sort, a search or a relist, so
 * tests look them up by name when needed. Some effects arrive through the message loop, and those
 * are waited for with runMessageLoopUntil.
 */
#include <gtest/gtest.h>

#include "BankDump.h"
#include "CategoriesEditor.h"
#include "DragDescription.h"
#include "HardwareBank.h"
#include "HostileFiles.h"
#include "PanelLibrarian.h"
#include "PresetsDisplay.h"
#include "ProcessorFixture.h"
#include "RecordingStateListener.h"
#include "QuorFileManager.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/resource.h>

namespace juce
{
    // GoogleTest finds this by argument-dependent lookup, so it has to live in namespace juce.
    // With it a failed comparison of two arrays prints the strings themselves. An empty array
    // prints the same as one holding a single empty string.
    inline void PrintTo (const StringArray& strings, std::ostream* out)
    {
        *out << "{ \"" << strings.joinIntoString ("\", \"") << "\" }";
    }
}

namespace
{
    /** Reveals nothing and trashes into a folder of the test's own, recording every path. */
    struct RecordingFileManager final : QuorFileManager
    {
        juce::File trash;
        juce::Array<juce::File> revealed, trashed;
        // When set, moveToTrash still records the request but returns false before touching the
        // file, which therefore stays where it is.
        bool failTrash = false;

        bool reveal (const juce::File& fileOrFolder) override
        {
            revealed.add (fileOrFolder);
            return true;
        }

        bool moveToTrash (const juce::File& fileOrFolder) override
        {
            trashed.add (fileOrFolder);
            // The short circuit matters: with failTrash set the move is never tried. The file
            // keeps its own name inside the trash folder, so tests can look for it there
            // afterwards.
            return ! failTrash && fileOrFolder.moveFileTo (trash.getChildFile (fileOrFolder.getFileName()));
        }
    };

    // Builds a single click without a drag: the press and the event share one time and one
    // position, and the component is both the target and the originator. Tests hand the event
    // straight to the table's handlers, so no real pointer is involved.
    juce::MouseEvent mouseEvent (juce::Component& component, juce::ModifierKeys mods, juce::Point<float> at = {})
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &component, &component, now, at, now, 1, false);
    }

    // The result of the load is ignored, so a file that cannot be read gives an empty block
    // instead of a failure. Comparing two of these blocks checks the exact content, including the
    // name stored inside a preset.
    juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    const juce::ModifierKeys popupClick (juce::ModifierKeys::rightButtonModifier);
    const juce::ModifierKeys plainClick (juce::ModifierKeys::leftButtonModifier);

    // Owns the processor and the librarian for one test. The base class supplies setup() and the
    // dialogs object, which records messages, questions and menus and answers them from queued
    // values.
    struct PresetsDisplayTest : ProcessorFixture
    {
        // Shared with the processor through the setup, so the test can read what was revealed or
        // trashed and can switch failTrash on in the middle of a test.
        std::shared_ptr<RecordingFileManager> fileManager = std::make_shared<RecordingFileManager>();
        std::unique_ptr<PluginAudioProcessor> processor;
        std::unique_ptr<PanelLibrarian> librarian;
        // Borrowed from the librarian, so it is valid only from SetUp until TearDown resets the
        // librarian.
        PresetsDisplay* display = nullptr;
        // Records passed to the send callback, in order. An empty vector proves that an action
        // sent nothing.
        std::vector<SysexReader> sent;
        juce::File folder;

        void SetUp() override
        {
            auto s = setup();
            // Has to be set before the processor is built, because the processor gets the file
            // manager through this setup.
            s.fileManager = fileManager;
            processor = std::make_unique<PluginAudioProcessor> (s);
            librarian = std::make_unique<PanelLibrarian> (processor.get());
            processor->setLibrarian (librarian.get());
            display = &librarian->getPresetsDisplay();
            // The table creates cell components just for rows that fit its visible area. Without a
            // size getCellComponent would return null, and the tests that look into labels and
            // combo boxes could not run.
            display->setBounds (0, 0, 340, 342);
            // Stands in for the edit buffer: the record is kept instead of going out. The lambda
            // captures the fixture, which outlives the display because TearDown destroys the
            // librarian first.
            display->setSendToEditBuffer ([this] (const SysexReader& record) { sent.push_back (record); });

            folder = processor->getFolders().getLibraryFolder().getChildFile ("My Presets");
            ASSERT_TRUE (folder.createDirectory());
            fileManager->trash = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("test trash");
            // The folder must exist before a test deletes anything, since moving a file does not
            // create the missing parent of its target.
            ASSERT_TRUE (fileManager->trash.createDirectory());
        }

        void TearDown() override
        {
            // The processor was given a raw pointer to the librarian, so it is cleared before the
            // librarian goes. The librarian was built on the processor and therefore goes before
            // it.
            processor->setLibrarian (nullptr);
            librarian.reset();
            processor.reset();
        }

        // The name inside the record and the name of the file are independent here, which lets a
        // test tell which of the two a row shows. A failed write is reported with EXPECT because
        // ASSERT cannot be used in a function that returns a value.
        static juce::File writePreset (const juce::File& file, const juce::String& name, int category = 0)
        {
            SysexReader record;
            record.setPresetName (name);
            record.setPresetCategory (category);
            EXPECT_TRUE (record.writePresetToFile (file));
            return file;
        }

        // Uses one name for both the file and the record, so it has to be a legal file name; a
        // slash in it would point into a subfolder.
        juce::File preset (const juce::String& name, int category = 0)
        {
            return writePreset (folder.getChildFile (name + ".syx"), name, category);
        }

        void list()
        {
            display->loadData (folder);
        }

        // The row must exist, as the pointer is not checked. A missing attribute reads as an empty
        // string, so a test that cares about the difference has to ask hasAttribute instead.
        juce::String attributeOfRow (int row, const char* attribute) const
        {
            return display->getRow (row)->getStringAttribute (attribute);
        }

        // Reads the rows in displayed order, after the search and the sort, so comparing the
        // result checks both the content and the order.
        juce::StringArray rowNames() const
        {
            juce::StringArray names;
            for (int row = 0; row < display->getNumRows(); ++row)
                names.add (attributeOfRow (row, "name"));
            return names;
        }

        // Gives the first match, or -1 when no row has the name. The result holds only until the
        // next sort or relist, so it is looked up again instead of being stored.
        int rowOf (const juce::String& name) const
        {
            return rowNames().indexOf (name);
        }

        // Counts folders as well as files but does not descend into them. Sorting without regard
        // to case makes the result independent of the order in which the disk returns entries. A
        // space sorts before a dot, so "Bass copy 1.syx" comes before "Bass.syx" in the expected
        // lists.
        juce::StringArray fileNamesInFolder() const
        {
            juce::StringArray names;
            for (auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
                names.add (file.getFileName());
            names.sort (true);
            return names;
        }

        // Replaces the current selection. Each name must be listed, since rowOf gives -1
        // otherwise. Ranges exclude their end, so row 2 is added as 2 to 3.
        void select (std::initializer_list<juce::String> names)
        {
            juce::SparseSet<int> rows;
            for (auto& name : names)
                rows.addRange ({ rowOf (name), rowOf (name) + 1 });
            display->getTable().setSelectedRows (rows);
        }

        // Returns names in row order, not in the order they were selected, because the set of rows
        // is kept ascending.
        juce::StringArray selectedNames() const
        {
            juce::StringArray names;
            const auto rows = display->getTable().getSelectedRows();
            for (int i = 0; i < rows.size(); ++i)
                names.add (attributeOfRow (rows[i], "name"));
            return names;
        }

        /** A popup click on a cell of `row`, and the menu it opens 181 ms later. */
        void openMenu (int row, int columnId)
        {
            // The menu opens asynchronously, so the count taken before the click tells the new
            // menu from earlier ones. The choice has to be queued in menuChoices before the call.
            // A timeout ends only this helper, and the calling test runs on with the failure
            // recorded.
            const auto menusBefore = dialogs->menus.size();
            display->cellClicked (row, columnId, mouseEvent (display->getTable(), popupClick));
            ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return dialogs->menus.size() > menusBefore; }));
        }

        /** "Copy" from the menu of the row `name`, selected alone. */
        void copy (const juce::String& name)
        {
            select ({ name });
            // Choices are item ids, not positions. In the menu on a name, Rename has id 1 but
            // stands last, Copy is 2, Paste is 3, and Open File Location is 4 although it stands
            // first.
            dialogs->menuChoices = { 2 };
            openMenu (rowOf (name), PresetsDisplay::nameColumn);
        }

        /** A sound that differs from every preset file the tests write. */
        SysexReader editedSound (const juce::String& name) const
        {
            SysexReader sound;
            sound.setPresetName (name);
            // Gives words 18 to 119 values from 1 to 7: word 18 gets 1 + 4 = 5 and word 119 gets 1
            // + 0 = 1. The tests compare this same range to see whether the edited sound survived.
            for (int word = 18; word < 120; ++word)
                sound.setWord ((size_t) word, (juce::uint16) (1 + word % 7));
            sound.fillMemoryFromPreset();
            return sound;
        }
    };
}

//==============================================================================
TEST_F (PresetsDisplayTest, ListsOnlyPresetFilesOfTheRightSizeAndName)
{
    // Each entry differs from a listable preset in one respect. The upper-case extension is
    // accepted, and its row shows "Upper" from the record rather than "A" from the file. Left out
    // are a bare extension, a folder, sizes one byte below and above 420, and a file of the right
    // size with another extension. The preset in Sub depends on the subfolder setting.
    preset ("Good");
    writePreset (folder.getChildFile ("A.SYX"), "Upper");
    writePreset (folder.getChildFile (".syx"), "Bare");
    ASSERT_TRUE (folder.getChildFile ("x.syx").createDirectory());
    ASSERT_TRUE (folder.getChildFile ("Short.syx").replaceWithData (juce::HeapBlock<char> (419, true), 419));
    ASSERT_TRUE (folder.getChildFile ("Long.syx").replaceWithData (juce::HeapBlock<char> (421, true), 421));
    ASSERT_TRUE (folder.getChildFile ("Notes.txt").replaceWithData (juce::HeapBlock<char> (420, true), 420));
    ASSERT_TRUE (folder.getChildFile ("Sub").createDirectory());
    writePreset (folder.getChildFile ("Sub/Deep.syx"), "Deep");

    display->setSearchSubfolders (false);   // the panel opens with subfolders searched, the settings' default
    list();
    EXPECT_EQ (rowNames(), juce::StringArray ({ "Good", "Upper" }));   // the panel opens sorted by name

    // Created after the first load, so what it hears can come only from the steps that follow.
    RecordingStateListener told (librarian->getState());
    display->setSearchSubfolders (true);
    display->reload();
    EXPECT_EQ (rowNames(), juce::StringArray ({ "Deep", "Good", "Upper" }));
    EXPECT_TRUE (told.heard ("list"));
}

TEST_F (PresetsDisplayTest, ShowsCategoriesAndPlaceholderNames)
{
    // The category number is a zero-based index into the list of names, so 0 is "Keys" and 5 is
    // "Bright Lead".
    preset ("Keys0", 0);
    preset ("Lead5", 5);
    preset ("Far", 99);
    writePreset (folder.getChildFile ("Nameless.syx"), "");
    list();

    EXPECT_EQ (attributeOfRow (rowOf ("Keys0"), "category"), "Keys");
    EXPECT_EQ (attributeOfRow (rowOf ("Lead5"), "category"), "Bright Lead");
    EXPECT_EQ (attributeOfRow (rowOf ("Far"), "category"), "Keys");   // beyond the list: the first name

    // Two placeholders are in play: the row's data holds "(empty)" for a nameless preset while its
    // label shows "(no name)". The row is therefore looked up by the first and the cell checked
    // against the second.
    const int nameless = rowOf ("(empty)");
    ASSERT_GE (nameless, 0);
    auto* nameCell = display->getTable().getCellComponent (PresetsDisplay::nameColumn, nameless);
    ASSERT_NE (nameCell, nullptr);
    EXPECT_EQ (dynamic_cast<juce::Label*> (nameCell->getChildComponent (0))->getText(), "(no name)");

    auto* categoryCell = display->getTable().getCellComponent (PresetsDisplay::categoryColumn, rowOf ("Lead5"));
    ASSERT_NE (categoryCell, nullptr);
    EXPECT_EQ (dynamic_cast<juce::ComboBox*> (categoryCell->getChildComponent (0))->getText(), "Bright Lead");
}

// The CATEGORY element is never closed, so the file does not parse and there is no category data
// at all. The preset must be listed even so. The test asks hasAttribute because getStringAttribute
// could not tell a missing category from an empty one.
TEST_F (PresetsDisplayTest, ABrokenCategoryFileLeavesRowsWithoutCategory)
{
    preset ("Lead5", 5);
    ASSERT_TRUE (processor->getPresetCategoriesFile().replaceWithText ("<CATEGORY><C Name=\"Keys\"/>"));
    list();

    ASSERT_EQ (display->getNumRows(), 1);
    EXPECT_EQ (display->getCategoriesXml(), nullptr);
    EXPECT_FALSE (display->getRow (0)->hasAttribute ("category"));
}

// The table names categories by "Name" only; the editor also shows a lower-case "name".
TEST_F (PresetsDisplayTest, TheTableAndTheCategoryEditorShowWhatTheCategoryFileHolds)
{
    auto& editor = librarian->getCategoriesEditor();
    editor.setBounds (0, 0, 340, 342);
    // Reads the labels of the editor's first column. Rows without a cell component are skipped, so
    // the editor needs the size set above.
    const auto editorRows = [&]
    {
        juce::StringArray shown;
        for (int row = 0; row < editor.getTable().getNumRows(); ++row)
            if (auto* cell = editor.getTable().getCellComponent (1, row))
                shown.add (dynamic_cast<juce::Label*> (cell->getChildComponent (0))->getText());
        return shown;
    };
    // Fetched anew on each use, because a relist may give the row another component. Returns null
    // when the cell does not exist or its first child is not a combo box.
    const auto comboOf = [&] (const juce::String& name)
    {
        auto* cell = display->getTable().getCellComponent (PresetsDisplay::categoryColumn, rowOf (name));
        return cell != nullptr ? dynamic_cast<juce::ComboBox*> (cell->getChildComponent (0)) : nullptr;
    };

    preset ("Pad", 2);
    preset ("Lower", 1);
    // A category is found by the position of its element. Pad has 2 and shows the third, "Third",
    // even though the box offers two items. Lower has 1 and meets the element without "Name", so
    // its box shows nothing.
    ASSERT_TRUE (processor->getPresetCategoriesFile().replaceWithText ("<CATEGORY><1 Name=\"Mine\"/><2 name=\"lower\"/><3 Name=\"Third\"/></CATEGORY>"));
    list();
    editor.reload();

    EXPECT_EQ (editorRows(), juce::StringArray ({ "Mine", "lower", "Third" }));
    ASSERT_NE (comboOf ("Pad"), nullptr);
    EXPECT_EQ (comboOf ("Pad")->getNumItems(), 2);
    EXPECT_EQ (comboOf ("Pad")->getText(), "Third");
    EXPECT_EQ (comboOf ("Lower")->getText(), "");

    // A rename in the editor reaches the table at once and writes no other category.
    dynamic_cast<juce::Label*> (editor.getTable().getCellComponent (1, 2)->getChildComponent (0))->setText ("Pads", juce::sendNotificationSync);
    EXPECT_EQ (comboOf ("Pad")->getText(), "Pads");
    // The element that the table cannot name must still be in the file after the rename; losing it
    // would shift the numbers of the categories behind it.
    EXPECT_EQ (juce::parseXML (processor->getPresetCategoriesFile())->getNumChildElements(), 3);

    // A file neither can read gives neither any category.
    ASSERT_TRUE (processor->getPresetCategoriesFile().replaceWithText ("<CATEGORY><1 Name=\"Keys\"/>"));
    list();
    editor.reload();
    EXPECT_TRUE (editorRows().isEmpty());
    EXPECT_EQ (comboOf ("Pad")->getNumItems(), 0);
}

// Natural order ignores case and compares digits as numbers, so "lead 2" comes before "Lead 10",
// which a plain comparison would put first.
TEST_F (PresetsDisplayTest, SortsNaturallyBothWaysAndKeepsTheSelection)
{
    for (auto name : { "Lead 10", "lead 2", "Pad", "Bass" })
        preset (name);
    list();

    display->sortOrderChanged (PresetsDisplay::nameColumn, true);
    EXPECT_EQ (rowNames(), juce::StringArray ({ "Bass", "lead 2", "Lead 10", "Pad" }));

    // The selection has to follow the presets and not the row numbers. Reversing the order moves
    // "Lead 10" from row 2 to row 1 and "Bass" from row 0 to row 3.
    select ({ "Lead 10", "Bass" });
    display->sortOrderChanged (PresetsDisplay::nameColumn, false);
    EXPECT_EQ (rowNames(), juce::StringArray ({ "Pad", "Lead 10", "lead 2", "Bass" }));
    EXPECT_EQ (selectedNames(), juce::StringArray ({ "Lead 10", "Bass" }));

    // A reload keeps the last order.
    preset ("Lead 3");
    display->reload();
    EXPECT_EQ (rowNames(), juce::StringArray ({ "Pad", "Lead 10", "Lead 3", "lead 2", "Bass" }));
}

// The numbers are chosen so that sorting by them would give the opposite result: 0 comes before 5,
// but "Bright Lead" comes before "Keys".
TEST_F (PresetsDisplayTest, SortsByCategoryName)
{
    preset ("K", 0);   // Keys
    preset ("B", 5);   // Bright Lead
    list();

    display->sortOrderChanged (PresetsDisplay::categoryColumn, true);
    EXPECT_EQ (rowNames(), juce::StringArray ({ "B", "K" }));
    display->sortOrderChanged (PresetsDisplay::categoryColumn, false);
    EXPECT_EQ (rowNames(), juce::StringArray ({ "K", "B" }));
}

// A file id counts the files that the search hides, while a row number does not. With "B Bass"
// hidden, "C Lead" is row 1 but has id 2. Using the row as an id would act on "B Bass", which is
// why the rename below also checks that file.
TEST_F (PresetsDisplayTest, SearchHidesRowsButFileIdsStillReachTheirOwnFiles)
{
    preset ("A Lead");
    preset ("B Bass");
    preset ("C Lead");
    display->setSearchText ("LEAD");
    list();

    ASSERT_EQ (rowNames(), juce::StringArray ({ "A Lead", "C Lead" }));
    EXPECT_EQ (display->getFileIdOfRow (1), 2);
    EXPECT_EQ (display->getPresetName (display->getFileIdOfRow (1)), "C Lead");

    display->setPresetName (display->getFileIdOfRow (1), "C Lead New");
    EXPECT_TRUE (folder.getChildFile ("C Lead New.syx").existsAsFile());
    EXPECT_TRUE (folder.getChildFile ("B Bass.syx").existsAsFile());
    // A row past the end gives -1, and -1 is accepted as an id that names no preset.
    EXPECT_EQ (display->getFileIdOfRow (7), -1);
    EXPECT_EQ (display->getPresetName (-1), "");
}

//==============================================================================
TEST_F (PresetsDisplayTest, PastesUnderTheCopyNameRule)
{
    // A name that already ends in "copy" just gets a number, so "My copy" becomes "My copy 1" and
    // not "My copy copy 1". Numbering takes the first free value: with a folder at "Pad copy
    // 1.syx" the first paste becomes number 2.
    struct Case { const char* source; const char* inTheWay; juce::StringArray created; };
    const Case cases[] = {
        { "Bass", nullptr, { "Bass copy 1.syx", "Bass copy 2.syx" } },
        { "My copy", nullptr, { "My copy 1.syx", "My copy 2.syx" } },
        { "Pad", "Pad copy 1.syx", { "Pad copy 2.syx", "Pad copy 3.syx" } },   // a folder takes its name too
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.source);
        // Starting from an empty folder keeps the numbers of one case from affecting the next.
        ASSERT_TRUE (folder.deleteRecursively() && folder.createDirectory());
        const auto source = preset (c.source);
        if (c.inTheWay != nullptr)
            ASSERT_TRUE (folder.getChildFile (c.inTheWay).createDirectory());
        list();

        copy (c.source);
        display->pastePresets();
        display->pastePresets();

        // The bytes must match exactly, so a paste changes just the file name and leaves the name
        // inside the record alone.
        for (auto& name : c.created)
            EXPECT_EQ (bytesOf (folder.getChildFile (name)), bytesOf (source)) << name;
        if (c.inTheWay != nullptr)
            EXPECT_TRUE (folder.getChildFile (c.inTheWay).isDirectory());
        // The source and two pastes make three rows; the folder in the way does not count. The
        // clipboard still holds the one source, which is what lets the second paste work.
        EXPECT_EQ (display->getNumRows(), 3);
        EXPECT_EQ (display->getClipboard().size(), 1);
    }
}

TEST_F (PresetsDisplayTest, MenusCopyAndPasteTheSelectedRows)
{
    preset ("Bass");
    preset ("Lead");
    list();
    // With both rows selected, a menu opened on one of them acts on the whole selection and leaves
    // it as it is.
    select ({ "Bass", "Lead" });

    // Each menu drops from its cell (as it was before the choice relisted the table), at least
    // 100 wide, in up to 3 columns.
    const auto openPlacedMenu = [&] (int row, int columnId)
    {
        const auto* cell = display->getTable().getCellComponent (columnId, row);
        openMenu (row, columnId);
        const auto& options = dialogs->menuOptions.back();
        EXPECT_EQ (options.getTargetComponent(), cell);
        EXPECT_EQ (options.getMinimumWidth(), 100);
        EXPECT_EQ (options.getMaximumNumColumns(), 3);
    };

    dialogs->menuChoices = { 2 };   // Copy
    openPlacedMenu (rowOf ("Bass"), PresetsDisplay::nameColumn);
    EXPECT_EQ (dialogs->menus.back(), juce::StringArray ({ "Open File Location", "Copy", "Paste", "Delete", "Rename" }));
    EXPECT_EQ (display->getClipboard(), juce::StringArray (folder.getChildFile ("Bass.syx").getFullPathName(),
                                                      folder.getChildFile ("Lead.syx").getFullPathName()));

    dialogs->menuChoices = { 3 };   // Paste
    openPlacedMenu (rowOf ("Lead"), PresetsDisplay::categoryColumn);
    EXPECT_EQ (dialogs->menus.back(), juce::StringArray ({ "Open File Location", "Change Category", "Copy", "Paste", "Delete" }));
    EXPECT_EQ (fileNamesInFolder(), juce::StringArray ({ "Bass copy 1.syx", "Bass.syx", "Lead copy 1.syx", "Lead.syx" }));

    // Below the rows only "Paste" is offered, and only with something to paste.
    dialogs->menuChoices = { 1 };
    // This menu has its own numbering, so 1 means Paste here. The clipboard still holds two files,
    // and two originals plus two pastes of two files give six rows.
    display->backgroundClicked (mouseEvent (display->getTable(), popupClick));
    EXPECT_EQ (dialogs->menus.back(), juce::StringArray ({ "Paste" }));
    EXPECT_EQ (display->getNumRows(), 6);
}

// The clipboard holds paths, not contents, so deleting the source after the copy makes the paste
// fail. That has to show one message.
TEST_F (PresetsDisplayTest, AFailedPasteSaysSo)
{
    const auto source = preset ("Bass");
    list();
    copy ("Bass");
    ASSERT_TRUE (source.deleteFile());

    display->pastePresets();
    ASSERT_EQ (dialogs->shown.size(), 1);
    EXPECT_TRUE (dialogs->shown[0].startsWith ("Warning : Quor Tembrel|These presets could not be pasted:"));
}

//==============================================================================
TEST_F (PresetsDisplayTest, RenamesToLegalFreeNames)
{
    // A null expectedFile means that the original must stay as it was, and refused tells whether a
    // message is due. In "A/B.1" the slash becomes # and the dot becomes _, in the file name and
    // in the preset name alike. A folder blocks a name just as a file does, and an empty name is
    // ignored without a message.
    struct Case { const char* typed; const char* expectedFile; const char* expectedName; bool refused; };
    const Case cases[] = {
        { "Warm Pad", "Warm Pad.syx", "Warm Pad", false },
        { "A/B.1", "A#B_1.syx", "A#B_1", false },
        { "Taken", nullptr, nullptr, true },
        { "Folder", nullptr, nullptr, true },
        { "", nullptr, nullptr, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        ASSERT_TRUE (folder.deleteRecursively() && folder.createDirectory());
        const auto original = preset ("Original");
        preset ("Taken");
        ASSERT_TRUE (folder.getChildFile ("Folder.syx").createDirectory());
        // Clears what the previous case left behind, since shown is compared as a whole at the end
        // of each case.
        dialogs->closeAll();
        dialogs->shown.clear();
        list();

        display->setPresetName (display->getFileIdOfRow (rowOf ("Original")), c.typed);

        if (c.expectedFile != nullptr)
        {
            EXPECT_FALSE (original.exists());
            EXPECT_EQ (SysexReader (folder.getChildFile (c.expectedFile)).getPresetName(), c.expectedName);
        }
        else
        {
            EXPECT_EQ (SysexReader (original).getPresetName(), "Original");
            EXPECT_EQ (SysexReader (folder.getChildFile ("Taken.syx")).getPresetName(), "Taken");
            EXPECT_TRUE (folder.getChildFile ("Folder.syx").isDirectory());
        }

        EXPECT_EQ (dialogs->shown, c.refused ? juce::StringArray ({ "Warning : Quor Tembrel|This file name is already in use. Please use another name." })
                                             : juce::StringArray());
    }
}

TEST_F (PresetsDisplayTest, ARenameNeverReplacesALinkStandingAtTheNewName)
{
    const auto original = preset ("Original");
    list();
    // A link to a missing file does not "exist", yet it is an entry the rename must not delete.
    const auto link = folder.getChildFile ("Linked.syx");
    // The link is created on a target that does not exist. The rename is expected to fail as a
    // whole and name the original file in its message, with both the link and the original still
    // in place.
    ASSERT_TRUE (folder.getChildFile ("missing/Linked.syx").createSymbolicLink (link, false));

    display->setPresetName (display->getFileIdOfRow (rowOf ("Original")), "Linked");

    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_TRUE (original.existsAsFile());
    ASSERT_EQ (dialogs->shown.size(), 1);
    EXPECT_TRUE (dialogs->shown[0].contains ("The preset could not be renamed:\n" + original.getFullPathName()));
}

// The file holds the sound as last written while the processor holds an edited one. Renaming the
// loaded preset must write the edited sound under the new name, follow the file in the librarian's
// state and send the record once.
TEST_F (PresetsDisplayTest, RenamingTheLoadedPresetKeepsTheEditedSoundAndSendsIt)
{
    const auto file = preset ("Loaded");
    processor->loadPreset (editedSound ("Loaded"), false);
    librarian->getState().setLoadedPresetFile (file);
    const auto current = processor->getCurrentPreset();
    // Guards the test itself: if the two were equal, the later comparison could not tell which
    // sound was written.
    ASSERT_NE (SysexReader (file).getWords(), current.getWords());
    list();

    display->setPresetName (display->getFileIdOfRow (0), "Renamed");

    const auto target = folder.getChildFile ("Renamed.syx");
    const SysexReader written (target);
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (written.getPresetName(), "Renamed");
    for (int word = 18; word < 120; ++word)
        EXPECT_EQ (written.getWord ((size_t) word), current.getWord ((size_t) word)) << word;

    EXPECT_EQ (librarian->getState().getLoadedPresetFile(), target);
    EXPECT_EQ (processor->getCurrentPreset().getPresetName(), "Renamed");
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0].getPresetName(), "Renamed");
}

// The search is "lead", so renaming "Lead Two" to "Pad Two" removes its row while the cell that
// caused it is still handling the edit.
TEST_F (PresetsDisplayTest, RenamingInTheNameCellRenamesTheFileAndRelistsEvenWhenTheRowGoes)
{
    preset ("Lead One");
    preset ("Lead Two");
    display->setSearchText ("lead");
    list();

    // The cell takes clicks exactly while its editor is open; otherwise they belong to the row.
    const auto startRenaming = [&] (const juce::String& name)
    {
        dialogs->menuChoices = { 1 };   // Rename
        openMenu (rowOf (name), PresetsDisplay::nameColumn);
        return display->getTable().getCellComponent (PresetsDisplay::nameColumn, rowOf (name));
    };
    // Both flags have to be set, for the cell itself and for its children; one alone does not
    // count as taking clicks.
    const auto takesClicks = [] (juce::Component* cell)
    {
        bool itself = false, children = false;
        cell->getInterceptsMouseClicks (itself, children);
        return itself && children;
    };

    auto* cancelled = startRenaming ("Lead One");
    ASSERT_NE (cancelled, nullptr);
    EXPECT_TRUE (takesClicks (cancelled));
    dynamic_cast<juce::Label*> (cancelled->getChildComponent (0))->hideEditor (true);   // as Escape does
    EXPECT_FALSE (takesClicks (cancelled));

    auto* cell = startRenaming ("Lead Two");
    ASSERT_NE (cell, nullptr);
    auto* label = dynamic_cast<juce::Label*> (cell->getChildComponent (0));
    ASSERT_NE (label, nullptr);
    ASSERT_TRUE (label->isBeingEdited());
    EXPECT_TRUE (takesClicks (cell));

    // Passing false holds back the editor's change notification, so the rename is triggered by
    // closing the editor and not by setting the text.
    label->getCurrentTextEditor()->setText ("Pad Two", false);
    label->hideEditor (false);   // as Return in the editor does

    EXPECT_TRUE (folder.getChildFile ("Pad Two.syx").existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("Lead Two.syx").exists());
    // The file is renamed by the time hideEditor returns, but the shorter list may come later
    // through the message loop, so it is waited for.
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return display->getNumRows() == 1; }));
    EXPECT_EQ (rowNames(), juce::StringArray ({ "Lead One" }));
}

//==============================================================================
TEST_F (PresetsDisplayTest, ChangingACategoryRewritesOnlyThatFile)
{
    const auto lead = preset ("Lead", 0);
    const auto other = preset ("Other", 0);
    const auto before = processor->getCurrentPreset();
    list();

    display->setCategoryId (display->getFileIdOfRow (rowOf ("Lead")), 5);

    EXPECT_EQ (SysexReader (lead).getPresetCategory(), 5);
    EXPECT_EQ (SysexReader (lead).getPresetName(), "Lead");
    EXPECT_EQ (SysexReader (other).getPresetCategory(), 0);
    // "Lead" is not the loaded preset, so changing its category must reach the disk alone and
    // leave the processor and the edit buffer as they were.
    EXPECT_TRUE (sent.empty());
    EXPECT_EQ (processor->getCurrentPreset().getWords(), before.getWords());

    display->setCategoryId (-1, 3);   // a row without a record
    EXPECT_TRUE (dialogs->shown.isEmpty());

    // Picking a category in the row's box does the same.
    RecordingStateListener told (librarian->getState());
    auto* cell = display->getTable().getCellComponent (PresetsDisplay::categoryColumn, rowOf ("Other"));
    ASSERT_NE (cell, nullptr);
    // The ids in the box are the category plus one, because a combo box reserves id 0 for no
    // selection. Picking id 3 therefore stores category 2. The synchronous notification means that
    // the file is written when the call returns.
    dynamic_cast<juce::ComboBox*> (cell->getChildComponent (0))->setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (SysexReader (other).getPresetCategory(), 2);
    EXPECT_TRUE (told.heard ("list") && told.heard ("selection"));
}

// For the loaded preset the new category goes three ways: into the file, into the current preset
// and out in one send. The edited sound words must be the same in the current and the sent record.
TEST_F (PresetsDisplayTest, ChangingTheLoadedPresetsCategorySendsTheEditedSound)
{
    const auto file = preset ("Loaded", 0);
    processor->loadPreset (editedSound ("Loaded"), false);
    librarian->getState().setLoadedPresetFile (file);
    const auto edited = processor->getCurrentPreset();
    list();

    display->setCategoryId (display->getFileIdOfRow (0), 7);

    EXPECT_EQ (SysexReader (file).getPresetCategory(), 7);
    const auto current = processor->getCurrentPreset();
    EXPECT_EQ (current.getPresetCategory(), 7);
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0].getPresetCategory(), 7);
    for (int word = 18; word < 120; ++word)
    {
        EXPECT_EQ (current.getWord ((size_t) word), edited.getWord ((size_t) word)) << word;
        EXPECT_EQ (sent[0].getWord ((size_t) word), edited.getWord ((size_t) word)) << word;
    }
}

TEST_F (PresetsDisplayTest, AFailedCategoryWriteSaysSo)
{
    const auto file = preset ("Lead");
    list();

    // The listed file stays in place; only the write fails: no file may grow (root ignores permissions).
    rlimit previous {};
    ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &previous), 0);
    // Exceeding the size limit raises SIGXFSZ, which ends the process by default. Ignoring it
    // first turns the write into an ordinary error that the code under test can report.
    const auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit tiny = previous;
    // Lowers just the soft limit. The hard limit stays, so the process may raise the soft one
    // again without special rights.
    tiny.rlim_cur = 0;
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &tiny), 0);

    display->setCategoryId (display->getFileIdOfRow (0), 2);

    // The limit applies to the whole process, so it is lifted before anything else needs to write
    // a file. The signal handler comes back only after that.
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &previous), 0);
    std::signal (SIGXFSZ, previousHandler);
    ASSERT_EQ (dialogs->shown.size(), 1);
    EXPECT_TRUE (dialogs->shown[0].startsWith ("Warning : Quor Tembrel|The preset could not be written:"));
}

//==============================================================================
TEST_F (PresetsDisplayTest, DoubleClickSendsAndLoadsAValidPreset)
{
    preset ("Bass");
    preset ("Lead");
    list();

    // A double click sends the record, makes it the current preset and marks its file as loaded.
    // The Return key, used further down, has to send and load in the same way.
    display->cellDoubleClicked (rowOf ("Lead"), PresetsDisplay::nameColumn, mouseEvent (display->getTable(), plainClick));

    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0].getPresetName(), "Lead");
    EXPECT_EQ (processor->getCurrentPreset().getPresetName(), "Lead");
    EXPECT_EQ (librarian->getState().getLoadedPresetFile(), folder.getChildFile ("Lead.syx"));
    // This takes a file id, not a row number, so the row is converted first.
    EXPECT_TRUE (display->rowMatchLoadedFile (display->getFileIdOfRow (rowOf ("Lead"))));
    EXPECT_FALSE (display->rowMatchLoadedFile (display->getFileIdOfRow (rowOf ("Bass"))));

    display->returnKeyPressed (rowOf ("Bass"));
    ASSERT_EQ (sent.size(), 2u);
    EXPECT_EQ (processor->getCurrentPreset().getPresetName(), "Bass");
}

// Listing goes by name and size, so both files get a row; their content is checked when they are
// opened. The first has no SysEx framing. The second is a proper dump except for one data byte of
// 0x90, and MIDI data bytes must stay below 0x80. Opening either shows one message and changes
// nothing.
TEST_F (PresetsDisplayTest, AFileOfPresetSizeThatIsNoPresetIsListedButNeverSent)
{
    juce::MemoryBlock junk (420);
    junk.fillWith (0x41);
    ASSERT_TRUE (folder.getChildFile ("Junk.syx").replaceWithData (junk.getData(), junk.getSize()));
    auto highBit = SysexReader();
    highBit.setPresetName ("High");
    highBit.fillMemoryFromPreset();
    auto highBitDump = highBit.getDump();
    static_cast<juce::uint8*> (highBitDump.getData())[100] = 0x90;
    ASSERT_TRUE (folder.getChildFile ("High.syx").replaceWithData (highBitDump.getData(), highBitDump.getSize()));
    const auto before = processor->getCurrentPreset();
    list();
    ASSERT_EQ (display->getNumRows(), 2);

    for (int row = 0; row < 2; ++row)
        display->cellDoubleClicked (row, PresetsDisplay::nameColumn, mouseEvent (display->getTable(), plainClick));

    EXPECT_TRUE (sent.empty());
    EXPECT_EQ (processor->getCurrentPreset().getWords(), before.getWords());
    EXPECT_EQ (librarian->getState().getLoadedPresetFile(), juce::File());
    EXPECT_EQ (dialogs->shown.size(), 2);
}

//==============================================================================
TEST_F (PresetsDisplayTest, DeleteAsksThenTrashesTheSelectedFiles)
{
    for (auto name : { "A", "B", "C" })
        preset (name);
    list();

    select ({ "A", "C" });
    dialogs->confirmations = { false };
    // The row passed in does not decide what goes: the selection does, so A and C are meant
    // although the argument is 0. Declining also clears the selection, which is why it is made
    // again below.
    display->deleteKeyPressed (0);
    EXPECT_TRUE (fileManager->trashed.isEmpty());
    EXPECT_EQ (display->getTable().getNumSelectedRows(), 0);

    select ({ "A", "C" });
    dialogs->confirmations = { true };
    display->deleteKeyPressed (0);
    // One question is asked per delete, however many files are selected. The count includes the
    // declined one.
    EXPECT_EQ (dialogs->asked.size(), 2);
    EXPECT_EQ (dialogs->asked[1], "Warning : Quor Tembrel|The selected preset/s will be deleted.\n\nAre you sure ?");
    EXPECT_EQ (fileManager->trashed, juce::Array<juce::File> ({ folder.getChildFile ("A.syx"), folder.getChildFile ("C.syx") }));
    EXPECT_TRUE (fileManager->trash.getChildFile ("A.syx").existsAsFile());
    // The files are gone at once, but the list catches up through the message loop.
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return display->getNumRows() == 1; }));
    EXPECT_EQ (rowNames(), juce::StringArray ({ "B" }));
}

TEST_F (PresetsDisplayTest, AFailedTrashSaysSo)
{
    preset ("A");
    list();
    select ({ "A" });
    fileManager->failTrash = true;
    dialogs->confirmations = { true };

    display->deleteKeyPressed (0);
    ASSERT_EQ (dialogs->shown.size(), 1);
    EXPECT_TRUE (dialogs->shown[0].contains ("could not be moved to the trash"));
    EXPECT_TRUE (folder.getChildFile ("A.syx").existsAsFile());
}

//==============================================================================
TEST_F (PresetsDisplayTest, DragsOutTheSelectedFilesAsALibraryDescription)
{
    preset ("With Space");
    preset ("Plain");
    list();

    juce::SparseSet<int> rows;
    // The end is excluded, so this covers rows 0 and 1. The expected paths are built from the row
    // names in the same order, and the space in one name checks that the description keeps paths
    // whole.
    rows.addRange ({ 0, 2 });
    const auto read = DragDescription::read (display->getDragSourceDescription (rows));
    EXPECT_EQ (read.source, DragDescription::Source::library);
    EXPECT_EQ (read.files, juce::Array<juce::File> ({ folder.getChildFile (rowNames()[0] + ".syx"), folder.getChildFile (rowNames()[1] + ".syx") }));
}

// The first drop keeps the name "My Lead.syx", and the second finds it taken and becomes "My Lead
// copy 1.syx". Row -1, below the rows, works like row 0. A file from the shown folder and a drag
// that comes from the category editor add nothing.
TEST_F (PresetsDisplayTest, DropsOfLibraryFilesCopyFromOtherFoldersOnly)
{
    const auto otherFolder = processor->getFolders().getLibraryFolder().getChildFile ("Other Folder");
    ASSERT_TRUE (otherFolder.createDirectory());
    const auto foreign = writePreset (otherFolder.getChildFile ("My Lead.syx"), "My Lead");
    const auto own = preset ("Own");
    list();

    const juce::DragAndDropTarget::SourceDetails fromOther (DragDescription::forLibraryFiles ({ foreign }), nullptr, {});
    display->itemDropped (fromOther, 0);
    display->itemDropped (fromOther, -1);
    EXPECT_EQ (fileNamesInFolder(), juce::StringArray ({ "My Lead copy 1.syx", "My Lead.syx", "Own.syx" }));
    EXPECT_TRUE (foreign.existsAsFile());

    display->itemDropped (juce::DragAndDropTarget::SourceDetails (DragDescription::forLibraryFiles ({ own }), nullptr, {}), 0);
    display->itemDropped (juce::DragAndDropTarget::SourceDetails ("CategoriesEditor:1", nullptr, {}), 0);
    EXPECT_EQ (fileNamesInFolder().size(), 3);
    EXPECT_EQ (display->getNumRows(), 3);

    // A file deleted since the drag began is skipped without a word; the others still come in.
    const auto gone = writePreset (otherFolder.getChildFile ("Gone.syx"), "Gone");
    const auto pad = writePreset (otherFolder.getChildFile ("Pad.syx"), "Pad");
    const auto description = DragDescription::forLibraryFiles ({ gone, pad });
    ASSERT_TRUE (gone.deleteFile());
    display->itemDropped (juce::DragAndDropTarget::SourceDetails (description, nullptr, {}), 0);
    EXPECT_EQ (fileNamesInFolder(), juce::StringArray ({ "My Lead copy 1.syx", "My Lead.syx", "Own.syx", "Pad.syx" }));
    EXPECT_TRUE (dialogs->shown.isEmpty());
}

// A dropped slot becomes a file named after its preset. Slot 0 has no name and becomes "Untitled",
// then "Untitled copy 1" when dropped again. For slot 1 JUCE removes the slash and the colon,
// which gives "PadWide 2"; a rename would replace the slash instead.
TEST_F (PresetsDisplayTest, DropsOfBankSlotsAreNamedAfterTheirPresets)
{
    auto& bank = librarian->getHardwareBank();
    const auto bankFolder = processor->getFolders().getAppFolder().getChildFile ("bank for test");
    ASSERT_TRUE (bankFolder.createDirectory());
    // The files carry the names that the bank expects for its slots, so loading the folder fills
    // slots 0 and 1 and leaves 5 without a file.
    writePreset (bankFolder.getChildFile (BankDump::slotFileName (0)), "");
    writePreset (bankFolder.getChildFile (BankDump::slotFileName (1)), "Pad/Wide: 2");
    bank.loadData (bankFolder);
    list();

    const auto dropSlots = [&] (std::initializer_list<int> slots)
    {
        juce::SparseSet<int> set;
        for (auto slot : slots)
            set.addRange ({ slot, slot + 1 });
        display->itemDropped (juce::DragAndDropTarget::SourceDetails (DragDescription::forBankSlots (set), nullptr, {}), 0);
    };

    dropSlots ({ 0, 1 });
    dropSlots ({ 0 });
    dropSlots ({ 5 });   // no such slot here
    EXPECT_EQ (fileNamesInFolder(), juce::StringArray (juce::File::createLegalFileName ("Pad/Wide: 2") + ".syx",
                                                       "Untitled copy 1.syx", "Untitled.syx"));
    EXPECT_EQ (bytesOf (folder.getChildFile ("Untitled.syx")), bytesOf (bank.getSlotFiles()[0]));
}

// Of the four paths, one is a preset. Notes.txt has the content of a preset but the wrong
// extension, Bank.syx has the wrong size, and the last does not exist. The accepted file arrives
// with its extension in lower case.
TEST_F (PresetsDisplayTest, DropsFromTheDesktopCopyInPresetFilesOnly)
{
    const auto desktop = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Desktop");
    ASSERT_TRUE (desktop.createDirectory());
    const auto upper = writePreset (desktop.getChildFile ("Good.SYX"), "Good");
    ASSERT_TRUE (upper.copyFileTo (desktop.getChildFile ("Notes.txt")));
    ASSERT_TRUE (desktop.getChildFile ("Bank.syx").replaceWithData (juce::HeapBlock<char> (6472, true), 6472));
    list();

    display->filesDropped ({ upper.getFullPathName(), desktop.getChildFile ("Notes.txt").getFullPathName(),
                             desktop.getChildFile ("Bank.syx").getFullPathName(), desktop.getChildFile ("missing.syx").getFullPathName() }, 0, 0);

    EXPECT_EQ (fileNamesInFolder(), juce::StringArray ({ "Good.syx" }));
    EXPECT_EQ (rowNames(), juce::StringArray ({ "Good" }));
}

// An empty File stands for no choice, and the display then falls back to the library folder. A
// drop has to land there instead of being lost.
TEST_F (PresetsDisplayTest, WithNoFolderChosenDropsGoToTheLibrary)
{
    const auto desktop = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Desktop");
    ASSERT_TRUE (desktop.createDirectory());
    const auto dropped = writePreset (desktop.getChildFile ("Loose.syx"), "Loose");

    display->loadData (juce::File());
    EXPECT_EQ (display->getCurrentFolder(), processor->getFolders().getLibraryFolder());

    display->filesDropped ({ dropped.getFullPathName() }, 0, 0);
    EXPECT_TRUE (processor->getFolders().getLibraryFolder().getChildFile ("Loose.syx").existsAsFile());
}

// The highlight goes on when bank slots enter and off when they leave. A drag of library files
// must not turn it on, even while it moves across the table.
TEST_F (PresetsDisplayTest, OnlyBankDragsLightTheTableUp)
{
    preset ("A");
    list();
    juce::SparseSet<int> slot;
    slot.addRange ({ 3, 4 });

    display->itemDragEnter (juce::DragAndDropTarget::SourceDetails (DragDescription::forBankSlots (slot), nullptr, {}), 0);
    EXPECT_TRUE (display->isBankDragOver());
    display->itemDragExit (juce::DragAndDropTarget::SourceDetails (DragDescription::forBankSlots (slot), nullptr, {}), 0);
    EXPECT_FALSE (display->isBankDragOver());

    display->itemDragMove (juce::DragAndDropTarget::SourceDetails (DragDescription::forLibraryFiles ({ folder.getChildFile ("A.syx") }), nullptr, {}), 0);
    EXPECT_FALSE (display->isBankDragOver());
}

//==============================================================================
TEST_F (PresetsDisplayTest, NamesThatAreNotTextGetNoRowAndTheTableSaysSo)
{
    const auto plain = preset ("plain");
    // Written by another program: the names are bytes that are not UTF-8.
    for (const auto& [rawName, presetName] : { std::pair<std::string, juce::String> { "plain.syx\x80.syx", "Impostor" },
                                               std::pair<std::string, juce::String> { "Caf\xe9.syx", "Cafe" } })
    {
        // Written under an ordinary name first and then renamed through std::filesystem, because a
        // juce::File holds text and cannot carry these bytes. In the first name, a reader that
        // stops at the bad byte would see "plain.syx" and confuse this file with the real one.
        const auto written = preset (presetName);
        std::filesystem::rename (written.getFullPathName().toStdString(), folder.getFullPathName().toStdString() + "/" + rawName);
    }

    display->setSearchSubfolders (false);
    list();

    ASSERT_EQ (display->getNumRows(), 1);
    EXPECT_EQ (attributeOfRow (0, "name"), "plain");
    EXPECT_EQ (attributeOfRow (0, "path"), plain.getFullPathName());
    EXPECT_TRUE (display->getStatusLabel().isVisible());
    EXPECT_EQ (display->getStatusLabel().getText(), "SOME FILES NOT LISTED: THEIR NAMES ARE NOT VALID TEXT");
    EXPECT_LE (display->getTable().getBottom(), display->getStatusLabel().getY());   // no row hides behind it

    // The one row is plain.syx's own, so Delete there takes plain.syx and nothing else.
    select ({ "plain" });
    dialogs->confirmations = { true };
    display->deleteKeyPressed (0);
    EXPECT_EQ (fileManager->trashed, juce::Array<juce::File> ({ plain }));
    // Two of the three files remain, namely the ones that got no row. Counting through
    // std::filesystem is needed because their names are not text.
    EXPECT_EQ (std::distance (std::filesystem::directory_iterator (folder.getFullPathName().toStdString()), {}), 2);

    for (auto& entry : std::filesystem::directory_iterator (folder.getFullPathName().toStdString()))
        std::filesystem::remove (entry.path());

    // With the odd names gone the strip disappears, and the table has to take back the full height
    // it gave up.
    display->reload();
    EXPECT_FALSE (display->getStatusLabel().isVisible());
    EXPECT_EQ (display->getTable().getBounds(), display->getLocalBounds());
}

// The strip is a statement about presets, so unreadable names on folders or on other file types
// must not bring it up. Only the last step adds files with the preset extension and size, and just
// then does the table shrink to make room.
TEST_F (PresetsDisplayTest, OnlyPresetFilesLeftOutForTheirNamesBringTheStrip)
{
    preset ("plain");
    const std::string presetBytes ((size_t) SysexReader::dumpSize, '\0');
    hostilefiles::NonTextEntries raw;
    raw.make (folder, ".syx", true);                         // folders
    raw.make (folder, ".txt", false, presetBytes, "Notes");   // files that are not presets
    display->setSearchSubfolders (false);
    list();

    EXPECT_EQ (display->getNumRows(), 1);
    EXPECT_FALSE (display->getStatusLabel().isVisible()) << "no preset was left out";
    EXPECT_EQ (display->getTable().getBounds(), display->getLocalBounds());

    raw.make (folder, ".syx", false, presetBytes, "Pad");
    display->reload();

    EXPECT_EQ (display->getNumRows(), 1);
    EXPECT_TRUE (display->getStatusLabel().isVisible());
    EXPECT_LE (display->getTable().getBottom(), display->getStatusLabel().getY());
}

// A row stands for the file that was listed, not for whatever is at its path now. After A.syx is
// replaced, opening, renaming, changing the category, revealing, copying, dragging and deleting
// must all pass it over, while B in the same selection is still handled.
TEST_F (PresetsDisplayTest, AFileReplacedSinceItWasListedIsNotActedOn)
{
    const auto replaced = preset ("A");
    const auto kept = preset ("B");
    list();
    const int fileIdA = display->getFileIdOfRow (rowOf ("A"));
    const int fileIdB = display->getFileIdOfRow (rowOf ("B"));

    // Another program writes a new A.syx in place of the listed one.
    writePreset (replaced, "Newcomer");
    // Read after the replacement, so later comparisons prove that the new file was left alone.
    const auto replacedBytes = bytesOf (replaced);

    display->cellDoubleClicked (rowOf ("A"), PresetsDisplay::nameColumn, mouseEvent (display->getTable(), plainClick));
    display->returnKeyPressed (rowOf ("A"));
    EXPECT_TRUE (sent.empty());

    display->setPresetName (fileIdA, "Renamed");
    display->setCategoryId (fileIdA, 7);
    EXPECT_FALSE (folder.getChildFile ("Renamed.syx").exists());
    EXPECT_EQ (bytesOf (replaced), replacedBytes);

    select ({ "A" });
    dialogs->menuChoices = { 4 };   // Open File Location
    openMenu (rowOf ("A"), PresetsDisplay::nameColumn);
    EXPECT_TRUE (fileManager->revealed.isEmpty());

    select ({ "A", "B" });
    EXPECT_EQ (display->selectedFiles(), juce::Array<juce::File> ({ kept }));   // what Copy and Share take
    EXPECT_EQ (DragDescription::read (display->getDragSourceDescription (display->getTable().getSelectedRows())).files,
               juce::Array<juce::File> ({ kept }));

    // The table's own write of a category leaves the row standing for its file.
    display->setCategoryId (fileIdB, 3);
    display->returnKeyPressed (rowOf ("B"));
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0].getPresetCategory(), 3);

    select ({ "A", "B" });
    dialogs->confirmations = { true };
    display->deleteKeyPressed (0);
    EXPECT_EQ (fileManager->trashed, juce::Array<juce::File> ({ kept }));
    EXPECT_EQ (bytesOf (replaced), replacedBytes);
}

// The hook replaces the file while the question is open, after the delete has begun. A check made
// before asking would not notice, so the file has to be compared again once the answer is in.
TEST_F (PresetsDisplayTest, AFileReplacedWhileDeleteAsksIsNotTrashed)
{
    const auto file = preset ("A");
    list();
    select ({ "A" });

    dialogs->confirmations = { true };
    dialogs->whileConfirming = [&] { writePreset (file, "Newcomer"); };
    display->deleteKeyPressed (0);

    EXPECT_TRUE (fileManager->trashed.isEmpty());
    EXPECT_TRUE (file.existsAsFile());
}

//==============================================================================
TEST_F (PresetsDisplayTest, OpenFileLocationHandsThePathOverAsItIs)
{
    // A shell would run the part in $( ) as a command. The name has to reach the file manager
    // unchanged, as plain characters.
    const auto oddFolder = processor->getFolders().getLibraryFolder().getChildFile ("a$(touch x)b");
    ASSERT_TRUE (oddFolder.createDirectory());
    const auto file = writePreset (oddFolder.getChildFile ("Odd.syx"), "Odd");
    display->loadData (oddFolder);

    dialogs->menuChoices = { 4 };
    openMenu (0, PresetsDisplay::nameColumn);
    EXPECT_EQ (fileManager->revealed, juce::Array<juce::File> ({ file }));
}

// Uses the real file manager with a script named xdg-open placed first in PATH. The script writes
// down its arguments, which shows exactly what was passed.
TEST (DesktopFileManagerTest, RevealPassesTheFolderToXdgOpenAsOneArgument)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto bin = home.getChildFile ("bin");
    const auto argvFile = home.getChildFile ("argv.txt");
    ASSERT_TRUE (bin.createDirectory());
    const auto fake = bin.getChildFile ("xdg-open");
    // The script writes one argument per line to a temporary name and then moves it, so argv.txt
    // is complete as soon as it exists. The explicit "\n" is needed because JUCE writes "\r\n" by
    // default, and the carriage return would spoil the #! line.
    ASSERT_TRUE (fake.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + argvFile.getFullPathName() + ".part\"\nmv \""
                                       + argvFile.getFullPathName() + ".part\" \"" + argvFile.getFullPathName() + "\"\n",
                                       false, false, "\n"));
    ASSERT_TRUE (fake.setExecutePermission (true));
    const juce::String path = juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin");
    // The change lasts for the rest of the process. The old PATH stays behind the new entry, so
    // the script still finds sh and mv.
    ASSERT_EQ (setenv ("PATH", (bin.getFullPathName() + ":" + path).toRawUTF8(), 1), 0);

    const auto oddFolder = home.getChildFile ("a$(touch x)b");
    ASSERT_TRUE (oddFolder.createDirectory());
    const auto workingFolder = juce::File::getCurrentWorkingDirectory();

    EXPECT_TRUE (QuorFileManager::createForThisMachine()->reveal (oddFolder.getChildFile ("Odd.syx")));
    // The script runs as a separate process, so the result is waited for, with a generous limit of
    // 20 seconds.
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return argvFile.existsAsFile(); }, 20000));

    // The file was passed in, yet its folder is what gets opened. A single line proves a single
    // argument: splitting at the space would give two lines, "a$(touch" and "x)b".
    EXPECT_EQ (argvFile.loadFileAsString(), oddFolder.getFullPathName() + "\n");
    // Had a shell expanded the name, touch would have created x in the directory it ran in, so
    // both likely places are checked.
    EXPECT_FALSE (workingFolder.getChildFile ("x").exists());
    EXPECT_FALSE (home.getChildFile ("x").exists());
}
