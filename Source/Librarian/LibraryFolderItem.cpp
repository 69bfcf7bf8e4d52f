#include "LibraryFolderItem.h"

#include "FileBrowserRowLookAndFeel.h"
#include "FileTreeBrowser.h"
#include "LibraryFolderTree.h"

#include <string_view>

LibraryFolderItem::LibraryFolderItem (FileTreeBrowser& tree, const LibraryFolderTree& scanned)
    : owner (tree),
      folder (scanned.getFolder())
{
    for (auto& subfolder : scanned.getSubfolders())
        addSubItem (new LibraryFolderItem (owner, subfolder));
}

namespace
{
    std::string_view bytesOf (const juce::File& file)
    {
        const auto& path = file.getFullPathName();
        return { path.toRawUTF8(), path.getNumBytesAsUTF8() };
    }

    /** Whether `path` is `folder` or lies in it, by text alone: asking the file system level by
        level would cost a deep folder the square of its depth. */
    bool isAtOrBelow (std::string_view path, std::string_view folder)
    {
        return path.substr (0, folder.size()) == folder && (path.size() == folder.size() || path[folder.size()] == '/');
    }
}

LibraryFolderItem* LibraryFolderItem::find (const juce::File& target)
{
    const auto path = bytesOf (target);

    if (! isAtOrBelow (path, bytesOf (folder)))
        return nullptr;

    // Down the one row on the way at each level.
    for (auto* item = this;;)
    {
        if (bytesOf (item->folder).size() == path.size())
            return item;

        LibraryFolderItem* next = nullptr;

        for (int i = 0; i < item->getNumSubItems() && next == nullptr; ++i)
            if (auto* sub = static_cast<LibraryFolderItem*> (item->getSubItem (i)); isAtOrBelow (path, bytesOf (sub->folder)))
                next = sub;

        if (next == nullptr)
            return nullptr;

        item = next;
    }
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
