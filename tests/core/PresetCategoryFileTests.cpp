/*
 * Checks how PresetCategoryFile reads and renames the names in a category XML file, and above all
 * what it leaves untouched. The fixture gives each test its own temporary folder; a test writes a
 * file there, opens it, calls rename and then compares both the object's answers and the bytes on
 * disk. Opening the file a second time shows that a rename was really stored. Files that cannot be
 * read must yield zero categories and keep their content.
 */
#include <gtest/gtest.h>

#include "FactoryData.h"
#include "PresetCategoryFile.h"

namespace
{
    juce::String defaultText()
    {
        return juce::String::fromUTF8 (FactoryData::PresetCategories_xml, FactoryData::PresetCategories_xmlSize);
    }

    juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    // The size excludes the terminating null, so the block compares equal to the raw bytes of a
    // file holding the same text.
    juce::MemoryBlock bytesOf (const juce::String& text)
    {
        return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
    }

    juce::StringArray namesIn (const PresetCategoryFile& categories)
    {
        juce::StringArray names;
        for (int index = 0; index < categories.size(); ++index)
            names.add (categories.getName (index));
        return names;
    }

    class PresetCategoryFileTest : public ::testing::Test
    {
    protected:
        // TemporaryFile only supplies an unused path here; SetUp makes a folder of it. It must be
        // declared before file, whose initialiser uses it.
        juce::TemporaryFile folder;
        juce::File file = folder.getFile().getChildFile ("PresetCategories.xml");

        void SetUp() override    { ASSERT_TRUE (folder.getFile().createDirectory()); }
        void TearDown() override { folder.getFile().deleteRecursively(); }

        // The null line ending switches off conversion, so CRLF and LF reach the disk as given,
        // and the two false flags keep it UTF-8 without a byte order mark. The byte comparisons
        // depend on both.
        void writeFile (const juce::String& text) { ASSERT_TRUE (file.replaceWithText (text, false, false, nullptr)); }
    };
}

TEST_F (PresetCategoryFileTest, ReadsTheShippedFilesNames)
{
    writeFile (defaultText());
    PresetCategoryFile categories (file);

    const juce::StringArray expected { "Keys", "Organs", "Strings", "Bells", "Soft Lead", "Bright Lead", "Res Lead",
                                       "Sync", "Soft Bass", "Bright Bass", "Res Bass", "Sub Bass", "Brass",
                                       "Instruments", "Evolution", "Motion", "Percussion", "FX" };
    auto names = namesIn (categories);
    ASSERT_EQ (names.size(), 32);
    // Eighteen names are listed, so indexes 18 to 31 must all read "User".
    for (int index = 0; index < names.size(); ++index)
        EXPECT_EQ (names[index], index < expected.size() ? expected[index] : juce::String ("User")) << index;

    EXPECT_EQ (categories.getName (-1), "");
    EXPECT_EQ (categories.getName (32), "");
}

TEST_F (PresetCategoryFileTest, RenameChangesOnlyThatNameInTheFileByteForByte)
{
    // Indexes count from 0 but the element names count from 1, so index 5 is the element <6. The
    // number also makes oldLine unique, which matters for the many entries named "User".
    struct Case { int index; juce::String name; juce::String oldLine, newLine; };

    const Case cases[] = {
        { 5, "Wide Lead", "<6 Name=\"Bright Lead\"/>", "<6 Name=\"Wide Lead\"/>" },
        { 0, "", "<1 Name=\"Keys\"/>", "<1 Name=\"\"/>" },
        { 31, juce::String::fromUTF8 ("A & \"B\" <C> \xc3\xa9"), "<32 Name=\"User\"/>",
          "<32 Name=\"A &amp; &quot;B&quot; &lt;C&gt; &#233;\"/>" },
        { 13, juce::String::repeatedString ("x", 200), "<14 Name=\"Instruments\"/>",
          "<14 Name=\"" + juce::String::repeatedString ("x", 200) + "\"/>" },
    };

    for (const auto& c : cases)
    {
        // Each case starts from the default text again, so one rename cannot affect the next
        // comparison.
        writeFile (defaultText());
        // The expected list is taken from the file before the rename, with only the one entry
        // replaced.
        const auto expected = [&] { auto names = namesIn (PresetCategoryFile (file)); names.set (c.index, c.name); return names; }();
        PresetCategoryFile categories (file);
        ASSERT_TRUE (categories.rename (c.index, c.name)) << c.index;
        EXPECT_EQ (categories.getName (c.index), c.name);

        EXPECT_EQ (bytesOf (file), bytesOf (defaultText().replace (c.oldLine, c.newLine))) << c.index;
        EXPECT_EQ (namesIn (PresetCategoryFile (file)), expected) << c.index;
    }
}

TEST_F (PresetCategoryFileTest, RenameOutOfRangeChangesNothing)
{
    writeFile (defaultText());
    PresetCategoryFile categories (file);

    // With 32 categories the valid indexes are 0 to 31, so these two lie just outside either end.
    EXPECT_FALSE (categories.rename (-1, "x"));
    EXPECT_FALSE (categories.rename (32, "x"));
    EXPECT_EQ (bytesOf (file), bytesOf (defaultText()));
}

// Nothing stands in for a file that was not read, so nothing can be written over it.
TEST_F (PresetCategoryFileTest, AMissingOrHostileFileHoldsNoCategoryAndIsNeverWritten)
{
    // Besides broken text, the list has 100000 nested elements, an entity that expands to 8 times
    // 10 characters, and 200000 entries in one file. All of them must be refused as a whole, not
    // read in part.
    const juce::String cases[] = {
        "",
        "not xml at all",
        "broken <",
        "<CATEGORY><1 Name=\"Keys\"/>",
        juce::String::repeatedString ("<a>", 100000) + juce::String::repeatedString ("</a>", 100000),
        "<!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]><CATEGORY><1 Name=\"&b;\"/></CATEGORY>",
        "<CATEGORY>" + juce::String::repeatedString ("<1 Name=\"x\"/>", 200000) + "</CATEGORY>",
    };

    {
        PresetCategoryFile missing (file);
        EXPECT_EQ (missing.size(), 0);
        // A refused rename must not create the file either.
        EXPECT_FALSE (missing.rename (0, "Pianos"));
        EXPECT_FALSE (file.exists());
    }

    for (const auto& text : cases)
    {
        writeFile (text);
        PresetCategoryFile categories (file);
        EXPECT_EQ (categories.size(), 0) << text.substring (0, 60);
        EXPECT_EQ (categories.getShownName (0), "") << text.substring (0, 60);
        EXPECT_FALSE (categories.rename (0, "Pianos")) << text.substring (0, 60);
        EXPECT_EQ (file.loadFileAsString(), text) << text.substring (0, 60);
    }
}

TEST_F (PresetCategoryFileTest, AShortFileHoldsOnlyItsOwnCategories)
{
    writeFile ("<CATEGORY>\r\n  <1 Name=\"Mine\"/>\r\n  <2 name=\"lower\"/>\r\n</CATEGORY>\r\n");
    PresetCategoryFile categories (file);

    ASSERT_EQ (categories.size(), 2);
    EXPECT_EQ (categories.getName (0), "Mine");
    EXPECT_EQ (categories.getName (1), "") << "only \"Name\" names a category";
    EXPECT_EQ (categories.getShownName (1), "lower") << "the editor shows the lower-case name";
    EXPECT_EQ (categories.getShownName (2), "");
    EXPECT_FALSE (categories.rename (2, "Pads"));

    // The second entry has no "Name" yet, so the rename adds one and keeps the lower-case
    // attribute. The saved text also gains an XML declaration and a blank line, with CRLF
    // throughout.
    ASSERT_TRUE (categories.rename (1, "Pads"));
    EXPECT_EQ (file.loadFileAsString(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<CATEGORY>\r\n  <1 Name=\"Mine\"/>\r\n"
                                        "  <2 name=\"lower\" Name=\"Pads\"/>\r\n</CATEGORY>\r\n");
    // With both attributes present, "Name" wins over "name".
    EXPECT_EQ (PresetCategoryFile (file).getShownName (1), "Pads");
}

TEST_F (PresetCategoryFileTest, AFailedWriteIsReportedAndChangesNothing)
{
    writeFile (defaultText());
    PresetCategoryFile categories (file);

    // The folder becomes a plain file: nothing can be written there any more.
    ASSERT_TRUE (folder.getFile().deleteRecursively());
    ASSERT_TRUE (folder.getFile().replaceWithText ("x"));

    EXPECT_FALSE (categories.rename (4, "Leads"));
    // The name in memory must change only once the file has been written, or object and disk would
    // disagree.
    EXPECT_EQ (categories.getName (4), "Soft Lead");
    ASSERT_TRUE (folder.getFile().deleteFile());
}
