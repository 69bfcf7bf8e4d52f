/*
 * Checks the record that turns a preset's 132 words into a 420-byte dump or file and back. A dump
 * is a 23-byte header, three 7-bit bytes for each word and a closing F7. The last word is a
 * checksum chosen so that all words add up to zero in 16 bits, and the tests look at that sum
 * after most changes. Global settings use the same packing with their own array and a word count
 * in the header. Damaged, short and overlong input is fed in to show that the reader stays within
 * both arrays.
 */
#include <gtest/gtest.h>

#include "QuorConverters.h"
#include "SysexReader.h"

namespace
{
    juce::uint16 sumOf (const SysexReader& r)
    {
        // The sum wraps at 65536 on purpose. A blank record holds sixteen spaces, 16 * 32 = 512,
        // and 0xfe00 in word 131; together they make 65536, which is 0.
        juce::uint16 sum = 0;
        for (auto w : r.getWords())
            sum = (juce::uint16) (sum + w);
        return sum;
    }

    /** A record with a distinct value in every word, as a received preset could hold. */
    SysexReader patterned()
    {
        SysexReader r;
        // The step of 509 spreads the values over all 16 bits, so bits lost in packing show up.
        // From word 129 on the product overflows and wraps.
        for (size_t i = 0; i < SysexReader::numWords; ++i)
            r.setWord (i, (juce::uint16) (i * 509 + 7));
        // Word 130 also supplies header byte 4 of the dump, so it gets a small known value. It
        // must be set before the checksum is computed.
        r.setWord (130, 3);
        r.ComputePresetChecksum();
        return r;
    }

    juce::MemoryBlock bytes (std::initializer_list<int> values)
    {
        juce::MemoryBlock block;
        for (auto v : values)
        {
            auto b = (juce::uint8) v;
            block.append (&b, 1);
        }
        return block;
    }

    // MemoryBlock gives out char, which is signed on many platforms: 0xf0 would then compare as
    // -16.
    juce::uint8 at (const juce::MemoryBlock& block, size_t i)    { return (juce::uint8) block[i]; }

    /** A global-settings dump: header with the count byte, `words` packed groups, F7. */
    juce::MemoryBlock globalsDump (int countByte, int words)
    {
        SysexReader packer;
        juce::MemoryBlock dump;
        dump.setSize (23, true);
        // Bytes 1 to 3 stay zero, and the reader still takes the dump: it does not check maker or
        // command, which is left to the code that receives the message.
        dump[0] = (char) 0xf0;
        dump[4] = (char) countByte;

        for (int i = 0; i < words; ++i)
        {
            // The values start at 1000, so they cannot be mistaken for the fill value 7 or an
            // untouched 0. Word 0 is packed as 40 0F 28.
            auto w = (juce::uint16) (1000 + i);
            const juce::uint8 packed[3] = { (juce::uint8) ((w >> 12) | 0x40), (juce::uint8) ((w >> 6) & 0x3f), (juce::uint8) (w & 0x3f) };
            dump.append (packed, 3);
        }

        const juce::uint8 end = 0xf7;
        dump.append (&end, 1);
        return dump;
    }
}

TEST (SysexReader, BlankRecord)
{
    SysexReader r;
    for (int i = 1; i <= 16; ++i)
        EXPECT_EQ (r.getWord ((size_t) i), 32);
    EXPECT_EQ (r.getWord (17), 0);
    EXPECT_EQ (r.getWord (131), 0xfe00);
    EXPECT_EQ (r.getPresetName(), "");
    EXPECT_EQ (r.getDump().getSize(), 420u);
    EXPECT_EQ (sumOf (r), 0);
}

TEST (SysexReader, DumpLayoutAndWordPacking)
{
    SysexReader r;
    r.setWord (0, 0x1234);
    r.setWord (1, 16383);
    // Header byte 4 takes just the low byte of word 130, so 0x0103 appears there as 03.
    r.setWord (130, 0x0103);
    r.fillMemoryFromPreset();

    const auto& d = r.getDump();
    ASSERT_EQ (d.getSize(), 420u);
    const int header[23] = { 0xf0, 0x04, 0x06, 0x04, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x60, 0, 0, 0, 0, 0, 0, 0, 0x01 };
    for (size_t i = 0; i < 23; ++i)
        EXPECT_EQ (at (d, i), header[i]) << i;

    // 0x1234 is split into its top 4 bits with 0x40 added, the next 6 bits and the last 6 bits:
    // 41, 08, 34. No byte can reach 0x80 this way, whatever the word holds.
    EXPECT_EQ (at (d, 23), 0x41);
    EXPECT_EQ (at (d, 24), 0x08);
    EXPECT_EQ (at (d, 25), 0x34);
    EXPECT_EQ (at (d, 26), 0x43);
    EXPECT_EQ (at (d, 27), 0x3f);
    EXPECT_EQ (at (d, 28), 0x3f);
    EXPECT_EQ (at (d, 419), 0xf7);

    // Everything between F0 and F7 must stay below 0x80, or a MIDI receiver would take a byte for
    // the start of another message.
    for (size_t i = 1; i < 419; ++i)
        EXPECT_LT (at (d, i), 0x80) << i;
    // The first byte of each group has 4 in its upper half, so a reader can tell where a word
    // begins.
    for (size_t i = 23; i < 419; i += 3)
        EXPECT_EQ (at (d, i) & 0xf0, 0x40) << i;
}

TEST (SysexReader, RoundTripKeepsEveryWordAndRefreshesTheChecksum)
{
    auto original = patterned();
    original.setWord (131, 0x5555);   // a stale checksum is replaced, never compared
    original.fillMemoryFromPreset();

    SysexReader copy;
    copy.fillPresetFromMemory (original.getDump());

    // Stops before word 131, which the copy computes anew and which may differ from the stale one.
    for (size_t i = 0; i < 131; ++i)
        EXPECT_EQ (copy.getWord (i), original.getWord (i)) << i;
    EXPECT_EQ (sumOf (copy), 0);
    EXPECT_EQ (copy.getDump().getSize(), 420u);

    copy.fillMemoryFromPreset();
    EXPECT_EQ (at (copy.getDump(), 4), 3);
}

TEST (SysexReader, ShortLongAndDamagedInputStayInBounds)
{
    auto source = patterned();
    source.fillMemoryFromPreset();

    // The first 100 bytes hold 25 whole words and part of the 26th: words 0..24 change.
    SysexReader partial;
    // A fill value that the source does not hold in these words shows which ones were left alone.
    partial.fillWords (0xabcd);
    partial.fillPresetFromMemory (juce::MemoryBlock (source.getDump().getData(), 100));
    for (size_t i = 0; i <= 24; ++i)
        EXPECT_EQ (partial.getWord (i), source.getWord (i)) << i;
    for (size_t i = 25; i < 131; ++i)
        EXPECT_EQ (partial.getWord (i), 0xabcd) << i;
    // A partly filled record still gets a new checksum, since the sum covers old and new words
    // together.
    EXPECT_EQ (sumOf (partial), 0);

    // An over-long dump stops after word 131.
    juce::MemoryBlock longDump (source.getDump());
    // Without the F7 the junk follows the last word directly, and 0x41 looks like a valid first
    // byte, so only the array's length can stop the reader.
    longDump.removeSection (419, 1);
    juce::MemoryBlock junk (5000);
    junk.fillWith (0x41);
    longDump.append (junk.getData(), junk.getSize());
    SysexReader fromLong;
    fromLong.fillPresetFromMemory (longDump);
    for (size_t i = 0; i < 131; ++i)
        EXPECT_EQ (fromLong.getWord (i), source.getWord (i)) << i;

    // Empty input changes nothing, not even the checksum.
    SysexReader empty;
    empty.setWord (131, 77);
    empty.fillPresetFromMemory ({});
    EXPECT_EQ (empty.getWord (131), 77);

    // Arbitrary bytes, any length: only the sanitizers can tell if this goes wrong.
    juce::Random random (42);
    for (int round = 0; round < 200; ++round)
    {
        // The length can be 0. The record then stays blank, whose sum is zero as well.
        juce::MemoryBlock noise ((size_t) random.nextInt (2000));
        random.fillBitsRandomly (noise.getData(), noise.getSize());
        SysexReader r;
        r.fillPresetFromMemory (noise);
        r.fillGlobalsFromMemory (noise);
        EXPECT_EQ (sumOf (r), 0);
    }
}

TEST (SysexReader, GlobalsTakeTheWordCountFromByteFour)
{
    struct Case { int countByte; int wordsInDump; int expectedStored; };
    const Case cases[] = {
        { 0x00, 166, 166 },   // 522 bytes
        { 0x01, 167, 167 },   // 525 bytes
        { 0x02, 168, 168 },
        { 0x05, 167, 167 },   // asks for more than the dump holds
        { 0x05, 200, 168 },   // never more than the array
        { 0x80, 167, 38 },    // signed: 166 - 128
    };

    for (const auto& c : cases)
    {
        auto dump = globalsDump (c.countByte, c.wordsInDump);
        SysexReader r;
        // Words past the stored count must keep this value, so a reader that clears the rest would
        // fail.
        r.fillGlobals (7);
        r.fillGlobalsFromMemory (dump);

        for (int i = 0; i < SysexReader::numGlobalWords; ++i)
            EXPECT_EQ (r.getGlobal ((size_t) i), i < c.expectedStored ? 1000 + i : 7) << "count byte " << c.countByte << " word " << i;
        EXPECT_EQ (r.getDump().getSize(), dump.getSize());
    }

    EXPECT_EQ (globalsDump (0, 166).getSize(), 522u);
    EXPECT_EQ (globalsDump (1, 167).getSize(), 525u);

    SysexReader tooShort;
    // With four bytes there is no byte 4 to take the count from, so nothing may be read.
    tooShort.fillGlobalsFromMemory (bytes ({ 0xf0, 0x04, 0x06, 0x0f }));
    EXPECT_EQ (tooShort.getGlobal (0), 0);
}

TEST (SysexReader, NamesAreSevenBitAndSafeForFiles)
{
    struct Case { juce::String given, stored; };
    // A slash becomes "#" and a dot "_", and names are cut or filled with spaces to 16 characters.
    // Other characters are reduced to their low byte: 0x141 gives 0x41, an "A", while 0xe9 and
    // 0xac are above seven bits and 0x100 leaves 0, so those three are dropped.
    const Case cases[] = {
        { "Bass/Lead.v2", "Bass#Lead_v2    " },
        { "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP" },
        { juce::String::fromUTF8 ("Caf\xc3\xa9"), "Caf             " },
        { juce::String::charToString (0x141) + "b", "Ab              " },
        { juce::String::charToString (0x20ac) + juce::String::charToString (0x100) + "x", "x               " },
    };

    for (const auto& c : cases)
    {
        SysexReader r;
        r.setPresetName (c.given);
        juce::String stored;
        for (int i = 1; i <= 16; ++i)
            stored += (juce::juce_wchar) r.getWord ((size_t) i);
        EXPECT_EQ (stored, c.stored);
        EXPECT_EQ (r.getPresetName(), c.stored.trimEnd());
        EXPECT_EQ (sumOf (r), 0);
    }

    // Zeros, unlike the spaces that setPresetName writes, must also end the name.
    SysexReader zeroPadded;
    zeroPadded.fillWords (0);
    zeroPadded.setWord (1, 'H');
    zeroPadded.setWord (2, 'i');
    EXPECT_EQ (zeroPadded.getPresetName(), "Hi");

    EXPECT_EQ (QuorConverters::createLegalPresetName ("a/b.c"), "a#b_c");
}

TEST (SysexReader, Category)
{
    SysexReader r;
    r.setPresetCategory (200);
    // The word keeps the number as given, and the limit of 128 is applied on reading, so the raw
    // word and the category can differ.
    EXPECT_EQ (r.getWord (17), 200);
    EXPECT_EQ (r.getPresetCategory(), 128);
    EXPECT_EQ (sumOf (r), 0);
    r.setPresetCategory (12);
    EXPECT_EQ (r.getPresetCategory(), 12);
}

TEST (SysexReader, PresetFiles)
{
    auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("presets");
    auto target = folder.getChildFile ("Pad.syx");

    auto source = patterned();
    source.setPresetName ("Pad");
    ASSERT_TRUE (source.writePresetToFile (target));
    EXPECT_EQ (target.getSize(), 420);
    EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no).size(), 1)
        << "no temporary file is left behind";

    SysexReader loaded (target);
    EXPECT_EQ (loaded.getPresetName(), "Pad");
    // Compares all the words with the checksum among them. This works because setPresetName
    // brought the source's checksum up to date.
    EXPECT_EQ (loaded.getWords(), source.getWords());
    EXPECT_EQ (loaded.getFile(), target);

    // Writing back through the reader's own file replaces the content.
    loaded.setPresetName ("Pad 2");
    ASSERT_TRUE (loaded.writePresetToFile());
    EXPECT_EQ (SysexReader (target).getPresetName(), "Pad 2");

    // A missing file leaves a fresh reader blank, and reloading it changes nothing.
    SysexReader missing (folder.getChildFile ("none.syx"));
    // Unlike a reader made without a file, this one has no 420-byte dump and no 0xfe00 in word
    // 131.
    EXPECT_TRUE (missing.getDump().isEmpty());
    EXPECT_EQ (missing.getWord (131), 0);
    missing.setWord (3, 9);
    missing.fillPresetFromFile();
    EXPECT_EQ (missing.getWord (3), 9);
}

TEST (SysexReader, AFailedWriteReportsFailureAndKeepsTheOldContent)
{
    auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("presets");
    auto target = folder.getChildFile ("Keep.syx");

    // A non-empty folder in the file's place cannot be replaced, even by root.
    ASSERT_TRUE (target.getChildFile ("inside.txt").create());
    SysexReader r;
    EXPECT_FALSE (r.writePresetToFile (target));
    EXPECT_TRUE (target.getChildFile ("inside.txt").existsAsFile());
    // Counts files alone, so the "Keep.syx" folder is left out. The zero needs a folder that held
    // no files before: PresetFiles leaves "Pad.syx" under the same path, so the two tests need
    // separate home folders.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 0) << "the temporary file is removed";

    // A target whose folder cannot be created fails too.
    auto blocker = folder.getChildFile ("file-not-folder");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    // The parent of this target is a plain file, so neither the folder nor a temporary file next
    // to the target can be made.
    EXPECT_FALSE (r.writePresetToFile (blocker.getChildFile ("p.syx")));
    EXPECT_EQ (blocker.loadFileAsString(), "x");
}
