/*
 * Checks QuorFolderListing against folder trees built on disk with plain, hidden, linked and
 * non-text names. The constructor does the whole walk from the chosen kind, hidden and depth
 * options; entries, link flags and the number of unreadable names are then read from the finished
 * object. Separate tests cover a stop flag that is already raised and the static check that
 * decides whether the bytes of a path count as text.
 */
#include <gtest/gtest.h>

#include "HostileFiles.h"
#include "QuorFolderListing.h"

namespace
{
    using Listing = QuorFolderListing;

    juce::StringArray relativePaths (const Listing& listing, const juce::File& folder)
    {
        juce::StringArray paths;

        for (auto& entry : listing.getEntries())
            paths.add (entry.getRelativePathFrom (folder));

        // Case is ignored, so "plain.syx" comes before "Sub/inner.syx". A case-sensitive sort
        // would put the capital S first and break the expected lists.
        paths.sort (true);
        return paths;
    }
}

TEST (FolderListing, ListsWhatIsAskedForAndCountsNamesThatAreNotText)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("listing");
    const auto file = [&] (const char* path) { const auto f = folder.getChildFile (path); f.getParentDirectory().createDirectory(); return f.replaceWithText ("x"); };

    for (auto* path : { "plain.syx", ".hidden.syx", "Sub/inner.syx", "Sub/.Secret/deep.syx" })
        ASSERT_TRUE (file (path)) << path;

    ASSERT_TRUE (folder.getChildFile ("plain.syx").createSymbolicLink (folder.getChildFile ("link.syx"), false));
    ASSERT_TRUE (folder.getChildFile ("Sub").createSymbolicLink (folder.getChildFile ("LinkedSub"), false));
    // With no target behind it, this link is neither a file nor a folder, so no expected list
    // contains it.
    ASSERT_TRUE (folder.getChildFile ("Missing").createSymbolicLink (folder.getChildFile ("dangling"), false));
    hostilefiles::NonTextEntries raw;
    raw.make (folder, ".syx");
    const auto rawFolders = raw.make (folder, "", true);
    std::ofstream (rawFolders[0] + "/inside.syx") << "x";   // counted too where subfolders are walked

    using K = Listing::Kind;
    using H = Listing::Hidden;
    using D = Listing::Depth;

    const struct
    {
        K kind;
        H hidden;
        D depth;
        juce::StringArray listed;
        // The count depends on neither kind nor hidden option. Walking subfolders raises it from 4
        // to 5 through inside.syx, even in the case that asks for folders.
        int unreadable;
    } cases[] = {
        { K::files,   H::leftOut, D::thisFolder, { "link.syx", "plain.syx" }, 4 },
        { K::files,   H::listed,  D::thisFolder, { ".hidden.syx", "link.syx", "plain.syx" }, 4 },
        { K::folders, H::leftOut, D::thisFolder, { "LinkedSub", "Sub" }, 4 },
        { K::files,   H::listed,  D::subfolders, { ".hidden.syx", "link.syx", "plain.syx", "Sub/.Secret/deep.syx", "Sub/inner.syx" }, 5 },
        { K::files,   H::leftOut, D::subfolders, { "link.syx", "plain.syx", "Sub/inner.syx" }, 5 },   // nor what a hidden folder holds
        { K::folders, H::listed,  D::subfolders, { "LinkedSub", "Sub", "Sub/.Secret" }, 5 },          // the linked folder is not walked
    };

    for (auto& c : cases)
    {
        const Listing listing (folder, c.kind, c.hidden, c.depth);
        const auto what = relativePaths (listing, folder).joinIntoString ("|");
        EXPECT_EQ (what, c.listed.joinIntoString ("|"));
        EXPECT_EQ (listing.getNumUnreadableNames(), c.unreadable) << what;
    }

    // A folder that does not exist gives an empty listing with a count of zero, not an error.
    const Listing nothing (folder.getChildFile ("Missing"), K::files, H::listed, D::subfolders);
    EXPECT_TRUE (nothing.getEntries().isEmpty());
    EXPECT_EQ (nothing.getNumUnreadableNames(), 0);
    EXPECT_TRUE (Listing (folder.getChildFile ("plain.syx"), K::files, H::listed).getEntries().isEmpty()) << "a file holds no entries";
}

TEST (FolderListing, TellsLinksApartAndEndsEarlyWhenToldToStop)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("links");

    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE (folder.getChildFile ("Folder " + juce::String (i)).createDirectory());

    ASSERT_TRUE (folder.getChildFile ("Folder 7").createSymbolicLink (folder.getChildFile ("Linked"), false));

    const Listing listing (folder, Listing::Kind::folders, Listing::Hidden::leftOut);
    // The 50 real folders plus the link, which is listed as a folder because it leads to one.
    ASSERT_EQ (listing.getEntries().size(), 51);

    // isLink takes an index into getEntries(), so both must be read in the listing's own order,
    // without sorting.
    for (int i = 0; i < listing.getEntries().size(); ++i)
        EXPECT_EQ (listing.isLink (i), listing.getEntries()[i].getFileName() == "Linked") << listing.getEntries()[i].getFileName();

    // The flag is raised before the walk begins, so it has to be looked at before the first entry
    // is taken; the same folder gave 51 entries above.
    const std::atomic<bool> stop { true };
    EXPECT_TRUE (Listing (folder, Listing::Kind::folders, Listing::Hidden::leftOut, Listing::Depth::subfolders, &stop).getEntries().isEmpty());
}

TEST (FolderListing, ANameIsTextOnlyWhenItLeadsBackToTheSameBytes)
{
    // The paths are raw bytes, as the file system may return them. The last case has its bad byte
    // in a folder name, which shows that the whole path is judged and not just the file name.
    const struct { std::string path; bool text; } cases[] = {
        { "/lib/plain.syx", true },
        { "/lib/Caf\xc3\xa9.syx", true },
        { "/lib/Caf\xe9.syx", false },          // Latin-1
        { "/lib/plain.syx\x80.syx", false },    // a stray continuation byte
        { "/lib/over\xc0\xaflong", false },     // an overlong "/"
        { "/lib/\xe0\x80\xaf.syx", false },     // another
        { "/lib/\xed\xa0\x80.syx", false },     // a lone surrogate
        { "/lib/\xf0\x9f\x98\x80.syx", true },  // four bytes
        { "/lib/Sub\xff/inner.syx", false },
    };

    for (auto& c : cases)
        EXPECT_EQ (QuorFolderListing::survivesAsText (c.path), c.text) << c.path;
}
