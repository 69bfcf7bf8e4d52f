#pragma once

#include <juce_core/juce_core.h>

/** What the library's folder tree lists: every folder, except a symbolic link that leads back
    into the tree (to the library, a folder in it, or a folder holding it), which the tree,
    opening every folder, would otherwise descend into without end, and a folder whose name is
    not text (not UTF-8), which the tree would show under a name that leads elsewhere. */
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
