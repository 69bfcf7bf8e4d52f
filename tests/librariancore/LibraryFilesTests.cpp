/*
 * Runs the LibraryFiles functions on real files in a folder made for each test and removed after
 * it: listing, sorting, copying, moving, renaming and trashing presets. Helpers write valid
 * presets or zero-filled files of a chosen size, and the results are checked by reading names and
 * contents back from disk. Much of it guards one rule, that no operation replaces an entry already
 * there, be it a file, a folder or a dangling link. Several tables depend on their order, since a
 * row may use up a name or the source file that another row needs.
 */
#include <gtest/gtest.h>

#include "HostileFiles.h"
#include "LibraryFiles.h"
#include "QuorFolderListing.h"
#include "QuorFileManager.h"
#include "SysexReader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

namespace
{
    /** Trashes into a folder of the test's own, or refuses the files it is told to. */
    struct FolderTrash final : QuorFileManager
    {
        juce::File trash;
        // Matched by path, so a test adds the very File it will later ask to trash.
        juce::Array<juce::File> refused;

        bool reveal (const juce::File&) override    { return true; }

        bool moveToTrash (const juce::File& fileOrFolder) override
        {
            // A refused file is turned down before anything moves, so it stays where it was. The
            // others keep their own names directly inside trash, which has to exist first.
            return ! refused.contains (fileOrFolder) && fileOrFolder.moveFileTo (trash.getChildFile (fileOrFolder.getFileName()));
        }
    };

    class LibraryFilesTest : public ::testing::Test
    {
    protected:
        juce::File folder;

        void SetUp() override
        {
            // In the test's own home: /tmp is shared with the sanitizer twin running beside it.
            folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getNonexistentChildFile ("LibraryFilesTest", {});
            // A fatal failure in SetUp keeps the test body from running, so no test works in a
            // folder that was not made.
            ASSERT_TRUE (folder.createDirectory());
        }

        void TearDown() override
        {
            // JUCE does not follow symbolic links here unless asked to, so a link that leads back
            // to the library is removed as a link.
            folder.deleteRecursively();
        }

        // Writes a preset that differs from a default one in its name only, which lets tests
        // recognise a file by its contents after it was copied or moved. The check is EXPECT
        // because gtest's ASSERT macros cannot be used in a function that returns a value.
        static juce::File writePreset (const juce::File& file, const juce::String& name)
        {
            SysexReader record;
            record.setPresetName (name);
            EXPECT_TRUE (record.writePresetToFile (file));
            return file;
        }

        // Folders missing on the way are created by the write: "Sub/Deep.syx" needs no Sub
        // beforehand.
        juce::File preset (const juce::String& relativePath, const juce::String& name)
        {
            return writePreset (folder.getChildFile (relativePath), name);
        }

        // The bytes are all zero, as these files are told apart by size and extension. The parent
        // folder is created first because this write, unlike a preset's, goes straight through
        // JUCE.
        juce::File fileOfSize (const juce::String& relativePath, int size) const
        {
            const auto file = folder.getChildFile (relativePath);
            EXPECT_TRUE (file.getParentDirectory().createDirectory());
            EXPECT_TRUE (file.replaceWithData (juce::HeapBlock<char> ((size_t) size, true), (size_t) size));
            return file;
        }

        // Keeps the order of the listing, so comparing the result checks the sorting as well as
        // the contents.
        juce::StringArray relativePaths (const std::vector<LibraryFiles::ListedPreset>& listed) const
        {
            juce::StringArray paths;

            for (auto& item : listed)
                paths.add (item.file.getRelativePathFrom (folder));

            return paths;
        }

        // Gives files and folders of this level only, sorted because the order on disk is not
        // fixed. The sort heeds case and compares characters, so "Here copy 1.syx" comes before
        // "Here.syx": a space sorts before a dot. Expected lists have to be written in that order.
        static juce::StringArray namesIn (const juce::File& where)
        {
            juce::StringArray names;

            for (auto& file : where.findChildFiles (juce::File::findFilesAndDirectories, false))
                names.add (file.getFileName());

            names.sort (false);
            return names;
        }
    };
}

//==============================================================================
TEST_F (LibraryFilesTest, ListsPresetFilesOfTheRightSizeAndNameInNaturalOrder)
{
    const auto lead = preset ("Lead 10.syx", "Lead Ten");
    preset ("lead 2.syx", "Lead Two");
    preset ("A.SYX", "Upper");
    preset (".Hidden.syx", "Hidden");
    preset (".syx", "Bare");
    preset ("Sub/Deep.syx", "Deep");
    preset ("Sub/.Inner/Deeper.syx", "Deeper");
    // One byte under and one byte over the preset size: the size has to match exactly.
    fileOfSize ("Short.syx", SysexReader::dumpSize - 1);
    fileOfSize ("Long.syx", SysexReader::dumpSize + 1);
    fileOfSize ("Notes.txt", SysexReader::dumpSize);
    ASSERT_TRUE (folder.getChildFile ("Folder.syx").createDirectory());
    // A link back to the library: followed, it would list everything again, without end.
    ASSERT_TRUE (folder.createSymbolicLink (folder.getChildFile ("Sub/Loop"), false));
    // A link to a file is listed like a file, while the link to a folder above must not be
    // entered.
    ASSERT_TRUE (lead.createSymbolicLink (folder.getChildFile ("Linked.syx"), false));

    const struct
    {
        bool recursive;
        // The order follows the file name, not the path: Deep.syx and Deeper.syx come between "A"
        // and "lead" although they lie in subfolders. Case is ignored and numbers count as
        // numbers, so "lead 2" precedes "Lead 10".
        juce::StringArray expected;
    } cases[] = {
        { false, { ".Hidden.syx", "A.SYX", "lead 2.syx", "Lead 10.syx", "Linked.syx" } },
        { true,  { ".Hidden.syx", "A.SYX", "Sub/Deep.syx", "Sub/.Inner/Deeper.syx", "lead 2.syx", "Lead 10.syx", "Linked.syx" } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.recursive ? "with subfolders" : "this folder only");
        const auto listing = LibraryFiles::listPresets (folder, c.recursive);
        const auto& listed = listing.presets;

        EXPECT_EQ (relativePaths (listed), c.expected);
        EXPECT_EQ (listing.numUnreadableNames, 0);

        for (auto& item : listed)
        {
            EXPECT_EQ (item.fileName, item.file.getFileName());
            // Each item carries the file's identity and its whole contents as well as its name,
            // and all of them must agree with what the disk gives now.
            EXPECT_EQ (item.identity, FileIdentity::of (item.file));
            juce::MemoryBlock onDisk;
            ASSERT_TRUE (item.file.loadFileAsData (onDisk));
            EXPECT_EQ (item.dump, onDisk);
        }
    }
}

TEST_F (LibraryFilesTest, AFolderThatIsNotThereListsNothing)
{
    for (bool recursive : { false, true })
    {
        EXPECT_TRUE (LibraryFiles::listPresets (folder.getChildFile ("Gone"), recursive).presets.empty());
        // A path that names a file instead of a folder gives an empty listing too, even when that
        // file is itself a preset.
        EXPECT_TRUE (LibraryFiles::listPresets (preset ("File.syx", "File"), recursive).presets.empty());
    }
}

TEST_F (LibraryFilesTest, ANameThatIsNotTextIsCountedAndNeverListedAsAnotherFile)
{
    const auto plain = preset ("plain.syx", "Plain");
    const auto rawFolder = folder.getFullPathName().toStdString() + "/";

    // Read as text, a stray 0x80 ends the name ("plain.syx") and a Latin-1 byte swallows what follows it.
    for (const auto* rawName : { "plain.syx\x80.syx", "Caf\xe9.syx", "Sub\xff/Inner.syx" })
    {
        // The path is put together from bytes in a std::string, as passing it through juce::String
        // would change the very bytes under test.
        const auto rawPath = rawFolder + rawName;
        std::filesystem::create_directories (std::filesystem::path (rawPath).parent_path());
        // Exactly a preset's size, so that the name alone can keep the file out of the listing.
        std::ofstream (rawPath, std::ios::binary) << std::string ((size_t) SysexReader::dumpSize, '\0');
        // The whole path is judged: Inner.syx is plain text, but the folder above it is not.
        EXPECT_FALSE (QuorFolderListing::survivesAsText (rawPath)) << rawName;
    }

    EXPECT_TRUE (QuorFolderListing::survivesAsText (plain.getFullPathName().toStdString()));
    // Valid UTF-8 beyond ASCII does survive. This call also creates the file that the listings
    // below expect beside plain.syx.
    EXPECT_TRUE (QuorFolderListing::survivesAsText (preset (juce::String::fromUTF8 ("Caf\xc3\xa9.syx"), "Cafe").getFullPathName().toStdString()));

    const struct
    {
        bool recursive;
        int unreadable;
    } cases[] = {
        { false, 2 },   // the two files, not the folder
        { true, 3 },    // and the file inside that folder
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.recursive ? "with subfolders" : "this folder only");
        const auto listing = LibraryFiles::listPresets (folder, c.recursive);

        // Searching subfolders raises the count but adds nothing to the list, since the extra file
        // sits under a name that cannot be read.
        EXPECT_EQ (relativePaths (listing.presets), juce::StringArray (juce::String::fromUTF8 ("Caf\xc3\xa9.syx"), "plain.syx"));
        EXPECT_EQ (listing.numUnreadableNames, c.unreadable);
    }
}

TEST_F (LibraryFilesTest, OnlyPresetFilesWhoseNamesAreNotTextAreCounted)
{
    preset ("Plain.syx", "Plain");
    const std::string presetBytes ((size_t) SysexReader::dumpSize, '\0');
    hostilefiles::NonTextEntries raw;   // two names that are not text of each kind

    // The names of these two folders are kept, because files are written inside the first of them
    // below.
    const auto rawFolders = raw.make (folder, "", true);
    raw.make (folder, ".syx", true, {}, "Folder");          // folders named like presets
    raw.make (folder, ".txt", false, presetBytes, "Notes");  // files that are not presets
    raw.make (folder, ".syx", false, "short", "Short");      // not of a preset's size
    raw.make (folder, ".SYX", false, presetBytes, "Pad");    // the presets left out
    std::ofstream (rawFolders[0] + "/Inside.syx", std::ios::binary) << presetBytes;
    std::ofstream (rawFolders[0] + "/Inside.txt", std::ios::binary) << presetBytes;

    const struct
    {
        bool recursive;
        // Only the two "Pad" files have both a preset's extension and its size, which gives 2.
        // With subfolders Inside.syx makes it 3, while Inside.txt fails on its extension.
        int unreadable;
    } cases[] = {
        { false, 2 },
        { true, 3 },   // and the preset inside a folder whose name is not text
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.recursive ? "with subfolders" : "this folder only");
        const auto listing = LibraryFiles::listPresets (folder, c.recursive);

        EXPECT_EQ (relativePaths (listing.presets), juce::StringArray ("Plain.syx"));
        EXPECT_EQ (listing.numUnreadableNames, c.unreadable);
    }
}

TEST_F (LibraryFilesTest, NamesBeginningWithATildeStayInTheirFolder)
{
    // Built as text: JUCE's getChildFile would read "~Name" as a home folder's "Name".
    const auto inFolder = [&] (const juce::String& name) { return juce::File (folder.getFullPathName() + "/" + name); };
    const auto arp = preset ("Other/~Arp.syx", "~Arp");
    auto pad = preset ("Pad.syx", "Pad");

    // The record is read from the file and renamed in memory first. renamePreset is then handed
    // the finished record along with the new name.
    SysexReader renamed (pad);
    renamed.setPresetName ("~Pad");
    EXPECT_EQ (LibraryFiles::renameTarget (pad, "~Pad"), inFolder ("~Pad.syx"));
    EXPECT_EQ (LibraryFiles::renamePreset (pad, "~Pad", renamed), LibraryFiles::Renaming::renamed);

    // The first round finds both names free and the second finds them taken, so each file ends up
    // with a "copy 1" beside it. An empty result from paste means that nothing failed.
    for (int twice = 0; twice < 2; ++twice)
    {
        EXPECT_TRUE (LibraryFiles::copyIn (arp, folder, "~Lead"));
        EXPECT_TRUE (LibraryFiles::paste ({ arp.getFullPathName() }, folder).isEmpty());
    }

    juce::StringArray expected { "Other", "~Pad.syx", "~Lead.syx", "~Lead copy 1.syx", "~Arp.syx", "~Arp copy 1.syx" };
    // Sorted the same way as namesIn sorts, so the list above can be written in any order.
    expected.sort (false);
    EXPECT_EQ (namesIn (folder), expected);
    EXPECT_EQ (SysexReader (inFolder ("~Pad.syx")).getPresetName(), "~Pad");
}

TEST_F (LibraryFilesTest, AnIdentityTellsAReplacedFileFromTheOneTaken)
{
    const auto file = preset ("Pad.syx", "Pad");
    const auto taken = FileIdentity::of (file);

    EXPECT_TRUE (taken.isStillAt (file));
    // A missing file gives an identity that is not known, and an identity that was never taken
    // matches no file, not even one that exists.
    EXPECT_FALSE (FileIdentity::of (folder.getChildFile ("Missing.syx")).isKnown());
    EXPECT_FALSE (FileIdentity().isStillAt (file));

    // Written anew through a temporary file, as every writer here does: another file under the same name.
    writePreset (file, "Other");
    EXPECT_FALSE (taken.isStillAt (file));
    // The path is the same throughout. Only an identity taken after the rewrite matches the file
    // now there.
    EXPECT_TRUE (FileIdentity::of (file).isStillAt (file));

    ASSERT_TRUE (file.deleteFile());
    EXPECT_FALSE (taken.isStillAt (file));
}

TEST_F (LibraryFilesTest, CanListOnlyExistingPresetFilesOfThePresetSize)
{
    // Building the table creates the files, so all of them are in place before the first check.
    // The rules match those of the folder listing: some name before the extension, either case of
    // it, the exact size, and a file rather than a folder.
    const struct
    {
        juce::File file;
        bool listed;
    } cases[] = {
        { preset ("Good.syx", "Good"), true },
        { preset ("Upper.SYX", "Upper"), true },
        { preset (".syx", "Bare"), false },
        { fileOfSize ("Short.syx", SysexReader::dumpSize - 1), false },
        { fileOfSize ("Long.syx", SysexReader::dumpSize + 1), false },
        { fileOfSize ("Notes.txt", SysexReader::dumpSize), false },
        { folder.getChildFile ("Missing.syx"), false },
        { folder, false },
    };

    for (auto& c : cases)
        EXPECT_EQ (LibraryFiles::canList (c.file), c.listed) << c.file.getFileName();
}

//==============================================================================
TEST_F (LibraryFilesTest, SortsRowsNaturallyIgnoringCaseBothWays)
{
    // No two names are equal even with case ignored, so there are no ties and descending order is
    // the exact reverse. The empty name sorts first.
    const juce::StringArray unsorted { "Lead 10", "bass", "Lead 2", "", "Bass 1", "lead 1" };
    const juce::StringArray forwards { "", "bass", "Bass 1", "lead 1", "Lead 2", "Lead 10" };

    for (bool ascending : { true, false })
    {
        juce::XmlElement rows ("DATA");

        for (auto& name : unsorted)
            rows.createNewChildElement ("ITEM")->setAttribute ("name", name);

        // Marks the row of "Lead 10", the first one before sorting, so that the last check can
        // tell whether its other attribute moved along with it.
        rows.getChildElement (0)->setAttribute ("path", "kept");
        LibraryFiles::sortRows (rows, "name", ascending);

        juce::StringArray order;

        for (auto* item : rows.getChildIterator())
            order.add (item->getStringAttribute ("name"));

        auto expected = forwards;

        if (! ascending)
            std::reverse (expected.begin(), expected.end());

        EXPECT_EQ (order, expected);
        EXPECT_EQ (rows.getChildByAttribute ("name", "Lead 10")->getStringAttribute ("path"), "kept");   // rows move whole
    }
}

TEST_F (LibraryFilesTest, SortsALongListLikeAShortOne)
{
    // Long lists are sorted in two halves and merged: the merge must leave no seam.
    constexpr int numRows = 5000;
    std::vector<int> numbers (numRows);

    for (int i = 0; i < numRows; ++i)
        numbers[(size_t) i] = i;

    // The seed is fixed so that a failure can be repeated.
    std::shuffle (numbers.begin(), numbers.end(), std::mt19937 (24));

    juce::XmlElement rows ("DATA");

    // Even numbers get "Pad" and odd ones "pad". A sort that heeded case would part the two
    // groups, and one that compared digits as text would put 10 before 2. Only a natural sort that
    // ignores case gives 0, 1, 2 and so on.
    for (auto number : numbers)
        rows.createNewChildElement ("ITEM")->setAttribute ("name", (number % 2 == 0 ? "Pad " : "pad ") + juce::String (number));

    LibraryFiles::sortRows (rows, "name", true);

    ASSERT_EQ (rows.getNumChildElements(), numRows);
    int expected = 0;

    // Each row must hold the next number, so a row lost, doubled or out of place anywhere shows
    // up.
    for (auto* item : rows.getChildIterator())
        EXPECT_EQ (item->getStringAttribute ("name").fromFirstOccurrenceOf (" ", false, false).getIntValue(), expected++);
}

//==============================================================================
TEST_F (LibraryFilesTest, CopiesInWithoutReplacingAnything)
{
    const auto source = preset ("Elsewhere/Lead.syx", "Lead");
    preset ("Lead.syx", "Taken");
    // A folder takes up a name just as a file does, so the first free one for "Lead" is "Lead copy
    // 2.syx".
    ASSERT_TRUE (folder.getChildFile ("Lead copy 1.syx").createDirectory());

    const struct
    {
        // The rows build on each other: the first "Lead" takes copy 2, which leaves copy 3 for the
        // second. An empty name becomes "Untitled", and characters not allowed in a file name are
        // expected to change as JUCE changes them.
        juce::String baseName, expectedFile;
    } cases[] = {
        { "Lead",     "Lead copy 2.syx" },
        { "Lead",     "Lead copy 3.syx" },
        { "Pad",      "Pad.syx" },
        { "A/B:C",    juce::File::createLegalFileName ("A/B:C") + ".syx" },
        { "",         "Untitled.syx" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.baseName);
        ASSERT_TRUE (LibraryFiles::copyIn (source, folder, c.baseName));
        // The name inside the preset stays "Lead" whatever the new file is called, as copying in
        // leaves the contents alone.
        EXPECT_EQ (SysexReader (folder.getChildFile (c.expectedFile)).getPresetName(), "Lead");
    }

    EXPECT_EQ (SysexReader (folder.getChildFile ("Lead.syx")).getPresetName(), "Taken");
    EXPECT_TRUE (folder.getChildFile ("Lead copy 1.syx").isDirectory());
    EXPECT_FALSE (LibraryFiles::copyIn (folder.getChildFile ("Missing.syx"), folder, "Missing"));
    // A failed copy must not leave an empty file behind under the new name.
    EXPECT_FALSE (folder.getChildFile ("Missing.syx").exists());
}

TEST_F (LibraryFilesTest, PasteAndDropCopyWhatTheyCanAndNameWhatFailed)
{
    const auto target = folder.getChildFile ("Target");
    ASSERT_TRUE (target.createDirectory());
    const auto lead = preset ("Other/Lead.syx", "Lead");
    const auto pad = preset ("Other/Pad.syx", "Pad");
    const auto already = writePreset (target.getChildFile ("Here.syx"), "Here");
    const auto missing = folder.getChildFile ("Other/Missing.syx");

    // Paste passes over the empty path in silence and names the missing file. A file already in
    // the target folder is duplicated, hence "Here copy 1.syx".
    EXPECT_EQ (LibraryFiles::paste ({ lead.getFullPathName(), "", missing.getFullPathName(), already.getFullPathName() }, target),
               juce::StringArray ({ "Missing.syx" }));
    EXPECT_EQ (namesIn (target), juce::StringArray ({ "Here copy 1.syx", "Here.syx", "Lead.syx" }));

    // A drop skips what is gone and what is already in the folder; a failure is named.
    EXPECT_EQ (LibraryFiles::copyLibraryFiles ({ pad, missing, already, lead }, target), juce::StringArray());
    // Here.syx gained no second copy, since it was dropped on its own folder. Lead.syx came from
    // elsewhere and its name was taken by the paste, so it arrives as "Lead copy 1.syx".
    EXPECT_EQ (namesIn (target), juce::StringArray ({ "Here copy 1.syx", "Here.syx", "Lead copy 1.syx", "Lead.syx", "Pad.syx" }));
    EXPECT_EQ (SysexReader (target.getChildFile ("Pad.syx")).getPresetName(), "Pad");

    // One byte over the largest size accepted, which makes the copy fail although the file exists.
    const auto tooBig = fileOfSize ("Other/Huge.syx", (int) SysexReader::largestPresetFile + 1);
    EXPECT_EQ (LibraryFiles::copyLibraryFiles ({ tooBig }, target), juce::StringArray ({ "Huge.syx" }));
    EXPECT_FALSE (target.getChildFile ("Huge.syx").exists());
}

//==============================================================================
TEST_F (LibraryFilesTest, MovesOnlyWhereNothingIsInTheWay)
{
    const auto moved = preset ("Moved.syx", "Moved");
    preset ("Taken.syx", "Taken");
    ASSERT_TRUE (folder.getChildFile ("Folder.syx").createDirectory());
    // A link to a missing file does not "exist", yet it is an entry a move must not replace.
    ASSERT_TRUE (folder.getChildFile ("missing/x.syx").createSymbolicLink (folder.getChildFile ("Dangling.syx"), false));

    const struct
    {
        juce::String target;
        // The one row that moves has to stay last, because it uses up the source that the rows
        // before it need in place.
        bool moves;
    } cases[] = {
        { "Taken.syx", false },
        { "Folder.syx", false },
        { "Dangling.syx", false },
        { "Sub/Free.syx", false },   // no such folder
        { "Free.syx", true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.target);
        EXPECT_EQ (LibraryFiles::moveWithoutReplacing (moved, folder.getChildFile (c.target)), c.moves);
        // The source is gone exactly when the move succeeded, so a refused move leaves it where it
        // was.
        EXPECT_EQ (moved.existsAsFile(), ! c.moves);
    }

    EXPECT_EQ (SysexReader (folder.getChildFile ("Free.syx")).getPresetName(), "Moved");
    EXPECT_EQ (SysexReader (folder.getChildFile ("Taken.syx")).getPresetName(), "Taken");
    EXPECT_TRUE (folder.getChildFile ("Folder.syx").isDirectory());
    EXPECT_TRUE (folder.getChildFile ("Dangling.syx").isSymbolicLink());
    EXPECT_FALSE (LibraryFiles::moveWithoutReplacing (moved, folder.getChildFile ("Again.syx")));   // the source is gone
}

TEST_F (LibraryFilesTest, RenamesAPresetFileOrSaysWhyNot)
{
    preset ("Taken.syx", "Taken");
    ASSERT_TRUE (folder.getChildFile ("Folder.syx").createDirectory());
    ASSERT_TRUE (folder.getChildFile ("missing/x.syx").createSymbolicLink (folder.getChildFile ("Dangling.syx"), false));

    using R = LibraryFiles::Renaming;
    const struct
    {
        juce::String file, newName;
        // A file or folder in the way is seen at the start and gives nameTaken. The dangling link
        // does not count as existing, so it passes that check and is refused only by the move,
        // which gives notMoved.
        R expected;
    } cases[] = {
        { "Old.syx", "Taken", R::nameTaken },
        { "Old.syx", "Folder", R::nameTaken },
        { "Old.syx", "Dangling", R::notMoved },
        { "Taken.syx/Old.syx", "New", R::notWritten },   // inside a file: nowhere to write
        { "Old.syx", "New", R::renamed },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.newName);
        const auto file = folder.getChildFile (c.file);

        // Each row starts from a newly written "Old" preset. The notWritten row is left out
        // because its path runs through the file Taken.syx, where this helper could not write
        // either.
        if (c.expected != R::notWritten)
            writePreset (file, "Old");

        SysexReader renamed;
        renamed.setPresetName (c.newName);
        EXPECT_EQ (LibraryFiles::renamePreset (file, c.newName, renamed), c.expected);

        const auto target = LibraryFiles::renameTarget (file, c.newName);
        // The target depends on the file's folder and the new name alone, so it is the same
        // whether the rename succeeded or not, even after the file is gone.
        EXPECT_EQ (target, file.getSiblingFile (c.newName + ".syx"));

        if (c.expected == R::renamed)
        {
            EXPECT_FALSE (file.exists());
            // The renamed file holds the new name inside as well, since the changed record was
            // written and not just the old file moved.
            EXPECT_EQ (SysexReader (target).getPresetName(), "New");
        }
        else if (c.expected == R::nameTaken)
        {
            EXPECT_EQ (SysexReader (file).getPresetName(), "Old");   // untouched when refused at once
        }
    }

    EXPECT_EQ (SysexReader (folder.getChildFile ("Taken.syx")).getPresetName(), "Taken");
    EXPECT_TRUE (folder.getChildFile ("Folder.syx").isDirectory());
    EXPECT_TRUE (folder.getChildFile ("Dangling.syx").isSymbolicLink());
}

TEST_F (LibraryFilesTest, TrashesThroughTheFileManagerAndNamesWhatStayed)
{
    FolderTrash fileManager;
    // Lies inside the test's folder, so TearDown clears it away with the rest.
    fileManager.trash = folder.getChildFile ("Trash");
    ASSERT_TRUE (fileManager.trash.createDirectory());
    const auto lead = preset ("Lead.syx", "Lead");
    const auto pad = preset ("Pad.syx", "Pad");
    const auto bass = preset ("Bass.syx", "Bass");
    // The refused file is the middle one of three: Bass.syx must still be trashed after the
    // failure on Pad.syx.
    fileManager.refused.add (pad);

    EXPECT_EQ (LibraryFiles::moveToTrash ({ lead, pad, bass }, fileManager), juce::StringArray ({ "Pad.syx" }));
    EXPECT_EQ (namesIn (fileManager.trash), juce::StringArray ({ "Bass.syx", "Lead.syx" }));
    EXPECT_TRUE (pad.existsAsFile());
    // Nothing to trash means nothing failed.
    EXPECT_TRUE (LibraryFiles::moveToTrash ({}, fileManager).isEmpty());
}
