/*
 * Shows the library's folders as a tree and keeps the preset table and the remembered folders in
 * step with the selection. A background walk gathers the folders and hands them to the message
 * thread, which puts them in the tree. Selection changes end in listSelection, which loads the
 * table and then stores the folder in the settings. Context menus open from one-shot timers, and
 * their answers arrive in callbacks that first check that the browser still exists. A successful
 * rename or trashing releases the folder from the table before a new walk is asked for.
 */
#include "Presetsbrowser.h"

#include "FileTreeBrowser.h"
#include "LibraryFiles.h"
#include "NewFolderDialog.h"
#include "PanelLibrarian.h"
#include "PluginProcessor.h"
#include "TembrelSettingsKeys.h"
#include "PresetsDisplay.h"
#include "QuorConverters.h"
#include "QuorFolderListing.h"
#include "QuorWindowDialogs.h"

Presetsbrowser::Presetsbrowser (PanelLibrarian* owner)
    : librarian (owner)
{
    libraryRoot = librarian->getProcessor().getFolders().getLibraryFolder();

    if (! libraryRoot.exists())
        libraryRoot.createDirectory();

    tree = std::make_unique<FileTreeBrowser> (libraryRoot, *librarian);
    addAndMakeVisible (*tree);

    // The walk reads every folder of the library: it stays off the message thread.
    folderWalker = std::make_unique<LibraryFolderWalker> (libraryRoot, [safe = SafePointer<Presetsbrowser> (this)] (const LibraryFolderWalker::Walked& walked)
    {
        // Components belong to the message thread, so the result is copied into a message instead
        // of touching the tree from the walk.
        juce::MessageManager::callAsync ([safe, walked]
        {
            // The browser may be deleted while the message is still queued; the SafePointer is
            // then null and the result is dropped.
            if (safe != nullptr)
                safe->walkArrived (walked);
        });
    });
    // Needs folderWalker to exist already. From here isStillLoading() is true until a complete
    // walk has been shown.
    refreshFolders();
    setSize (600, 400);

    tree->setListener (this);
    tree->setDefaultOpenness (true);

    auto& scrollBar = tree->getViewport()->getVerticalScrollBar();
    tree->getViewport()->setScrollBarsShown (true, false);
    tree->getViewport()->setScrollBarThickness (10);
    scrollBar.setAutoHide (false);
    scrollBar.setColour (juce::ScrollBar::thumbColourId, juce::Colours::whitesmoke);
    scrollBar.setColour (juce::ScrollBar::trackColourId, juce::Colours::darkgrey);

    tree->setColour (juce::TreeView::linesColourId, juce::Colours::whitesmoke);
    tree->setColour (juce::TreeView::dragAndDropIndicatorColourId, juce::Colours::lightcoral.withAlpha (0.2f));
}

Presetsbrowser::~Presetsbrowser()
{
    // The tree outlives this destructor's body, so it must stop calling back into a browser that
    // is being taken apart.
    tree->setListener (nullptr);
}

void Presetsbrowser::refreshFolders()
{
    // isStillLoading() compares this number with lastWalkShown: with walk 3 asked for and walk 2
    // shown, the tree still counts as loading.
    lastWalkAskedFor = folderWalker->requestWalk();
}

// Partial results are shown until the first complete one. Parts of walk 1 appear while
// lastWalkShown is 0; its complete result sets it to 1, and from then on parts of walk 2 are
// skipped until that walk is complete.
void Presetsbrowser::walkArrived (const LibraryFolderWalker::Walked& walked)
{
    // Once whole, the tree waits for the next whole walk: a part of it would hide rows a moment.
    if (! walked.complete && lastWalkShown > 0)
        return;

    tree->showFolders (*walked.tree);

    if (walked.complete)
        lastWalkShown = walked.walkNumber;
}

QuorDialogs& Presetsbrowser::dialogs() const
{
    return librarian->getProcessor().getDialogs();
}

void Presetsbrowser::resized()
{
    tree->setBounds (getLocalBounds().reduced (1));
}

//==============================================================================
void Presetsbrowser::selectionChanged()
{
    // A click on a folder first deselects the folder before it: the empty selection in between
    // waits for the loop's next turn, when the click has selected its folder and nothing is left to list.
    if (tree->getNumSelectedFiles() == 0)
    {
        triggerAsyncUpdate();
        return;
    }

    // An empty selection reported just before may have left an update pending; without this the
    // same folder would be loaded a second time.
    cancelPendingUpdate();
    listSelection();
}

void Presetsbrowser::handleAsyncUpdate()
{
    listSelection();
}

// Relies on the tree reporting the deselection to selectionChanged, which leaves an update pending
// that is run here at once. With nothing selected and nothing pending, no listing takes place.
void Presetsbrowser::deselectAllFolders()
{
    tree->deselectAllFiles();
    handleUpdateNowIfNeeded();
}

void Presetsbrowser::listSelection()
{
    auto& display = librarian->getPresetsDisplay();
    // Selected row numbers refer to the old listing and could point at other presets in the new
    // one, so they go before the load.
    display.getTable().deselectAllRows();
    display.loadData (tree->getNumSelectedFiles() == 0 ? libraryRoot : tree->getSelectedFile (0));
    rememberSelection();
}

void Presetsbrowser::rememberSelection()
{
    auto& settings = librarian->getSettings();

    // Without a selection just the file dialogs' folder moves to the root. librarianBrowserFolder
    // keeps its value, so callers that want the root remembered there as well write it themselves,
    // as mouseDown and letGoOf do.
    if (tree->getNumSelectedFiles() == 0)
    {
        settings.setValue (TembrelSettingsKeys::currentWorkingDirectory, libraryRoot.getFullPathName());
        return;
    }

    const auto folder = tree->getSelectedFile (0);

    // A selected folder that has gone from the disk leaves both settings as they were.
    if (folder.exists())
    {
        settings.setValue (TembrelSettingsKeys::librarianBrowserFolder, folder.getFullPathName());
        settings.setValue (TembrelSettingsKeys::currentWorkingDirectory, folder.getFullPathName());
    }
}

void Presetsbrowser::browseTo (const juce::File& folder)
{
    // Selecting the folder already selected tells nobody, yet the editor's Load or Save as may
    // have taken the file dialogs elsewhere meanwhile: they come back to the folder browsed.
    tree->setSelectedFile (folder);
    rememberSelection();
}

void Presetsbrowser::fileClicked (const juce::File& file, const juce::MouseEvent& event)
{
    if (event.mods.isPopupMenu())
    {
        // The menu opens 181 ms later from timerCallback, outside this mouse event, so the folder
        // is kept in a field. Another right-click within that time replaces the folder and
        // restarts the wait.
        clickedFolder = file;
        startTimer (folderMenuTimer, 181);
    }
    else if (event.mods.isCommandDown())
    {
        // Deselecting lists the library root unless nothing was selected.
        const auto listed = tree->getNumSelectedFiles() > 0 || isUpdatePending();
        deselectAllFolders();

        if (! listed)
            librarian->getPresetsDisplay().reload();
    }
}

void Presetsbrowser::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isPopupMenu())
    {
        startTimer (backgroundMenuTimer, 181);
        return;
    }

    deselectAllFolders();
    // The deselection stores the root for the file dialogs alone, so the browsed folder is reset
    // separately.
    librarian->getSettings().setValue (TembrelSettingsKeys::librarianBrowserFolder, libraryRoot.getFullPathName());
}

void Presetsbrowser::timerCallback (int timerId)
{
    // Timers repeat until stopped; stopping first makes each start fire once.
    stopTimer (timerId);

    switch (timerId)
    {
        case refreshTimer:        refreshFolders(); break;
        case backgroundMenuTimer: showBackgroundMenu(); break;
        case folderMenuTimer:     showFolderMenu(); break;
        default: break;
    }
}

//==============================================================================
Presetsbrowser::FolderKind Presetsbrowser::kindOf (const juce::File& folder) const
{
    // Exact paths: the folders inside the protected ones are the user's own.
    const auto path = folder.getFullPathName();

    if (path == libraryRoot.getFullPathName() + "/" + "Factory Presets")
        return FolderKind::factory;

    if (path == libraryRoot.getFullPathName() + "/" + "User")
        return FolderKind::user;

    return FolderKind::other;
}

// A factory folder gets one item, the user folder two and other folders all four. Item numbers
// start at 1 because a dismissed menu answers 0.
juce::PopupMenu Presetsbrowser::folderMenu (FolderKind kind)
{
    juce::PopupMenu menu;
    menu.addItem (revealItem, "Open Folder Location");

    if (kind != FolderKind::factory)
        menu.addItem (newFolderItem, "New folder");

    if (kind == FolderKind::other)
    {
        menu.addItem (deleteItem, "Delete");
        menu.addItem (renameItem, "Rename");
    }

    return menu;
}

void Presetsbrowser::showBackgroundMenu()
{
    juce::PopupMenu menu;
    menu.addItem (newFolderItem, "New Folder");

    QuorWindowDialogs::menusOf (dialogs()).showMenu (menu, nullptr, [safe = SafePointer<Presetsbrowser> (this)] (int chosen)
    {
        if (safe != nullptr && chosen == newFolderItem)
            NewFolderDialog::open (*safe->librarian);
    });
}

void Presetsbrowser::showFolderMenu()
{
    // A copy, because a later click may change clickedFolder while this menu is still open.
    const auto folder = clickedFolder;

    // The folder may have been moved or removed during the timer's delay.
    if (! folder.isDirectory())
        return;

    QuorWindowDialogs::menusOf (dialogs()).showMenu (folderMenu (kindOf (folder)), besideFirstSelectedRow(), [safe = SafePointer<Presetsbrowser> (this), folder] (int chosen)
    {
        if (safe != nullptr)
            safe->runFolderCommand (chosen, folder);
    });
}

juce::PopupMenu::Options Presetsbrowser::besideFirstSelectedRow() const
{
    auto* item = tree->getSelectedItem (0);

    if (item == nullptr)
        return {};

    // The row as it is seen, scrolling included; its open sub-folders are not part of it.
    const auto row = item->getItemPosition (true).withHeight (item->getItemHeight());
    // The row's position is relative to the tree's own top left corner, so the tree has to do the
    // conversion to screen coordinates.
    return juce::PopupMenu::Options().withTargetScreenArea (tree->localAreaToGlobal (row));
}

// The folder's kind is not looked at again here: the protection of "Factory Presets" and "User"
// rests on folderMenu leaving items out. A dismissed menu falls through to the default.
void Presetsbrowser::runFolderCommand (int item, const juce::File& folder)
{
    switch (item)
    {
        case newFolderItem: NewFolderDialog::open (*librarian); break;
        case revealItem:    if (! librarian->getProcessor().getFileManager().reveal (folder)) showError ("The file manager could not be opened."); break;
        case renameItem:    askRename (folder); break;
        case deleteItem:    askDelete (folder); break;
        default: break;
    }
}

void Presetsbrowser::askRename (const juce::File& folder)
{
    dialogs().askText ("Rename Folder", "Please enter a new name :", folder.getFileName(),
                       [safe = SafePointer<Presetsbrowser> (this), folder] (std::optional<juce::String> name)
    {
        if (safe == nullptr)
            return;

        if (name.has_value())
            safe->rename (folder, *name);

        // Runs after a cancelled or refused rename too, so the tree catches up with the disk
        // whatever the answer was.
        safe->refreshFolders();
    }, QuorDialogs::PromptPlace::editorLabel);
}

// The order of the tests matters. Emptiness is judged on the legalised name, not on the typed one,
// and an unchanged name must leave before the exists() test, which would find the folder itself
// and report its name as taken.
void Presetsbrowser::rename (const juce::File& folder, const juce::String& enteredName)
{
    const auto name = QuorConverters::createLegalPresetName (enteredName);
    const auto target = QuorFolderListing::entryNamed (folder.getParentDirectory(), name);

    if (name.isEmpty())
        showError (NewFolderDialog::invalidNameText);
    else if (target == folder)
        return;
    else if (target.exists())
        showError (NewFolderDialog::takenNameText);
    else if (LibraryFiles::moveWithoutReplacing (folder, target))
        letGoOf (folder);
    else
        showError ("The folder \"" + folder.getFileName() + "\" could not be renamed.");
}

// Takes the path from before the rename or trashing, which the tree still holds until a new walk
// arrives. If "A" goes while "A/B" is selected, the table falls back to the root; if its sibling
// "C" is selected, nothing changes.
void Presetsbrowser::letGoOf (const juce::File& folder)
{
    // The refreshed tree drops its rows silently: the table must not go on listing a folder
    // that is gone, so it falls back to the library root as after a click below the rows.
    const auto selected = tree->getSelectedFile (0);

    if (selected == folder || selected.isAChildOf (folder))
    {
        deselectAllFolders();
        librarian->getSettings().setValue (TembrelSettingsKeys::librarianBrowserFolder, libraryRoot.getFullPathName());
    }
}

void Presetsbrowser::askDelete (const juce::File& folder)
{
    dialogs().confirm ("Warning : Quor Tembrel", "Folder is about to be deleted\nAre you sure you want to move it to the trash ?",
                       [safe = SafePointer<Presetsbrowser> (this), folder] (bool confirmed)
    {
        if (safe == nullptr || ! confirmed)
            return;

        if (safe->librarian->getProcessor().getFileManager().moveToTrash (folder))
            safe->letGoOf (folder);
        else
            safe->showError ("The folder \"" + folder.getFileName() + "\" could not be moved to the trash.");

        // Reached after success and failure alike, but not when the user declines. The new walk is
        // asked for 250 ms later.
        safe->startTimer (refreshTimer, 250);
    });
}

void Presetsbrowser::showError (const juce::String& text) const
{
    dialogs().showWarning (NewFolderDialog::errorTitle, text);
}

//==============================================================================
bool Presetsbrowser::isInterestedInFileDrag (const juce::StringArray& files)
{
    return FileTreeBrowser::containsPresetFile (files);
}

juce::Point<int> Presetsbrowser::toTree (juce::Point<int> browserPosition) const
{
    // resized() puts the tree at (1, 1), so (10, 10) in the browser becomes (9, 9) in the tree.
    return tree->getLocalPoint (this, browserPosition);
}

// Called on entry alone: the move handlers just keep the light on, so the root is not listed again
// at every mouse movement.
void Presetsbrowser::dragOverBackground()
{
    deselectAllFolders();
    tree->setIsDraggedOverBackground (true);
}

void Presetsbrowser::itemDragEnter (const SourceDetails&)    { dragOverBackground(); }
void Presetsbrowser::itemDragMove (const SourceDetails&)     { tree->setIsDraggedOverBackground (true); }
void Presetsbrowser::itemDragExit (const SourceDetails&)     { tree->setIsDraggedOverBackground (false); }
void Presetsbrowser::fileDragEnter (const juce::StringArray&, int, int)    { dragOverBackground(); }
void Presetsbrowser::fileDragMove (const juce::StringArray&, int, int)     { tree->setIsDraggedOverBackground (true); }
void Presetsbrowser::fileDragExit (const juce::StringArray&)               { tree->setIsDraggedOverBackground (false); }

void Presetsbrowser::itemDropped (const SourceDetails& details)
{
    auto inTree = details;
    // The tree looks for the target row in its own coordinates, so a copy of the details carries
    // the converted position.
    inTree.localPosition = toTree (details.localPosition);
    tree->itemDropped (inTree);
    // A drop ends the drag as well, so the light is put out here and not just in the exit
    // handlers.
    tree->setIsDraggedOverBackground (false);
}

void Presetsbrowser::filesDropped (const juce::StringArray& files, int x, int y)
{
    const auto position = toTree ({ x, y });
    tree->filesDropped (files, position.x, position.y);
    tree->setIsDraggedOverBackground (false);
}
