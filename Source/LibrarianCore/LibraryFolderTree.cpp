#include "LibraryFolderTree.h"

#include "FileSorter.h"
#include "LibraryFolderFilter.h"
#include "QuorFolderListing.h"

#include <algorithm>
#include <filesystem>

namespace
{
    std::string realPathOf (const juce::File& folder)
    {
        std::error_code error;
        return std::filesystem::canonical (folder.getFullPathName().toStdString(), error).native();
    }

    juce::Array<juce::File> shownSubfoldersOf (const juce::File& folder, const LibraryFolderFilter& filter)
    {
        juce::Array<juce::File> shown;

        for (auto& subfolder : QuorFolderListing (folder, QuorFolderListing::Kind::folders, QuorFolderListing::Hidden::leftOut).getEntries())
            if (filter.isDirectorySuitable (subfolder))
                shown.add (subfolder);

        FileSorter naturalOrder;
        shown.sort (naturalOrder);
        return shown;
    }
}

LibraryFolderTree LibraryFolderTree::scan (const juce::File& root)
{
    LibraryFolderFilter filter;
    filter.setRoot (root);
    LibraryFolderTree tree (root);
    std::vector<std::string> realPathsAbove { realPathOf (root) };
    tree.addSubfolders (filter, realPathsAbove);
    return tree;
}

void LibraryFolderTree::addSubfolders (const LibraryFolderFilter& filter, std::vector<std::string>& realPathsAbove)
{
    for (auto& subfolder : shownSubfoldersOf (folder, filter))
    {
        subfolders.push_back (LibraryFolderTree (subfolder));
        const auto realPath = realPathOf (subfolder);

        if (std::find (realPathsAbove.begin(), realPathsAbove.end(), realPath) != realPathsAbove.end())
            continue;

        realPathsAbove.push_back (realPath);
        subfolders.back().addSubfolders (filter, realPathsAbove);
        realPathsAbove.pop_back();
    }
}
