/*
 * Checks which files the reader accepts and what it leaves in the caller's buffer. Regular files
 * and links to them are read up to a size limit, while special files and files over the limit are
 * refused with empty output.
 */
#include "QuorFileReader.h"
#include "HostileFiles.h"

namespace
{
    juce::File folder()    { return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("reader"); }
}

TEST (FileReader, ReadsRegularFilesAndLinksToThemWithinTheLimit)
{
    auto file = folder().getChildFile ("preset.syx");
    auto link = folder().getChildFile ("link.syx");
    ASSERT_TRUE (folder().createDirectory());
    ASSERT_TRUE (file.replaceWithText (juce::String::repeatedString ("x", 420)));
    ASSERT_EQ (::symlink (file.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

    for (const auto& f : { file, link })
    {
        juce::MemoryBlock data;
        EXPECT_TRUE (QuorFileReader::read (f, 420, data)) << f.getFileName();
        EXPECT_EQ (data.getSize(), 420u);
        // The limit is inclusive: 420 bytes pass with a limit of 420 and fail with 419.
        EXPECT_FALSE (QuorFileReader::read (f, 419, data)) << "one byte over the limit";
        // The buffer still held the 420 bytes of the read before, so a refused read must clear it.
        EXPECT_TRUE (data.isEmpty());
    }

    juce::String text;
    EXPECT_TRUE (QuorFileReader::readText (file, 1000, text));
    EXPECT_EQ (text.length(), 420);

    juce::MemoryBlock empty;
    ASSERT_TRUE (file.replaceWithText (""));
    EXPECT_TRUE (QuorFileReader::read (file, 420, empty)) << "an empty file is a file";
    EXPECT_FALSE (QuorFileReader::read (folder().getChildFile ("missing.syx"), 420, empty));
    // A default File has an empty path and is refused like a missing one.
    EXPECT_FALSE (QuorFileReader::read (juce::File(), 420, empty));
}

TEST (FileReader, RefusesEverySpecialFileWithoutWaitingOnIt)
{
    hostilefiles::HangGuard guard ("reading special files");

    for (const auto& c : hostilefiles::allKinds)
    {
        auto file = folder().getChildFile ("special.syx");
        hostilefiles::make (file, c.kind);

        juce::MemoryBlock data;
        juce::String text;
        EXPECT_FALSE (QuorFileReader::isRegularFileWithin (file, 1 << 20)) << c.name;
        EXPECT_FALSE (QuorFileReader::read (file, 1 << 20, data)) << c.name;
        EXPECT_FALSE (QuorFileReader::readText (file, 1 << 20, text)) << c.name;
        EXPECT_TRUE (data.isEmpty() && text.isEmpty()) << c.name;
        // The oversized file is the one regular file among the kinds, so its refusals above come
        // from the limit of 1 << 20, or 1048576 bytes, and not from its type.
        EXPECT_EQ (QuorFileReader::isRegularFile (file), c.kind == hostilefiles::Kind::oversized) << c.name;
    }
}
