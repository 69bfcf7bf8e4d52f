/*
 * Checks the text that carries a drag from its source to its target, in both directions. Bank
 * slots, category rows and library files are written as tokens and read back to the same source
 * and items, while input that cannot be written or read faithfully gives an empty text or no
 * source at all. The library tests work on real files in a folder made for each test, because the
 * reader treats a folder on disk differently from a file.
 */
#include <gtest/gtest.h>

#include "DragDescription.h"

namespace
{
    using Source = DragDescription::Source;

    // Builds a table selection from single rows. Ranges exclude their end, so row 3 becomes the
    // range 3 to 4. The set keeps its rows in ascending order whatever the order of the list.
    juce::SparseSet<int> rows (std::initializer_list<int> list)
    {
        juce::SparseSet<int> set;
        for (int row : list)
            set.addRange ({ row, row + 1 });
        return set;
    }

    // A library folder of real files, and a folder among them, which no library row can name.
    class DragDescriptionFiles : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (folder.createDirectory().wasOk());
            for (auto name : { "Bass.syx", "Lead  with blanks.syx", "Gr\xc3\xb6\xc3\x9f" "e.syx", "tab\there.syx", "sub folder" })
            {
                // The names hold UTF-8 bytes, so they are converted explicitly; a plain char
                // pointer would be taken as ASCII.
                auto entry = folder.getChildFile (juce::CharPointer_UTF8 (name));
                ASSERT_TRUE (entry.hasFileExtension ("syx") ? entry.replaceWithText ("x") : entry.createDirectory().wasOk());
            }
        }

        void TearDown() override { folder.deleteRecursively(); }

        juce::File file (const char* name) const { return folder.getChildFile (juce::CharPointer_UTF8 (name)); }
        // Spells the library token by hand rather than with forLibraryFiles, so the malformed
        // cases do not depend on the writer under test.
        juce::String token (const char* name) const { return "\"PresetsDisplay:" + file (name).getFullPathName() + "\""; }

        // An unused name is chosen, so the recursive delete in TearDown cannot hit a folder that
        // was there before. The blank in it puts a blank into every path the tests use.
        const juce::File folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                                      .getNonexistentChildFile ("drag library", {});
    };
}

TEST (DragDescription, WritesEachSourceInItsOwnForm)
{
    EXPECT_EQ (DragDescription::forBankSlots (rows ({ 3, 4 })), "HardwareBank3 HardwareBank4");
    // Slots given as 15, 0, 5 are written in ascending order, because the selection is a sorted
    // set.
    EXPECT_EQ (DragDescription::forBankSlots (rows ({ 15, 0, 5 })), "HardwareBank0 HardwareBank5 HardwareBank15");
    // Category tokens count from 1 while table rows count from 0, so rows 0 and 3 become 1 and 4.
    EXPECT_EQ (DragDescription::forCategoryRows (rows ({ 0, 3 })), "CategoriesEditor:1 CategoriesEditor:4");
    EXPECT_EQ (DragDescription::forLibraryFiles ({ juce::File ("/p/a b.syx"), juce::File ("/p/c.syx") }),
               "\"PresetsDisplay:/p/a b.syx\" \"PresetsDisplay:/p/c.syx\"");
}

// A table row outside what a target can read must start no drag rather than a wrong one.
TEST (DragDescription, WritesNothingForRowsNoTargetCouldRead)
{
    // One bad row empties the whole text: slot 2 is valid, but 16 is past the last slot, 15, so
    // neither is written.
    EXPECT_EQ (DragDescription::forBankSlots (rows ({ 2, 16 })), "");
    EXPECT_EQ (DragDescription::forBankSlots (rows ({ -1 })), "");
    // Row 32 would be written as 33, one more than the highest category token the reader accepts.
    EXPECT_EQ (DragDescription::forCategoryRows (rows ({ 32 })), "");
    // Paths stand between quotes, so a quote within a name would end its token early. The good
    // file beside it is dropped too.
    EXPECT_EQ (DragDescription::forLibraryFiles ({ juce::File ("/p/a.syx"), juce::File ("/p/say \"hi\".syx") }), "");
    EXPECT_EQ (DragDescription::forLibraryFiles ({ juce::File() }), "");
}

// Covers the first and last index of both sources. The reader undoes the category offset: rows 9,
// 30 and 31 are written as 10, 31 and 32 and come back as 9, 30 and 31.
TEST (DragDescription, IndexDescriptionsReadBackAsWritten)
{
    struct Case { Source source; std::initializer_list<int> indices; };

    const Case cases[] = {
        { Source::bank, { 0 } },
        { Source::bank, { 3, 4 } },
        { Source::bank, { 0, 5, 9, 10, 15 } },
        { Source::bank, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 } },
        { Source::category, { 0 } },
        { Source::category, { 0, 3 } },
        { Source::category, { 9, 30, 31 } },
    };

    for (auto& c : cases)
    {
        const auto text = c.source == Source::bank ? DragDescription::forBankSlots (rows (c.indices))
                                                   : DragDescription::forCategoryRows (rows (c.indices));
        const auto read = DragDescription::read (text);

        EXPECT_EQ (read.source, c.source) << text;
        // Arrays compare item by item, so the order counts as well; the cases list their indices
        // in ascending order to match the set.
        EXPECT_EQ (read.indices, juce::Array<int> (c.indices)) << text;
        EXPECT_TRUE (read.files.isEmpty()) << text;
    }
}

TEST_F (DragDescriptionFiles, LibraryDescriptionsReadBackWithWholePaths)
{
    // The names hold double blanks, a tab and letters outside ASCII, which a reader that splits at
    // blanks or trims would damage. The last case is not in alphabetical order and so shows that
    // the files keep the order given.
    const std::vector<std::vector<const char*>> cases = {
        { "Bass.syx" },
        { "Lead  with blanks.syx" },
        { "Bass.syx", "Lead  with blanks.syx", "Gr\xc3\xb6\xc3\x9f" "e.syx" },
        { "tab\there.syx", "Bass.syx" },
    };

    for (auto& names : cases)
    {
        juce::Array<juce::File> files;
        for (auto name : names)
            files.add (file (name));

        const auto text = DragDescription::forLibraryFiles (files);
        const auto read = DragDescription::read (juce::var (text));

        EXPECT_EQ (read.source, Source::library) << text;
        EXPECT_EQ (read.files, files) << text;
        EXPECT_TRUE (read.indices.isEmpty()) << text;
    }
}

// Targets copy what is still there and skip the rest, each file in its own place.
TEST_F (DragDescriptionFiles, AFileGoneSinceTheDragBeganKeepsItsPlace)
{
    // SetUp never creates Missing.syx. The reader still returns it in second place, so a target
    // has to check for itself that each file exists.
    const juce::Array<juce::File> files { file ("Bass.syx"), file ("Missing.syx"), file ("Lead  with blanks.syx") };
    const auto read = DragDescription::read (DragDescription::forLibraryFiles (files));

    EXPECT_EQ (read.source, Source::library);
    EXPECT_EQ (read.files, files);
}

// Each of these would have a target copy, swap or move the wrong files had the reader guessed.
TEST_F (DragDescriptionFiles, RefusesMalformedDescriptions)
{
    const auto bass = token ("Bass.syx");
    const auto bassPath = file ("Bass.syx").getFullPathName();

    // Each case pairs a label for the failure message with a description. The slot 4294967301 is
    // 2^32 + 5, which would turn into a valid slot 5 if cut to 32 bits. Bank slots end at 15 and
    // category tokens at 32, so 16 and 33 are the first values past each range. The mixed and
    // repeated cases consist of tokens that are valid on their own; only their combination is
    // refused.
    const std::pair<const char*, juce::var> cases[] = {
        { "nothing", juce::var() },
        { "an empty text", "" },
        { "blanks only", "  \t " },
        { "a number", 3 },
        { "an array", juce::Array<juce::var> { "HardwareBank3" } },
        { "an unknown source", "TableOfSomethingElse:1" },
        { "a bank token without a slot", "HardwareBank" },
        { "a bank token with letters", "HardwareBankX" },
        { "a slot after the bank", "HardwareBank16" },
        { "a negative slot", "HardwareBank-1" },
        { "a slot with a leading zero", "HardwareBank05" },
        { "a slot that wraps around", "HardwareBank4294967301" },
        { "a slot with a sign", "HardwareBank+3" },
        { "a repeated slot", "HardwareBank3 HardwareBank3" },
        { "a bank token in other letter case", "hardwarebank3" },
        { "a bank token glued to another", "HardwareBank3HardwareBank4" },
        { "a category row 0", "CategoriesEditor:0" },
        { "a category row after the list", "CategoriesEditor:33" },
        { "a category token without a row", "CategoriesEditor:" },
        { "bank and category tokens", "HardwareBank3 CategoriesEditor:1" },
        { "bank and library tokens", "HardwareBank3 " + bass },
        { "library and bank tokens", bass + " HardwareBank3" },
        { "an unquoted library token", "PresetsDisplay:" + bassPath },
        { "an unterminated quote", "\"PresetsDisplay:" + bassPath },
        { "a quoted path without the prefix", "\"" + bassPath + "\"" },
        { "the prefix in other letter case", "\"presetsdisplay:" + bassPath + "\"" },
        { "the prefix inside the quotes twice", "\"PresetsDisplay:PresetsDisplay:" + bassPath + "\"" },
        { "a folder", token ("sub folder") },
        { "a relative path", "\"PresetsDisplay:Bass.syx\"" },
        { "an empty path", "\"PresetsDisplay:\"" },
        { "a repeated file", bass + " " + bass },
        { "a path split by a quote", "\"PresetsDisplay:" + folder.getFullPathName() + "/Ba\"ss.syx\"" },
    };

    for (auto& [what, description] : cases)
    {
        const auto read = DragDescription::read (description);
        EXPECT_EQ (read.source, Source::none) << what;
        // Nothing read before the faulty token may remain: "HardwareBank3 CategoriesEditor:1" must
        // not leave index 3 behind.
        EXPECT_TRUE (read.files.isEmpty() && read.indices.isEmpty()) << what;
    }
}
