#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ComboboxFuturaFont.h"
#include "DragAndDropTableListBox.h"
#include "SysexReader.h"

class PanelLibrarian;

/** The library table: the presets of one library folder by category and name, searched,
    sorted naturally, renamed, re-categorised, copied, pasted, trashed and sent to the instrument. */
class PresetsDisplay : public juce::Component,
                       public DragAndDropTableListBoxModel,
                       public juce::MultiTimer
{
public:
    explicit PresetsDisplay (PanelLibrarian* librarian);
    ~PresetsDisplay() override;

    void paint (juce::Graphics& g) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override {}
    void resized() override;
    int getNumRows() override;
    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int, int, int, int, bool) override {}
    void sortOrderChanged (int columnId, bool forwards) override;
    juce::Component* refreshComponentForCell (int row, int columnId, bool selected, juce::Component* existing) override;
    int getColumnAutoSizeWidth (int columnId) override;
    void deleteKeyPressed (int lastRowSelected) override;
    void backgroundClicked (const juce::MouseEvent& event) override;
    void cellClicked (int row, int columnId, const juce::MouseEvent& event) override;
    void cellDoubleClicked (int row, int columnId, const juce::MouseEvent& event) override;
    void returnKeyPressed (int lastRowSelected) override;
    void timerCallback (int timerId) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override;
    void itemDragEnter (const SourceDetails& details, int row) override;
    void itemDragMove (const SourceDetails& details, int row) override;
    void itemDragExit (const SourceDetails& details, int row) override;
    void itemDropped (const SourceDetails& details, int row) override;
    void fileDragEnter (const juce::StringArray&, int, int) override {}
    void fileDragMove (const juce::StringArray&, int, int) override {}
    void fileDragExit (const juce::StringArray&) override {}
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    void selectedRowsChanged (int lastRowSelected) override;

    /** Lists `folder` again (its records, rows and sort). */
    void loadData (const juce::File& folder);
    /** `loadData` of `currentFolder`. */
    void reload();
    juce::String getPresetName (int fileId) const;
    void setPresetName (int fileId, const juce::String& name);
    void setCategoryId (int fileId, int category);
    bool rowMatchLoadedFile (int fileId) const;
    void pastePresets();
    void exitEditing();

    //==============================================================================
    juce::Font cellFont;
    PanelLibrarian* librarian;
    DragAndDropTableListBox table;
    ComboboxFuturaFont comboLookAndFeel;
    juce::File currentFolder, appFolder, libraryRoot;
    juce::OwnedArray<SysexReader> presets;
    juce::Array<juce::File> presetFiles;
    juce::StringArray clipboard;
    juce::SparseSet<int> savedSelection;
    juce::String searchText;
    bool searchSubfolders = false;
    bool bankDragOver = false;
    std::unique_ptr<juce::XmlElement> tableXml, categoriesXml;
    juce::XmlElement* columnList = nullptr;
    juce::XmlElement* dataList = nullptr;
    int numRows = 0;
    int activeRow = -1;
    juce::Component* menuNameCell = nullptr;
    juce::Component* menuCategoryCell = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetsDisplay)
};
