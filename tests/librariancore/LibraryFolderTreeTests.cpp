#include <gtest/gtest.h>

#include "HostileFiles.h"
#include "LibraryFolderTree.h"

namespace
{
    /** Every folder of the tree below `root`, depth first, as paths relative to it. */
    void collect (const LibraryFolderTree& tree, const juce::File& root, juce::StringArray& paths)
    {
        for (auto& subfolder : tree.getSubfolders())
        {
            paths.add (subfolder.getFolder().getRelativePathFrom (root));
            collect (subfolder, root, paths);
        }
    }
}

TEST (LibraryFolderTree, ListsFoldersInNaturalOrderAndEndsAtLinksThatLeadUpwards)
{
    const auto outer = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("LibraryFolderTreeTest");
    const auto root = outer.getChildFile ("Library");
    const auto elsewhere = outer.getChildFile ("Elsewhere");

    for (auto* path : { "Library/pads 10", "Library/Pads 2/Soft", "Library/.hidden", "Elsewhere/inner" })
        ASSERT_TRUE (outer.getChildFile (path).createDirectory()) << path;

    ASSERT_TRUE (root.getChildFile ("Pads 2/notes.txt").replaceWithText ("a file, not a folder"));
    ASSERT_TRUE (elsewhere.createSymbolicLink (root.getChildFile ("Outside"), false));
    ASSERT_TRUE (elsewhere.createSymbolicLink (elsewhere.getChildFile ("inner/up"), false));   // a circle outside the library
    ASSERT_TRUE (root.createSymbolicLink (root.getChildFile ("Back"), false));                 // refused: into the library
    hostilefiles::NonTextEntries raw;
    raw.make (root, "", true);

    juce::StringArray paths;
    collect (LibraryFolderTree::scan (root), root, paths);

    EXPECT_EQ (paths.joinIntoString ("|"), "Outside|Outside/inner|Outside/inner/up|Pads 2|Pads 2/Soft|pads 10");
}
