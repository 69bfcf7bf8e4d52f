#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "LibraryFolderWalker.h"

class FileTreeBrowser;
class PanelLibrarian;
class QuorDialogs;

/** The library's folders as a tree: selecting one lists it in the library table; menus create,
    rename, trash and reveal folders, "Factory Presets" and "User" protected. */
class Presetsbrowser : public juce::Component,
                       public juce::FileBrowserListener,
                       public juce::DragAndDropContainer,
                       public juce::DragAndDropTarget,
                       public juce::FileDragAndDropTarget,
                       public juce::MultiTimer,
                       private juce::AsyncUpdater
{
public:
    enum TimerId { folderMenuTimer = 0, backgroundMenuTimer = 1, refreshTimer = 2 };
    enum MenuItem { newFolderItem = 1, renameItem = 2, revealItem = 3, deleteItem = 4 };
    /** "Factory Presets" may only be revealed; "User" may also hold new folders. */
    enum class FolderKind { factory, user, other };

    explicit Presetsbrowser (PanelLibrarian* librarian);
    ~Presetsbrowser() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics&) override {}
    void resized() override;
    bool isInterestedInDragSource (const SourceDetails&) override    { return true; }
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    void selectionChanged() override;
    void fileClicked (const juce::File& file, const juce::MouseEvent& event) override;
    void fileDoubleClicked (const juce::File&) override {}
    void browserRootChanged (const juce::File&) override {}
    void timerCallback (int timerId) override;

    FileTreeBrowser& getTree() const noexcept    { return *tree; }
    const juce::File& getLibraryRoot() const noexcept    { return libraryRoot; }
    /** Scans the library's folders afresh, in the background; the tree shows them once scanned,
        and the upper levels of its first scan while the lower ones are scanned. */
    void refreshFolders();
    /** Whether a folder scan has yet to reach the tree whole. */
    bool isStillLoading() const noexcept    { return lastWalkShown < lastWalkAskedFor; }
    /** Selects `folder` (one without a row, the library root among them, leaves the selection as
        it is) and points the file dialogs of Save as and Load at the folder then selected, the
        library root when none is, whether or not the selection changed. */
    void browseTo (const juce::File& folder);

private:
    std::unique_ptr<FileTreeBrowser> tree;
    PanelLibrarian* librarian;
    juce::File libraryRoot, clickedFolder;
    int lastWalkAskedFor = 0, lastWalkShown = 0;
    // Last, so that it is the first to go: a walk under way stops before the tree goes.
    std::unique_ptr<LibraryFolderWalker> folderWalker;

    void handleAsyncUpdate() override;
    void walkArrived (const LibraryFolderWalker::Walked& walked);
    /** Lists the first selected folder in the library table, or the library root without one. */
    void listSelection();
    /** Remembers the selected folder as the one browsed and the one the file dialogs open in. */
    void rememberSelection();
    /** Deselects every folder and lists the library root now. */
    void deselectAllFolders();
    FolderKind kindOf (const juce::File& folder) const;
    static juce::PopupMenu folderMenu (FolderKind kind);
    void showFolderMenu();
    /** Where the folder menu opens: beside the first selected row, at the mouse without one. */
    juce::PopupMenu::Options besideFirstSelectedRow() const;
    void showBackgroundMenu();
    void runFolderCommand (int item, const juce::File& folder);
    void askRename (const juce::File& folder);
    void rename (const juce::File& folder, const juce::String& enteredName);
    void askDelete (const juce::File& folder);
    void letGoOf (const juce::File& folder);
    void showError (const juce::String& text) const;
    /** A drag entering the area beside the folder rows targets no folder: the library root. */
    void dragOverBackground();
    juce::Point<int> toTree (juce::Point<int> browserPosition) const;
    QuorDialogs& dialogs() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Presetsbrowser)
};
