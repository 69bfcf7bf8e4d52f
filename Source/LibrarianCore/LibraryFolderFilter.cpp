#include "LibraryFolderFilter.h"

#include <filesystem>

namespace
{
    // Every link on the way resolved; nothing when the path leads nowhere (or round in a circle).
    juce::File resolved (const juce::File& file)
    {
        std::error_code error;
        auto path = std::filesystem::canonical (file.getFullPathName().toStdString(), error);
        return error ? juce::File() : juce::File (juce::String (path.string()));
    }
}

void LibraryFolderFilter::setRoot (const juce::File& libraryRoot)
{
    root = libraryRoot;
}

bool LibraryFolderFilter::isDirectorySuitable (const juce::File& folder) const
{
    return ! leadsIntoTree (folder, root);
}

bool LibraryFolderFilter::leadsIntoTree (const juce::File& folder, const juce::File& treeRoot)
{
    if (! folder.isSymbolicLink())
        return false;

    auto target = resolved (folder);
    auto realRoot = resolved (treeRoot);

    // A link that cannot be resolved may be a circle of links: nothing to descend into.
    if (target == juce::File() || realRoot == juce::File())
        return target == juce::File();

    return target == realRoot || target.isAChildOf (realRoot) || realRoot.isAChildOf (target);
}
