#include <gtest/gtest.h>

#include "CategoriesEditor.h"
#include "FactoryData.h"

namespace
{
    struct CategoriesEditorTest : ::testing::Test
    {
        juce::TemporaryFile folder;
        juce::File file = folder.getFile().getChildFile ("PresetCategories.xml");
        int renames = 0;
        std::unique_ptr<CategoriesEditor> editor;

        void SetUp() override
        {
            ASSERT_TRUE (folder.getFile().createDirectory());
            ASSERT_TRUE (file.replaceWithData (FactoryData::PresetCategories_xml, (size_t) FactoryData::PresetCategories_xmlSize));
            editor = std::make_unique<CategoriesEditor> (file, [this] { ++renames; });
            editor->setBounds (0, 0, 230, 700);
        }

        void TearDown() override
        {
            editor.reset();
            folder.getFile().deleteRecursively();
        }

        juce::Label* labelOf (int row)
        {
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

    labelOf (5)->setText ("Wide Lead", juce::sendNotificationSync);   // as Return in its editor does

    EXPECT_EQ (renames, 1);
    EXPECT_EQ (PresetCategoryFile (file).getName (5), "Wide Lead");
    EXPECT_EQ (labelOf (5)->getText(), "Wide Lead");
    EXPECT_EQ (labelOf (4)->getText(), "Soft Lead");
}

TEST_F (CategoriesEditorTest, DescribesADraggedRowByItsTag)
{
    juce::SparseSet<int> rows;
    rows.addRange ({ 5, 6 });
    auto& model = static_cast<juce::TableListBoxModel&> (*editor->getTable().getModel());
    EXPECT_EQ (model.getDragSourceDescription (rows).toString(), "CategoriesEditor:6");
}
