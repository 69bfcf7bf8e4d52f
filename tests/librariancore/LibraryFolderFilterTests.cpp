/*
 * Builds a small library folder with symbolic links on disk and checks which of them a
 * LibraryFolderFilter accepts as directories. One table drives both halves: its links are created
 * first, then the filter gets its root and is asked about each link by path.
 */
#include <gtest/gtest.h>

#include "LibraryFolderFilter.h"

TEST (LibraryFolderFilterTest, RefusesOnlyLinksThatLeadBackIntoTheTree)
{
    // A fresh name keeps leftovers out of the test: a failed ASSERT returns before the folder is
    // deleted at the end.
    const auto outer = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getNonexistentChildFile ("LibraryFolderFilterTest", {});
    const auto root = outer.getChildFile ("Library");
    const auto elsewhere = outer.getChildFile ("Elsewhere");

    for (auto folder : { root.getChildFile ("Pads/Soft"), elsewhere })
        ASSERT_TRUE (folder.createDirectory());

    const struct
    {
        juce::String link;
        juce::File target;
        bool listed;
    } cases[] = {
        { "ToRoot",      root,                              false },
        { "ToInside",    root.getChildFile ("Pads/Soft"),   false },
        { "ToHolder",    outer,                             false },
        { "Dangling",    outer.getChildFile ("Missing"),    false },
        { "CircleA",     root.getChildFile ("CircleB"),     false },
        { "CircleB",     root.getChildFile ("CircleA"),     false },
        { "ToElsewhere", elsewhere,                         true },
    };

    // CircleA is made while CircleB does not exist yet, which works because a symbolic link needs
    // no existing target.
    for (auto& c : cases)
        ASSERT_TRUE (c.target.createSymbolicLink (root.getChildFile (c.link), false)) << c.link;

    LibraryFolderFilter filter;
    filter.setRoot (root);

    for (auto& c : cases)
        EXPECT_EQ (filter.isDirectorySuitable (root.getChildFile (c.link)), c.listed) << c.link;

    EXPECT_TRUE (filter.isDirectorySuitable (root.getChildFile ("Pads")));   // a plain folder
    outer.deleteRecursively();
}
