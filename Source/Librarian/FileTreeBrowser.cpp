/*
 * Shows the library's folders as a tree and takes drops on it: library files are moved, bank slots
 * and desktop files are copied. During a drag the selection follows the mouse, and that selection
 * is also the target of the drop. A drop therefore records its row and selects it before
 * dropFolder is asked for the target. Files that could not be placed are collected by name and
 * reported in one warning after the library table has reloaded.
 */
#include "FileTreeBrowser.h"

#include "DragDescription.h"
#include "HardwareBank.h"
#include "LibraryFiles.h"
#include "LibraryFolderItem.h"
#include "LibraryFolderTree.h"
#include "PanelLibrarian.h"
#include "PluginProcessor.h"
#include "PresetsDisplay.h"
#include "Presetsbrowser.h"
#include "QuorFolderListing.h"
#include "SysexReader.h"

FileTreeBrowser::FileTreeBrowser (const juce::File& libraryRoot, PanelLibrarian& owner)
    : root (libraryRoot),
      librarian (owner),
      rowLookAndFeel (std::make_unique<FileBrowserRowLookAndFeel>())
{
    setSize (600, 400);
    setRootItemVisible (false);
    rowLookAndFeel->setColour (juce::DirectoryContentsDisplayComponent::highlightColourId, juce::Colours::lightyellow.withAlpha (0.15f));
    rowLookAndFeel->setColour (juce::DirectoryContentsDisplayComponent::textColourId, juce::Colours::whitesmoke);
    setLookAndFeel (rowLookAndFeel.get());
    // Clicks below the last folder row reach the browser, which deselects every folder.
    setInterceptsMouseClicks (false, true);
}

FileTreeBrowser::~FileTreeBrowser()
{
    // TreeView does not own its root item, so it is deleted here, while the browser its items
    // refer to still exists. The look-and-feel is detached because the member that owns it is
    // destroyed before the TreeView base.
    deleteRootItem();
    setLookAndFeel (nullptr);
}

void FileTreeBrowser::showFolders (const LibraryFolderTree& scanned)
{
    // Both are saved before the old items are deleted. The selection is kept as a path, since a
    // pointer to an item would dangle after deleteRootItem.
    const auto openness = getOpennessState (true);
    const auto selected = getSelectedFile (0);

    deleteRootItem();
    setRootItem (new LibraryFolderItem (*this, scanned));

    // Null on the first call, when there was no tree yet. The second argument leaves the selection
    // out; it is set below without a notification, so a mere refresh does not look like a new
    // choice. A folder that is no longer in the scan ends up unselected.
    if (openness != nullptr)
        restoreOpennessState (*openness, false);

    if (auto* item = findItem (selected))
        item->setSelected (true, true, juce::dontSendNotification);
}

LibraryFolderItem* FileTreeBrowser::findItem (const juce::File& folder) const
{
    auto* top = dynamic_cast<LibraryFolderItem*> (getRootItem());
    // The root has no visible row, so it counts as not found, just like an empty path.
    return top != nullptr && folder != juce::File() && folder != root ? top->find (folder) : nullptr;
}

juce::File FileTreeBrowser::getSelectedFile (int index) const
{
    if (auto* item = dynamic_cast<const LibraryFolderItem*> (getSelectedItem (index)))
        return item->getFolder();

    return {};
}

void FileTreeBrowser::setSelectedFile (const juce::File& folder)
{
    auto* item = findItem (folder);

    if (item == nullptr)
        return;

    // An item inside a closed folder has no visible row, so every folder above it is opened first.
    // The selection that follows does notify, unlike the one in showFolders.
    for (auto* above = item->getParentItem(); above != nullptr; above = above->getParentItem())
        above->setOpen (true);

    item->setSelected (true, true);
}

void FileTreeBrowser::selectionChanged()
{
    if (listener != nullptr)
        listener->selectionChanged();
}

void FileTreeBrowser::folderClicked (const juce::File& folder, const juce::MouseEvent& event)
{
    if (listener != nullptr)
        listener->fileClicked (folder, event);
}

void FileTreeBrowser::mouseDown (const juce::MouseEvent&)
{
    deselectAllFiles();
}

void FileTreeBrowser::paint (juce::Graphics& g)
{
    g.fillAll (draggedOverBackground ? juce::Colours::lightcoral.withAlpha (0.2f) : juce::Colours::black);
}

//==============================================================================
juce::TreeViewItem* FileTreeBrowser::itemAt (int y) const
{
    // Down the rows that hold `y`, a level at a time: asking for every row in turn would cost a
    // deep tree the cube of its depth.
    for (auto* item = getRootItem(); item != nullptr && item->isOpen();)
    {
        juce::TreeViewItem* holder = nullptr;

        for (int i = 0; i < item->getNumSubItems() && holder == nullptr; ++i)
        {
            // An item's area holds its own line and those of its open sub-folders.
            const auto area = item->getSubItem (i)->getItemPosition (true);

            if (y >= area.getY() && y < area.getBottom())
                holder = item->getSubItem (i);
        }

        // No holder means `y` lies outside the rows. A `y` on the holder's own line ends the
        // search; otherwise it belongs to a sub-folder one level down. With rows of 20 pixels, a
        // folder at 40 with two open sub-folders covers 40 to 100: y = 50 returns that folder, y =
        // 70 descends into it.
        if (holder == nullptr || y < holder->getItemPosition (true).getY() + holder->getItemHeight())
            return holder;

        item = holder;
    }

    return nullptr;
}

int FileTreeBrowser::rowAt (int y) const
{
    auto* item = itemAt (y);
    return item != nullptr ? item->getRowNumberInTree() : -1;
}

void FileTreeBrowser::selectRowAt (int y)
{
    if (auto* item = itemAt (y))
        item->setSelected (true, true, juce::sendNotification);
    else
        deselectAllFiles();
}

void FileTreeBrowser::dragMovedTo (int y)
{
    // The library table follows the folder under the mouse; below the rows, the library root.
    selectRowAt (y);
    const bool overBackground = itemAt (y) == nullptr;

    // Moves arrive in quick succession; the background is repainted only when the mouse crosses
    // between the rows and the space below them.
    if (overBackground != draggedOverBackground)
        setIsDraggedOverBackground (overBackground);
}

void FileTreeBrowser::setItemUseSpecialHighlightColor (bool special)
{
    // The colour belongs to the row look-and-feel, so it applies to whichever row is selected.
    // Each handler that ends a drag has to switch it back.
    rowLookAndFeel->setColour (juce::DirectoryContentsDisplayComponent::highlightColourId,
                               (special ? juce::Colours::lightcoral : juce::Colours::lightyellow).withAlpha (0.2f));
    repaint();
}

void FileTreeBrowser::setIsDraggedOverBackground (bool draggedOver)
{
    draggedOverBackground = draggedOver;
    repaint();
}

//==============================================================================
bool FileTreeBrowser::isPresetFile (const juce::File& file)
{
    // A folder named "a.syx" does not count. The extension is compared without regard to case, so
    // "A.SYX" does.
    return file.existsAsFile() && file.hasFileExtension ("syx");
}

bool FileTreeBrowser::containsPresetFile (const juce::StringArray& paths)
{
    // One preset file is enough to accept the drag; dropDesktopFiles later passes over the others.
    // The path is tested first because juce::File expects an absolute one and asserts on anything
    // else in debug builds.
    for (auto& path : paths)
        if (juce::File::isAbsolutePath (path) && isPresetFile (juce::File (path)))
            return true;

    return false;
}

bool FileTreeBrowser::isInterestedInFileDrag (const juce::StringArray& files)
{
    return containsPresetFile (files);
}

void FileTreeBrowser::fileDragEnter (const juce::StringArray&, int, int y)
{
    setItemUseSpecialHighlightColor (true);
    dragMovedTo (y);
}

void FileTreeBrowser::fileDragMove (const juce::StringArray&, int, int y)
{
    dragMovedTo (y);
}

void FileTreeBrowser::fileDragExit (const juce::StringArray&)
{
    setItemUseSpecialHighlightColor (false);
    setIsDraggedOverBackground (false);
}

void FileTreeBrowser::itemDragEnter (const SourceDetails& details)
{
    setItemUseSpecialHighlightColor (true);
    dragMovedTo (details.localPosition.y);
}

void FileTreeBrowser::itemDragMove (const SourceDetails& details)
{
    dragMovedTo (details.localPosition.y);
}

void FileTreeBrowser::itemDragExit (const SourceDetails&)
{
    setItemUseSpecialHighlightColor (false);
    setIsDraggedOverBackground (false);
}

//==============================================================================
juce::File FileTreeBrowser::dropFolder() const
{
    // Without a selected folder the drop goes to the library root, never to a bare path.
    if (dropRow >= 0)
        if (auto selected = getSelectedFile (0); selected.isDirectory())
            return selected;

    // Reached for a drop below the rows, where dropRow is -1, and when the selected folder has
    // vanished from the disk.
    return root;
}

void FileTreeBrowser::itemDropped (const SourceDetails& details)
{
    // dropFolder reads both dropRow and the selection, so these two lines must come before it and
    // before the drop methods, which call it again.
    dropRow = rowAt (details.localPosition.y);
    selectRowAt (details.localPosition.y);
    setMouseCursor (juce::MouseCursor::NormalCursor);

    const auto folder = dropFolder();

    // False when the library root itself is missing: nothing is moved or copied and no warning
    // appears, but the drag colours below are still reset.
    if (folder.isDirectory())
    {
        // A category drag or a malformed description falls through to the empty list, so it
        // changes no file and reports nothing.
        const auto drag = DragDescription::read (details.description);
        const auto failed = drag.source == DragDescription::Source::library ? dropLibraryFiles (drag.files)
                          : drag.source == DragDescription::Source::bank    ? dropBankSlots (librarian.getHardwareBank(), drag.indices)
                                                                            : juce::StringArray();
        librarian.getPresetsDisplay().reload();
        reportFailures (folder, failed);
    }

    // JUCE sends no itemDragExit after a drop, so the drag state has to be reset here as well.
    setItemUseSpecialHighlightColor (false);
    setIsDraggedOverBackground (false);
}

// A file that already lies in the target folder is passed over and not counted as failed. Only a
// move that was tried and did not succeed is reported.
juce::StringArray FileTreeBrowser::dropLibraryFiles (const juce::Array<juce::File>& files) const
{
    const auto folder = dropFolder();
    juce::StringArray failed;

    // A file gone since the drag began is skipped; the others still move.
    for (auto& file : files)
        if (file.existsAsFile() && file.getParentDirectory() != folder && ! LibraryFiles::moveWithoutReplacing (file, QuorFolderListing::entryNamed (folder, file.getFileName())))
            failed.add (file.getFileName());

    return failed;
}

juce::StringArray FileTreeBrowser::dropBankSlots (const HardwareBank& bank, const juce::Array<int>& slots) const
{
    const auto folder = dropFolder();
    juce::StringArray failed;

    for (auto slot : slots)
    {
        if (! bank.hasPreset (slot))
            continue;   // an empty slot has nothing to copy

        const auto slotFile = bank.getSlotFiles()[slot];
        // Characters that a file name cannot hold are removed, so "Bass/Lead" is copied as
        // "BassLead.syx". A name made only of blanks or such characters comes out empty and needs
        // the substitute below.
        auto base = juce::File::createLegalFileName (bank.getPresetName (slot)).trim();

        if (base.isEmpty())
            base = "Untitled";

        // Nothing is overwritten, so of two dragged slots with the same name the first is copied
        // and the second reported. A slot whose file has gone is reported too, whereas
        // dropLibraryFiles skips a missing file.
        if (! slotFile.existsAsFile() || ! LibraryFiles::copyWithoutReplacing (slotFile, QuorFolderListing::entryNamed (folder, base + ".syx")))
            failed.add (base);
    }

    return failed;
}

juce::StringArray FileTreeBrowser::dropDesktopFiles (const juce::StringArray& paths) const
{
    const auto folder = dropFolder();
    juce::StringArray failed;

    for (auto& path : paths)
    {
        // Relative paths and files that are not ".syx" are skipped without a report, so a mixed
        // drop warns only about preset files.
        if (! juce::File::isAbsolutePath (path))
            continue;

        const juce::File file (path);

        if (! isPresetFile (file))
            continue;

        // Only what the library table lists comes in (a bank file would lie there unseen); the
        // rest is reported, not loaded.
        if (! LibraryFiles::canList (file) || ! LibraryFiles::copyWithoutReplacing (file, QuorFolderListing::entryNamed (folder, file.getFileName())))
            failed.add (file.getFileName());
    }

    return failed;
}

void FileTreeBrowser::filesDropped (const juce::StringArray& files, int, int y)
{
    // As in itemDropped, the row and the selection must be set before dropFolder is asked.
    dropRow = rowAt (y);
    selectRowAt (y);

    const auto folder = dropFolder();

    if (folder.isDirectory())
    {
        const auto failed = dropDesktopFiles (files);
        librarian.getPresetsDisplay().reload();
        librarian.getPresetsBrowser().refreshFolders();
        reportFailures (folder, failed);
    }

    setItemUseSpecialHighlightColor (false);
    setIsDraggedOverBackground (false);
}


void FileTreeBrowser::reportFailures (const juce::File& folder, const juce::StringArray& failed) const
{
    // Called after every drop that had a folder to go to; an empty list means there is nothing to
    // report.
    if (failed.isEmpty())
        return;

    librarian.getProcessor().getDialogs().showWarning ("Error : Quor Tembrel",
                                                   "These could not be placed in the folder \"" + folder.getFileName()
                                                       + "\" (nothing there was replaced):\n" + failed.joinIntoString ("\n"));
}
