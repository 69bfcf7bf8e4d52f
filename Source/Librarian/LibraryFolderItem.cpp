#include "LibraryFolderItem.h"

#include "FileBrowserRowLookAndFeel.h"
#include "FileTreeBrowser.h"
#include "LibraryFolderTree.h"

LibraryFolderItem::LibraryFolderItem (FileTreeBrowser& tree, const LibraryFolderTree& scanned)
    : owner (tree),
      folder (scanned.getFolder())
{
    for (auto& subfolder : scanned.getSubfolders())
        addSubItem (new LibraryFolderItem (owner, subfolder));
}

LibraryFolderItem* LibraryFolderItem::find (const juce::File& target)
{
    if (folder == target)
        return this;

    if (! target.isAChildOf (folder))
        return nullptr;

    for (int i = 0; i < getNumSubItems(); ++i)
        if (auto* found = static_cast<LibraryFolderItem*> (getSubItem (i))->find (target))
            return found;

    return nullptr;
}

void LibraryFolderItem::paintItem (juce::Graphics& g, int width, int height)
{
    owner.getRowLookAndFeel().drawFolderRow (g, width, height, folder.getFileName(), isSelected(), owner);
}

void LibraryFolderItem::itemClicked (const juce::MouseEvent& event)
{
    owner.folderClicked (folder, event);
}

void LibraryFolderItem::itemSelectionChanged (bool)
{
    owner.selectionChanged();
}
