/*
 * Feeds drag events straight into the table list box and checks what reaches its model. The table
 * turns a mouse position into a row, keeps the model's drag-over fields up to date and passes the
 * event on. The recording model writes down the calls in order, and for drops also the state of
 * those fields at that moment, so the tests can check whether they are cleared before or after the
 * model is told.
 */
#include <gtest/gtest.h>

#include "DragAndDropTableListBox.h"

namespace
{
    using SourceDetails = juce::DragAndDropTarget::SourceDetails;

    // Records what the table hands on, and the drag-over fields as they were at each drop.
    struct RecordingModel : DragAndDropTableListBoxModel
    {
        int getNumRows() override { return 5; }
        void paintRowBackground (juce::Graphics&, int, int, int, bool) override {}
        void paintCell (juce::Graphics&, int, int, int, int, bool) override {}

        void itemDragEnter (const SourceDetails&, int row) override { calls.add ("enter " + juce::String (row)); }
        void itemDragMove (const SourceDetails&, int row) override { calls.add ("move " + juce::String (row)); }
        void itemDragExit (const SourceDetails&, int row) override { calls.add ("exit " + juce::String (row)); }
        void itemDropped (const SourceDetails& details, int row) override
        {
            // fieldsNow has to be read inside the call, because after the drop the fields are
            // clear in either case.
            calls.add ("drop " + juce::String (row) + " " + details.description.toString() + fieldsNow());
        }
        void fileDragEnter (const juce::StringArray& files, int, int) override { calls.add ("file enter " + files.joinIntoString ("|")); }
        void fileDragExit (const juce::StringArray& files) override { calls.add ("file exit " + files.joinIntoString ("|")); }
        void filesDropped (const juce::StringArray& files, int, int) override
        {
            calls.add ("files dropped " + files.joinIntoString ("|") + fieldsNow());
        }

        juce::String fieldsNow() const { return isDraggedOver() ? " over " + juce::String (getDragOverRow()) : " clear"; }

        juce::StringArray calls;
    };

    class DragAndDropTable : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            table.getHeader().addColumn ("Name", 1, 200);
            // Without a header, row 0 starts at y 0. Five rows of 20 pixels then fill y 0 to 99,
            // and the rest of the 200 pixel table is empty, so y 30 is row 1 and y 150 is no row.
            table.setHeaderHeight (0);
            table.setRowHeight (20);
            table.setModel (&model);
            table.setBounds (0, 0, 200, 200);
            table.updateContent();
        }

        SourceDetails at (int y, const juce::String& description = "HardwareBank3")
        {
            // The source component is null, so these tests cover drags that are known by their
            // description alone.
            return { description, nullptr, { 50, y } };
        }

        RecordingModel model;
        DragAndDropTableListBox table;
    };
}

TEST_F (DragAndDropTable, ItemDragFollowsTheRowUnderTheMouse)
{
    table.itemDragEnter (at (30));
    EXPECT_TRUE (model.isDraggedOver());
    EXPECT_EQ (model.getDragOverRow(), 1);

    table.itemDragMove (at (35));
    // 50 / 20 is 2.5, so the mouse is in row 2, while 35 was still in row 1.
    table.itemDragMove (at (50));
    EXPECT_EQ (model.getDragOverRow(), 2);

    // The point lies below the table. The model is told row 0 for the exit, while its own field
    // goes to -1.
    table.itemDragExit (at (250));
    EXPECT_FALSE (model.isDraggedOver());
    EXPECT_EQ (model.getDragOverRow(), -1);

    EXPECT_EQ (model.calls, juce::StringArray ({ "enter 1", "move 1", "move 2", "exit 0" }));
}

// The drop reaches the model with the fields already cleared and the description untouched.
TEST_F (DragAndDropTable, DropsReachTheModelWithTheirRow)
{
    // Two quoted entries, with a single space in one path and a double space in the other;
    // splitting and joining the text on the way would show as a difference.
    const juce::String library ("\"PresetsDisplay:/lib/a b.syx\" \"PresetsDisplay:/lib/c  d.syx\"");

    table.itemDragEnter (at (70));
    table.itemDropped (at (70, library));
    // Below the last row a drop is still passed on, with row -1, so a model must be ready for that
    // value.
    table.itemDragEnter (at (150));
    table.itemDropped (at (150));

    juce::StringArray expected { "enter 3" };
    expected.add ("drop 3 " + library + " clear");
    expected.addArray ({ "enter -1", "drop -1 HardwareBank3 clear" });
    EXPECT_EQ (model.calls, expected);
    EXPECT_FALSE (model.isDraggedOver());
}

TEST_F (DragAndDropTable, TakesFileDragsWhoseFirstFileIsSysex)
{
    // The first file alone decides, whatever follows it. Upper case is accepted, the extension
    // must match as a whole, so ".syxx" is refused, and an empty list is refused too.
    const std::pair<juce::StringArray, bool> cases[] = {
        { { "/d/a.syx", "/d/b.txt" }, true },
        { { "/d/A.SYX" }, true },
        { { "/d/b.txt", "/d/a.syx" }, false },
        { { "/d/a.syxx" }, false },
        { {}, false },
    };

    for (auto& [files, taken] : cases)
        EXPECT_EQ (table.isInterestedInFileDrag (files), taken) << files.joinIntoString ("|");
}

TEST_F (DragAndDropTable, FileDragsSetAndClearTheHighlight)
{
    const juce::StringArray files { "/d/a.syx" };

    table.fileDragEnter (files, 10, 10);
    EXPECT_TRUE (model.isDraggedOver());
    // The recorder has no method for file moves, so this call leaves no entry in the expected
    // list.
    table.fileDragMove (files, 10, 90);
    table.fileDragExit (files);
    EXPECT_FALSE (model.isDraggedOver());
    table.fileDragEnter (files, 10, 10);
    table.filesDropped (files, 10, 10);

    EXPECT_FALSE (model.isDraggedOver());
    EXPECT_EQ (model.getDragOverRow(), -1);
    // Unlike an item drop, a file drop reaches the model while the highlight is still set, and it
    // is cleared afterwards. The row stays -1 because file drags mark the table and not a row.
    EXPECT_EQ (model.calls, juce::StringArray ({ "file enter /d/a.syx", "file exit /d/a.syx",
                                                 "file enter /d/a.syx", "files dropped /d/a.syx over -1" }));
}

TEST (DragAndDropTableWithoutModel, IgnoresDragsBeforeItsOwnerSetsTheModel)
{
    DragAndDropTableListBox table;
    const SourceDetails details { "HardwareBank0", nullptr, { 5, 5 } };

    // These calls have no result to check; the test passes if they return without touching the
    // absent model.
    table.itemDragEnter (details);
    table.itemDragMove (details);
    table.itemDropped (details);
    table.filesDropped ({ "/d/a.syx" }, 5, 5);
    // Interest in a drag source does not depend on a model being set.
    EXPECT_TRUE (table.isInterestedInDragSource (details));
}
