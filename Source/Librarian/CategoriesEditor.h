#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

#include "DragAndDropTableListBox.h"
#include "PresetCategoryFile.h"

/** The librarian's one-column table of the category file's names, each renamed in place. Its rows
    can be dragged, and it takes drops, but no drop changes anything here. */
class CategoriesEditor : public juce::Component,
                         public DragAndDropTableListBoxModel
{
public:
    /** `onRenamed` runs after every committed rename, so that the library table can follow. */
    CategoriesEditor (const juce::File& categoriesFile, std::function<void()> onRenamed);
    ~CategoriesEditor() override;

    void reload();
    void changeName (int row, const juce::String& name);

    const PresetCategoryFile& getCategories() const noexcept    { return categories; }
    DragAndDropTableListBox& getTable() noexcept                { return table; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;

    static constexpr int nameColumn = 1;

private:
    class LabelCustomComponent;

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int, int, int, bool) override {}
    void paintCell (juce::Graphics&, int, int, int, int, bool) override {}
    juce::Component* refreshComponentForCell (int row, int columnId, bool selected, juce::Component* existing) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override;
    void itemDropped (const SourceDetails&, int) override {}
    void cellClicked (int row, int columnId, const juce::MouseEvent& event) override;
    void cellDoubleClicked (int row, int columnId, const juce::MouseEvent& event) override;

    void editCell (int row);

    PresetCategoryFile categories;
    std::function<void()> onRenamed;
    DragAndDropTableListBox table;
};
