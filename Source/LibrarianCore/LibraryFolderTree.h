#pragma once

#include <juce_core/juce_core.h>
#include <string>
#include <vector>

class LibraryFolderFilter;

/** The library's folders as the folder tree shows them, read in one walk: hidden folders, names
    that are not text and links leading back into the library left out, each level in the natural
    order of the names, letter case ignored. */
class LibraryFolderTree
{
public:
    LibraryFolderTree() = default;

    /** Walks every folder below `root`. A linked folder that leads to a folder it lies in is
        shown but not descended into: the walk would not end. */
    static LibraryFolderTree scan (const juce::File& root);

    const juce::File& getFolder() const noexcept                          { return folder; }
    const std::vector<LibraryFolderTree>& getSubfolders() const noexcept    { return subfolders; }

private:
    juce::File folder;
    std::vector<LibraryFolderTree> subfolders;

    explicit LibraryFolderTree (const juce::File& f) : folder (f) {}
    void addSubfolders (const LibraryFolderFilter& filter, std::vector<std::string>& realPathsAbove);
};
