#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "FileBrowserRowLookAndFeel.h"

class PanelLibrarian;
class HardwareBank;
class LibraryFolderItem;
class LibraryFolderTree;

/** The folder tree of the library browser, and a drop target: library presets move into a
    folder, bank slots and desktop files are copied there. Its rows are the folders of the last
    scan. */
class FileTreeBrowser : public juce::TreeView
{
public:
    FileTreeBrowser (const juce::File& libraryRoot, PanelLibrarian& librarian);
    ~FileTreeBrowser() override;

    /** Shows the folders of a scan, keeping which rows are open, the scroll position and, without
        telling the listener, the selected folder when it is still there. */
    void showFolders (const LibraryFolderTree& scanned);

    /** The one that hears of selection changes and clicks on rows; nullptr for none. */
    void setListener (juce::FileBrowserListener* newListener) noexcept    { listener = newListener; }

    int getNumSelectedFiles() const    { return getNumSelectedItems(); }
    /** The selected folder at `index`, a default File when there is none. */
    juce::File getSelectedFile (int index) const;
    /** Selects the row of `folder` (opening the rows above it) and tells the listener; a folder without a row changes nothing. */
    void setSelectedFile (const juce::File& folder);
    void deselectAllFiles()            { clearSelectedItems(); }

    // What the folder rows report.
    void selectionChanged();
    void folderClicked (const juce::File& folder, const juce::MouseEvent& event);
    FileBrowserRowLookAndFeel& getRowLookAndFeel() const noexcept    { return *rowLookAndFeel; }

    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override {}
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    bool isInterestedInDragSource (const SourceDetails&) override    { return true; }
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    void setItemUseSpecialHighlightColor (bool special);
    void setIsDraggedOverBackground (bool draggedOver);
    bool isDraggedOverBackground() const noexcept    { return draggedOverBackground; }

    /** The folder row at `y` (tree coordinates, scrolling included), nullptr below the last row. */
    juce::TreeViewItem* itemAt (int y) const;
    /** The number of that row, -1 below the last row. */
    int rowAt (int y) const;
    /** Selects the folder row at `y`, or no folder (the background) when there is none there. */
    void selectRowAt (int y);

    /** Only preset files are taken from the desktop. */
    static bool isPresetFile (const juce::File& file);
    static bool containsPresetFile (const juce::StringArray& paths);

private:
    int dropRow = -1;
    bool draggedOverBackground = false;
    juce::File root;
    PanelLibrarian& librarian;
    juce::FileBrowserListener* listener = nullptr;
    std::unique_ptr<FileBrowserRowLookAndFeel> rowLookAndFeel;

    /** The row of `folder`; the library root has none. */
    LibraryFolderItem* findItem (const juce::File& folder) const;
    /** Where a drop at `dropRow` goes: the selected folder, the library root below the rows. */
    juce::File dropFolder() const;
    /** Each returns the names of what could not be placed. */
    juce::StringArray dropLibraryFiles (const juce::Array<juce::File>& files) const;
    juce::StringArray dropBankSlots (const HardwareBank& bank, const juce::Array<int>& slots) const;
    juce::StringArray dropDesktopFiles (const juce::StringArray& paths) const;
    void reportFailures (const juce::File& folder, const juce::StringArray& failed) const;
    void dragMovedTo (int y);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileTreeBrowser)
};
