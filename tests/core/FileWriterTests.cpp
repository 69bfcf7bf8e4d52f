/*
 * Checks QuorFileWriter's three ways of putting a file in place, using real files below the user's
 * home folder: creating a new one, renaming a staged one over a target, and replacing text. The
 * tests look both at the returned result and at what the disk holds afterwards, since a refused
 * write must also leave the earlier content alone. They share one folder, and the first test needs
 * its names unused: a leftover 1-1.syx would make the first creation return false.
 */
#include <gtest/gtest.h>

#include "QuorFileWriter.h"

#include <unistd.h>

namespace
{
    juce::File writerFolder()
    {
        auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("writer");
        folder.createDirectory();
        return folder;
    }

    juce::StringArray namesIn (const juce::File& folder)
    {
        juce::StringArray names;
        // Hidden entries and folders are included, so a temporary file left under a dotted name
        // would show up too.
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.add (f.getFileName());
        names.sort (false);
        return names;
    }
}

TEST (FileWriter, ANewFileIsMadeOnlyWhereNothingIs)
{
    const auto folder = writerFolder();
    const auto file = folder.getChildFile ("1-1.syx");
    const juce::String bytes = "new slot";

    // length() counts characters, which equals the byte count here only because the text is ASCII:
    // 8 for "new slot".
    ASSERT_TRUE (QuorFileWriter::createNewWithData (file, bytes.toRawUTF8(), (size_t) bytes.length()));
    EXPECT_EQ (file.loadFileAsString(), bytes);

    // Never added to: another writer's file stays exactly as it was.
    EXPECT_FALSE (QuorFileWriter::createNewWithData (file, "more", 4));
    EXPECT_EQ (file.loadFileAsString(), bytes);

    // Nor written through a link, even one that leads nowhere yet.
    const auto target = folder.getChildFile ("elsewhere.syx");
    const auto link = folder.getChildFile ("1-2.syx");
    // The target does not exist, so a check that follows links would find nothing at this path,
    // yet creation must still be refused.
    ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    EXPECT_FALSE (QuorFileWriter::createNewWithData (link, "x", 1));
    EXPECT_FALSE (target.exists());

    // Creation does not make missing parent folders; it fails instead.
    EXPECT_FALSE (QuorFileWriter::createNewWithData (folder.getChildFile ("missing/1-3.syx"), "x", 1));
}

TEST (FileWriter, AMoveIsOneRenameAndAFailedOneLeavesTheTargetWhole)
{
    const auto folder = writerFolder();
    const auto source = folder.getChildFile ("staged.syx");
    const auto target = folder.getChildFile ("slot.syx");
    ASSERT_TRUE (target.replaceWithText ("old slot"));
    ASSERT_TRUE (source.replaceWithText ("new slot"));

    ASSERT_TRUE (QuorFileWriter::renameOver (source, target));
    EXPECT_EQ (target.loadFileAsString(), "new slot");
    EXPECT_FALSE (source.exists());

    // The source is gone (another program moved it): no copy of nothing takes the target's place.
    EXPECT_FALSE (QuorFileWriter::renameOver (source, target));
    EXPECT_EQ (target.loadFileAsString(), "new slot");
}

TEST (FileWriter, AReplacedFileLeavesNoTemporaryFileBehind)
{
    const auto folder = writerFolder().getChildFile ("replace");
    const auto target = folder.getChildFile ("preset.syx");

    ASSERT_TRUE (QuorFileWriter::replaceWithText (target, "first"));
    ASSERT_TRUE (QuorFileWriter::replaceWithText (target, "second"));
    EXPECT_EQ (target.loadFileAsString(), "second");
    EXPECT_EQ (namesIn (folder), juce::StringArray ("preset.syx"));

    // A folder in the target's place is not replaced, and nothing of the write stays.
    const auto blocked = folder.getChildFile ("blocked.syx");
    // create() also makes the parent folders, so blocked.syx becomes a folder that is not empty.
    ASSERT_TRUE (blocked.getChildFile ("inside").create());
    EXPECT_FALSE (QuorFileWriter::replaceWithText (blocked, "x"));
    EXPECT_TRUE (blocked.getChildFile ("inside").existsAsFile());
    EXPECT_EQ (namesIn (folder), juce::StringArray ("blocked.syx", "preset.syx"));
}
