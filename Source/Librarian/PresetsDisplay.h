#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

#include "ComboboxFuturaFont.h"
#include "DragAndDropTableListBox.h"
#include "FileIdentity.h"
#include "SysexReader.h"

class PanelLibrarian;
class PluginAudioProcessor;

/** The library table: the presets of one library folder by category and name, searched,
    sorted naturally, renamed, re-categorised, copied, pasted, trashed and sent to the instrument.
    Message thread only. */
class PresetsDisplay : public juce::Component,
                       public DragAndDropTableListBoxModel,
                       public juce::MultiTimer
{
public:
    enum TimerId
    {
        nameMenuTimer = 0,
        categoryMenuTimer = 1,
        reloadTimer = 2
    };

    enum ColumnId
    {
        categoryColumn = 1,
        nameColumn = 2
    };

    class ValueCustomComponent;
    class CategoryColumnCustomComponent;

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

    void createTableXml();
    juce::String getAttributeNameForColumnId (int columnId) const;
    /** The "fileId" of table row `row`, -1 when the row has none. */
    int getFileIdOfRow (int row) const;

    /** The visible table: its selection, cells and scrolling. */
    DragAndDropTableListBox& getTable() noexcept    { return table; }
    /** The model of table row `row` (its "name", "fileId", "path" and "category"), null past the last row. */
    const juce::XmlElement* getRow (int row) const;
    /** The files of the selected rows that are still the files listed, in row order. */
    juce::Array<juce::File> selectedFiles() const;
    /** Whether the file of `fileId` is still the very file that was listed (not replaced, not gone). */
    bool isStillListed (int fileId) const;
    /** The first row that lists the librarian's loaded preset file, -1 when none does. */
    int getRowOfLoadedFile() const;
    /** The listed files; a row's "fileId" is its index here. */
    const juce::Array<juce::File>& getPresetFiles() const noexcept    { return presetFiles; }
    const juce::File& getCurrentFolder() const noexcept               { return currentFolder; }
    /** The category file as last read; null when it is missing or unreadable. */
    const juce::XmlElement* getCategoriesXml() const noexcept         { return categoriesXml.get(); }
    /** The full paths that "Paste" copies in. */
    const juce::StringArray& getClipboard() const noexcept            { return clipboard; }
    /** The text under the rows that tells of files left out of the listing; hidden when none were. */
    const juce::Label& getStatusLabel() const noexcept                { return statusLabel; }

    // The librarian's search field and subfolders toggle; the next reload lists accordingly.
    void setSearchText (const juce::String& text)                     { searchText = text; }
    const juce::String& getSearchText() const noexcept                { return searchText; }
    void setSearchSubfolders (bool shouldSearch) noexcept             { searchSubfolders = shouldSearch; }
    bool isSearchingSubfolders() const noexcept                       { return searchSubfolders; }

    /** Whether a drag from the bank table is over this table (it lights up). */
    bool isBankDragOver() const noexcept                              { return bankDragOver; }
    /** Puts out the bank drag's light: the drag left, or its button is up. */
    void endBankDragOver();

    // The row selection, parked by the librarian while it re-selects the browser's folder.
    void saveSelection();
    void restoreSavedSelection();

    /** Replaces the send of a valid preset to the instrument's edit buffer (tests record it). */
    void setSendToEditBuffer (std::function<void (const SysexReader&)> send)    { sendToEditBuffer = std::move (send); }

private:
    // Hands a valid preset to the instrument's edit buffer: the librarian's send unless replaced.
    std::function<void (const SysexReader&)> sendToEditBuffer;

    juce::Font cellFont;
    PanelLibrarian* librarian;
    DragAndDropTableListBox table;
    ComboboxFuturaFont comboLookAndFeel;
    juce::File currentFolder, appFolder, libraryRoot;
    juce::OwnedArray<SysexReader> presets;
    juce::Array<juce::File> presetFiles;
    juce::Array<FileIdentity> presetIdentities;   // same index: the file each row was listed for
    juce::StringArray clipboard;
    juce::SparseSet<int> savedSelection;
    juce::String searchText;
    bool searchSubfolders = false;
    bool bankDragOver = false;
    std::unique_ptr<juce::XmlElement> tableXml, categoriesXml;
    juce::XmlElement* columnList = nullptr;
    juce::XmlElement* dataList = nullptr;
    int numRows = 0;
    juce::Component* menuNameCell = nullptr;
    juce::Component* menuCategoryCell = nullptr;
    juce::Label statusLabel;

    struct ListedFile
    {
        juce::File file;
        FileIdentity identity;
    };

    PluginAudioProcessor& processor() const;
    std::vector<ListedFile> selectedListedFiles() const;
    /** Those of `listedFiles` that are still the very files listed. */
    static juce::Array<juce::File> filesStillListed (const std::vector<ListedFile>& listedFiles);
    void showUnlistedNames (int numUnlisted);
    SysexReader* recordOf (int fileId) const;
    bool isLoadedFile (const juce::File& file) const;
    juce::XmlElement* createRow (int fileId) const;
    void selectRowsByPath (const juce::StringArray& paths);
    void showMenuFor (juce::Component* cell, int columnId);
    void menuChosen (int choice, int fileId, juce::Component::SafePointer<juce::Component> cell, int columnId);
    void copyToClipboard();
    void openEditorOfNameCell (juce::Component* cell);
    void trashFiles (const std::vector<ListedFile>& files);
    bool sendIfValid (const juce::File& presetFile);
    void loadIntoEditor (int row, bool askInstrumentBack);
    void copyLibraryFiles (const juce::Array<juce::File>& files);
    void copyBankSlots (const juce::Array<int>& slots);
    void reportFailure (const juce::String& what, const juce::StringArray& names);
    bool isBankDrag (const SourceDetails& details) const;

    int sortColumn = 0;           // 0: unsorted until the librarian's toggles ask
    bool sortForwards = true;
    int menuRow = -1;             // the row of the pending menu's cell

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetsDisplay)
};
