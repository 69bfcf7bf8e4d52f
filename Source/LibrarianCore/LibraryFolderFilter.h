#pragma once

#include <juce_core/juce_core.h>

/** Which of the folders a listing found the library's folder tree shows: every one, except a
    symbolic link that leads back into the tree (to the library, a folder in it, or a folder
    holding it), which the tree, opening every folder, would otherwise descend into without end.
    Names that are not text the listing has left out already. */
class LibraryFolderFilter final
{
public:
    void setRoot (const juce::File& libraryRoot);

    bool isDirectorySuitable (const juce::File& folder) const;

    /** True for a link whose target is `root`, lies inside it or holds it. */
    static bool leadsIntoTree (const juce::File& folder, const juce::File& root);

private:
    juce::File root;
};
