/*
 * Builds folder trees with symbolic links under the home directory, scans them with
 * LibraryFolderTree::scan and compares the result with an expected list of paths. The collect
 * helper flattens a scanned tree, and joining its paths with | lets one string comparison check
 * both membership and order. The last test also passes a WalkControl, whose callback sees the tree
 * as it grows and whose flag stops the walk.
 */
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
            // A folder is added before its own subfolders and the root is not added, so a tree
            // without subfolders gives an empty list.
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

    // With case ignored, plain text order would put "pads 10" before "Pads 2", because 1 sorts
    // before 2. Natural order compares 2 with 10 as numbers.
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

    // The link up is listed but nothing below it, since it leads back to Elsewhere, already
    // entered through Outside. Back, .hidden, notes.txt and whatever raw put into the root are
    // absent.
    EXPECT_EQ (paths.joinIntoString ("|"), "Outside|Outside/inner|Outside/inner/up|Pads 2|Pads 2/Soft|pads 10");
}

// Plain folders take their real paths from the link above them: one reached again through a
// second link is still recognised as a folder it lies in.
TEST (LibraryFolderTree, EndsWhereAPlainFolderBelowALinkIsAFolderOnTheWayDown)
{
    const auto outer = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("LibraryFolderTreeLoop");
    const auto root = outer.getChildFile ("Library");
    const auto inner = outer.getChildFile ("Elsewhere/inner");
    ASSERT_TRUE (root.createDirectory());
    ASSERT_TRUE (inner.createDirectory());
    ASSERT_TRUE (inner.createSymbolicLink (root.getChildFile ("Link"), false));
    ASSERT_TRUE (inner.getParentDirectory().createSymbolicLink (inner.getChildFile ("up"), false));

    juce::StringArray paths;
    collect (LibraryFolderTree::scan (root), root, paths);

    // Link leads to inner, up leads to Elsewhere, and the plain folder inner below that is where
    // Link already led. It is listed once more, without children, and the walk ends there.
    EXPECT_EQ (paths.joinIntoString ("|"), "Link|Link/up|Link/up/inner");
}

TEST (LibraryFolderTree, TellsOfEachLevelWalkedAndStopsWhenAsked)
{
    const auto root = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("LibraryFolderTreeLevels");

    for (auto* path : { "A/B/C", "D" })
        ASSERT_TRUE (root.getChildFile (path).createDirectory()) << path;

    juce::StringArray levels;
    LibraryFolderTree::WalkControl control;
    control.levelWalked = [&] (const LibraryFolderTree& upperLevels)
    {
        juce::StringArray paths;
        collect (upperLevels, root, paths);
        levels.add (paths.joinIntoString ("|"));
    };

    juce::StringArray paths;
    collect (LibraryFolderTree::scan (root, control), root, paths);

    EXPECT_EQ (paths.joinIntoString ("|"), "A|A/B|A/B/C|D");
    // The walk goes level by level, and each call gets the whole tree so far: first A and D, then
    // B added, then C.
    EXPECT_EQ (levels, juce::StringArray ({ "A|D", "A|A/B|D", "A|A/B|A/B/C|D" }));

    // Told to stop before it began, a walk reads no folder.
    std::atomic<bool> stop { true };
    // The control holds only the address of the flag, so the flag has to outlive the scan.
    control.stopRequested = &stop;
    levels.clear();
    const auto stopped = LibraryFolderTree::scan (root, control);
    EXPECT_EQ (stopped.getFolder(), root);
    EXPECT_TRUE (stopped.getSubfolders().empty());
    EXPECT_TRUE (levels.isEmpty());
}
