/*
 * Checks a table of category names that stands on an XML file: what it shows for whole, short,
 * broken and missing files, and how a rename travels from a cell's label through the editor into
 * the file and on to a callback. Each test works on its own copy of the factory file in a
 * temporary folder. The table shows what was last read, so a test that changes the file directly
 * must reload or rename before it looks at the rows.
 */
#include <gtest/gtest.h>

#include "CategoriesEditor.h"
#include "FactoryData.h"

namespace
{
    struct CategoriesEditorTest : ::testing::Test
    {
        // Supplies just a unique path, which SetUp() turns into a folder. It must be declared
        // before the file below, whose path is built from it.
        juce::TemporaryFile folder;
        juce::File file = folder.getFile().getChildFile ("PresetCategories.xml");
        int renames = 0;
        std::unique_ptr<CategoriesEditor> editor;

        void SetUp() override
        {
            ASSERT_TRUE (folder.getFile().createDirectory());
            ASSERT_TRUE (file.replaceWithData (FactoryData::PresetCategories_xml, (size_t) FactoryData::PresetCategories_xmlSize));
            editor = std::make_unique<CategoriesEditor> (file, [this] { ++renames; });
            // The table makes cell components for rows in view, so it needs a size before
            // labelOf() can find a cell.
            editor->setBounds (0, 0, 230, 700);
        }

        void TearDown() override
        {
            // The editor goes first, while its file still exists. The folder then has to be
            // removed with its contents, as a plain delete fails on a folder that is not empty.
            editor.reset();
            folder.getFile().deleteRecursively();
        }

        juce::Label* labelOf (int row)
        {
            // Null when the row has no cell component or its first child is no label. Looked up on
            // each call, because the table may replace its cells when it refreshes.
            auto* cell = editor->getTable().getCellComponent (CategoriesEditor::nameColumn, row);
            return cell != nullptr ? dynamic_cast<juce::Label*> (cell->getChildComponent (0)) : nullptr;
        }
    };
}

TEST_F (CategoriesEditorTest, ShowsTheNamesAndSavesACommittedRename)
{
    EXPECT_EQ (editor->getTable().getNumRows(), 32);
    ASSERT_NE (labelOf (0), nullptr);
    EXPECT_EQ (labelOf (0)->getText(), "Keys");
    EXPECT_EQ (labelOf (5)->getText(), "Bright Lead");
    EXPECT_EQ (labelOf (31)->getText(), "User");

    // The synchronous notification runs the label's listeners before setText() returns, so the
    // file and the count can be checked at once.
    labelOf (5)->setText ("Wide Lead", juce::sendNotificationSync);   // as Return in its editor does

    EXPECT_EQ (renames, 1);
    EXPECT_EQ (PresetCategoryFile (file).getName (5), "Wide Lead");
    EXPECT_EQ (labelOf (5)->getText(), "Wide Lead");
    EXPECT_EQ (labelOf (4)->getText(), "Soft Lead");
}

TEST_F (CategoriesEditorTest, ShowsAsManyRowsAsTheFileHoldsAndNoneWhenItCannotBeRead)
{
    // The third entry has an empty Name and falls back to the lower-case attribute. The broken
    // file lacks its closing tag and gives no rows, not the one entry before the break.
    const struct { const char* what; juce::String text; juce::StringArray shown; } cases[] = {
        { "a short file", "<CATEGORY><1 Name=\"Mine\"/><2 name=\"lower\"/><3 Name=\"\" name=\"also lower\"/></CATEGORY>",
          { "Mine", "lower", "also lower" } },
        { "a broken file", "<CATEGORY><1 Name=\"Keys\"/>", {} },
        { "no file", {}, {} },
    };

    for (auto& c : cases)
    {
        // An empty text stands for a missing file. It must remain the last case, since the check
        // after the loop needs the file to be gone.
        ASSERT_TRUE (c.text.isEmpty() ? file.deleteFile() : file.replaceWithText (c.text));
        editor->reload();

        EXPECT_EQ (editor->getTable().getNumRows(), c.shown.size()) << c.what;
        for (int row = 0; row < c.shown.size(); ++row)
            EXPECT_EQ (labelOf (row)->getText(), c.shown[row]) << c.what << " " << row;
    }

    // Nothing read, nothing written: the file stays missing.
    editor->changeName (0, "Pianos");
    EXPECT_FALSE (file.exists());
}

TEST_F (CategoriesEditorTest, ARenameInAShortFileWritesBackOnlyWhatTheFileHolds)
{
    ASSERT_TRUE (file.replaceWithText ("<CATEGORY><1 Name=\"Mine\"/><2 name=\"lower\"/></CATEGORY>"));
    editor->reload();

    labelOf (1)->setText ("Pads", juce::sendNotificationSync);

    auto written = juce::parseXML (file);
    ASSERT_NE (written, nullptr);
    // Two entries, not 32: a rename must not fill the file up with default names. The renamed
    // entry had only the lower-case attribute and now carries Name.
    EXPECT_EQ (written->getNumChildElements(), 2);
    EXPECT_EQ (written->getChildElement (0)->getStringAttribute ("Name"), "Mine");
    EXPECT_EQ (written->getChildElement (1)->getStringAttribute ("Name"), "Pads");
    EXPECT_EQ (editor->getTable().getNumRows(), 2);
    EXPECT_EQ (labelOf (1)->getText(), "Pads");
}

TEST_F (CategoriesEditorTest, ARenameKeepsWhatOthersChangedInTheFileMeanwhile)
{
    CategoriesEditor other (file, [] {});
    other.setBounds (0, 0, 230, 700);

    // The other editor renames one category; an outside program renames another.
    other.changeName (1, "Pipes");
    auto outside = juce::parseXML (file);
    ASSERT_NE (outside, nullptr);
    outside->getChildElement (2)->setAttribute ("Name", "Violins");
    ASSERT_TRUE (file.replaceWithText (PresetCategoryFile::toText (*outside)));

    // This editor still shows what it read before.
    EXPECT_EQ (labelOf (1)->getText(), "Organs");
    // Row 1 is out of date at this point. The rename must therefore read the file again and change
    // entry 5 in it; writing back the names on show would undo Pipes and Violins.
    labelOf (5)->setText ("Wide Lead", juce::sendNotificationSync);

    const PresetCategoryFile written (file);
    EXPECT_EQ (written.getName (1), "Pipes");
    EXPECT_EQ (written.getName (2), "Violins");
    EXPECT_EQ (written.getName (5), "Wide Lead");
    EXPECT_EQ (written.getName (0), "Keys");
    EXPECT_EQ (written.size(), 32);
    EXPECT_EQ (labelOf (1)->getText(), "Pipes");

    // Shown again, the other editor shows the file's rows, not the ones it last read.
    other.setVisible (false);
    // Becoming visible is what makes the other editor read the file again.
    other.setVisible (true);
    ASSERT_NE (other.getTable().getCellComponent (CategoriesEditor::nameColumn, 5), nullptr);
    EXPECT_EQ (dynamic_cast<juce::Label*> (other.getTable().getCellComponent (CategoriesEditor::nameColumn, 5)->getChildComponent (0))->getText(), "Wide Lead");
}

TEST_F (CategoriesEditorTest, DragsNameEverySelectedRowAndDropsChangeNothing)
{
    juce::SparseSet<int> rows;
    // The end of a range is exclusive, so these are rows 0, 3 and 4. The description counts from 1
    // and names them 1, 4 and 5.
    rows.addRange ({ 0, 1 });
    rows.addRange ({ 3, 5 });
    auto& table = editor->getTable();
    auto& model = static_cast<DragAndDropTableListBoxModel&> (*table.getModel());
    EXPECT_EQ (model.getDragSourceDescription (rows).toString(), "CategoriesEditor:1 CategoriesEditor:4 CategoriesEditor:5");

    juce::TemporaryFile dropped (".syx");
    ASSERT_TRUE (dropped.getFile().replaceWithText ("preset"));
    const auto before = file.loadFileAsString();

    // The first file in the list decides whether a drag is of interest, so the same two files in
    // the other order are turned down.
    EXPECT_TRUE (table.isInterestedInFileDrag ({ dropped.getFile().getFullPathName(), "/tmp/b.txt" }));
    EXPECT_FALSE (table.isInterestedInFileDrag ({ "/tmp/b.txt", dropped.getFile().getFullPathName() }));
    table.fileDragEnter ({ dropped.getFile().getFullPathName() }, 10, 10);
    // Entering sets the drag mark and the drop must clear it, even though the drop itself does
    // nothing.
    EXPECT_TRUE (model.isDraggedOver());
    table.filesDropped ({ dropped.getFile().getFullPathName() }, 10, 10);
    EXPECT_FALSE (model.isDraggedOver());

    const auto library = "\"PresetsDisplay:" + dropped.getFile().getFullPathName() + "\"";
    // One description from each source of drags: the library, the hardware bank and this table
    // itself.
    for (auto& description : { library, juce::String ("HardwareBank2"), juce::String ("CategoriesEditor:1") })
        table.itemDropped ({ description, nullptr, { 10, 30 } });

    EXPECT_EQ (file.loadFileAsString(), before);
    EXPECT_EQ (dropped.getFile().loadFileAsString(), "preset");
    EXPECT_EQ (table.getNumRows(), 32);
    EXPECT_EQ (renames, 0);
}
