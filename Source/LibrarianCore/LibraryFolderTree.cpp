#include "LibraryFolderTree.h"

#include "FileSorter.h"
#include "LibraryFolderFilter.h"
#include "QuorFolderListing.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <string>
#include <utility>

namespace
{
    std::string realPathOf (const juce::File& folder)
    {
        std::error_code error;
        return std::filesystem::canonical (folder.getFullPathName().toStdString(), error).native();
    }

    /** A folder the walk has reached, with the real paths of the folders on the way down to it. */
    struct Step
    {
        std::string realPath;
        const Step* above;

        bool isOnTheWayTo (const std::string& path) const
        {
            for (auto* step = this; step != nullptr; step = step->above)
                if (step->realPath == path)
                    return true;

            return false;
        }
    };

    struct Subfolder
    {
        juce::File folder;
        bool isLink;
    };

    bool stopped (const LibraryFolderTree::WalkControl& control)
    {
        return control.stopRequested != nullptr && control.stopRequested->load (std::memory_order_relaxed);
    }

    std::vector<Subfolder> shownSubfoldersOf (const juce::File& folder, const LibraryFolderFilter& filter, const std::atomic<bool>* stopRequested)
    {
        const QuorFolderListing listing (folder, QuorFolderListing::Kind::folders, QuorFolderListing::Hidden::leftOut,
                                         QuorFolderListing::Depth::thisFolder, stopRequested);
        std::vector<Subfolder> shown;

        // Only a link can lead back into the library.
        for (int i = 0; i < listing.getEntries().size(); ++i)
            if (! listing.isLink (i) || filter.isDirectorySuitable (listing.getEntries()[i]))
                shown.push_back ({ listing.getEntries()[i], listing.isLink (i) });

        std::sort (shown.begin(), shown.end(), [] (const Subfolder& a, const Subfolder& b)
        {
            return FileSorter::compareElements (a.folder, b.folder) < 0;
        });

        return shown;
    }

    /** A plain folder's real path is its parent's and its own name: only a link (or a folder
        below one the system could not resolve) is resolved, so that no level resolves the whole
        way down to it again. */
    std::string realPathBelow (const Step& parent, const Subfolder& subfolder)
    {
        if (subfolder.isLink || parent.realPath.empty())
            return realPathOf (subfolder.folder);

        const auto separator = parent.realPath.back() == '/' ? "" : "/";
        return parent.realPath + separator + subfolder.folder.getFileName().toStdString();
    }
}

LibraryFolderTree LibraryFolderTree::scan (const juce::File& root, const WalkControl& control)
{
    LibraryFolderFilter filter;
    filter.setRoot (root);
    LibraryFolderTree tree (root);
    std::deque<Step> steps { { realPathOf (root), nullptr } };

    // Level by level, so that the upper levels can be shown while the lower ones are walked.
    std::vector<std::pair<LibraryFolderTree*, const Step*>> level { { &tree, &steps.front() } }, nextLevel;

    while (! level.empty())
    {
        for (auto [node, step] : level)
        {
            if (stopped (control))
                return tree;

            const auto shown = shownSubfoldersOf (node->folder, filter, control.stopRequested);

            for (auto& subfolder : shown)
                node->subfolders.push_back (LibraryFolderTree (subfolder.folder));

            for (size_t i = 0; i < shown.size(); ++i)
            {
                auto realPath = realPathBelow (*step, shown[i]);

                if (step->isOnTheWayTo (realPath))
                    continue;

                steps.push_back ({ std::move (realPath), step });
                nextLevel.emplace_back (&node->subfolders[i], &steps.back());
            }
        }

        level.swap (nextLevel);
        nextLevel.clear();

        if (! level.empty() && control.levelWalked != nullptr && ! stopped (control))
            control.levelWalked (tree);
    }

    return tree;
}
