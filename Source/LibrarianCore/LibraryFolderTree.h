#pragma once

#include <juce_core/juce_core.h>
#include <atomic>
#include <functional>
#include <vector>

class LibraryFolderTree;

/** What a walk of the library's folders hears from, and tells, the one who started it. */
struct LibraryFolderWalkControl
{
    /** Set from another thread to end the walk: read before each folder and between the entries of one. */
    const std::atomic<bool>* stopRequested = nullptr;
    /** Called each time a level of folders has been walked, with every folder down to that level. */
    std::function<void (const LibraryFolderTree& upperLevels)> levelWalked;
};

/** The library's folders as the folder tree shows them, read in one walk: hidden folders, names
    that are not text and links leading back into the library left out, each level in the natural
    order of the names, letter case ignored. */
class LibraryFolderTree
{
public:
    using WalkControl = LibraryFolderWalkControl;

    LibraryFolderTree() = default;

    /** Walks every folder below `root`, level by level. A linked folder that leads to a folder it
        lies in is shown but not descended into: the walk would not end. A walk told to stop
        returns the folders it has reached. */
    static LibraryFolderTree scan (const juce::File& root, const WalkControl& control = {});

    const juce::File& getFolder() const noexcept                          { return folder; }
    const std::vector<LibraryFolderTree>& getSubfolders() const noexcept    { return subfolders; }

private:
    juce::File folder;
    std::vector<LibraryFolderTree> subfolders;

    explicit LibraryFolderTree (const juce::File& f) : folder (f) {}
};
