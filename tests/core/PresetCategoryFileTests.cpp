#include <gtest/gtest.h>

#include "FactoryData.h"
#include "Librarian/PresetCategoryFile.h"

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

    juce::MemoryBlock bytesOf (const juce::String& text)
    {
        return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
    }

    class PresetCategoryFileTest : public ::testing::Test
    {
    protected:
        juce::TemporaryFile folder;
        juce::File file = folder.getFile().getChildFile ("PresetCategories.xml");

        void SetUp() override    { ASSERT_TRUE (folder.getFile().createDirectory()); }
        void TearDown() override { folder.getFile().deleteRecursively(); }

        void writeFile (const juce::String& text) { ASSERT_TRUE (file.replaceWithText (text, false, false, nullptr)); }
    };
}

TEST_F (PresetCategoryFileTest, ReadsTheShippedFilesNames)
{
    writeFile (defaultText());
    PresetCategoryFile categories (file);

    EXPECT_FALSE (categories.isFromDefaults());
    const juce::StringArray expected { "Keys", "Organs", "Strings", "Bells", "Soft Lead", "Bright Lead", "Res Lead",
                                       "Sync", "Soft Bass", "Bright Bass", "Res Bass", "Sub Bass", "Brass",
                                       "Instruments", "Evolution", "Motion", "Percussion", "FX" };
    auto names = categories.getNames();
    ASSERT_EQ (names.size(), PresetCategoryFile::numCategories);
    for (int index = 0; index < names.size(); ++index)
        EXPECT_EQ (names[index], index < expected.size() ? expected[index] : juce::String ("User")) << index;

    EXPECT_EQ (categories.getName (-1), "");
    EXPECT_EQ (categories.getName (32), "");
}

TEST_F (PresetCategoryFileTest, RenameChangesOnlyThatNameInTheFileByteForByte)
{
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
        writeFile (defaultText());
        PresetCategoryFile categories (file);
        ASSERT_TRUE (categories.rename (c.index, c.name)) << c.index;
        EXPECT_EQ (categories.getName (c.index), c.name);

        EXPECT_EQ (bytesOf (file), bytesOf (defaultText().replace (c.oldLine, c.newLine))) << c.index;

        PresetCategoryFile reread (file);
        auto expected = PresetCategoryFile (juce::File()).getNames();
        expected.set (c.index, c.name);
        EXPECT_EQ (reread.getNames(), expected) << c.index;
    }
}

TEST_F (PresetCategoryFileTest, RenameOutOfRangeChangesNothing)
{
    writeFile (defaultText());
    PresetCategoryFile categories (file);

    EXPECT_FALSE (categories.rename (-1, "x"));
    EXPECT_FALSE (categories.rename (32, "x"));
    EXPECT_EQ (bytesOf (file), bytesOf (defaultText()));
}

TEST_F (PresetCategoryFileTest, AMissingOrHostileFileGivesTheDefaults)
{
    const juce::String cases[] = {
        "",
        "not xml at all",
        "<CATEGORY><1 Name=\"Keys\"/>",
        juce::String::repeatedString ("<a>", 100000) + juce::String::repeatedString ("</a>", 100000),
        "<!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]><CATEGORY><1 Name=\"&b;\"/></CATEGORY>",
        "<CATEGORY>" + juce::String::repeatedString ("<1 Name=\"x\"/>", 200000) + "</CATEGORY>",
    };
    const auto defaults = PresetCategoryFile (juce::File()).getNames();
    ASSERT_EQ (defaults[0], "Keys");

    EXPECT_TRUE (PresetCategoryFile (file).isFromDefaults()) << "missing";
    EXPECT_EQ (PresetCategoryFile (file).getNames(), defaults) << "missing";

    for (const auto& text : cases)
    {
        writeFile (text);
        PresetCategoryFile categories (file);
        EXPECT_TRUE (categories.isFromDefaults()) << text.substring (0, 60);
        EXPECT_EQ (categories.getNames(), defaults) << text.substring (0, 60);
    }
}

TEST_F (PresetCategoryFileTest, RenamingFromDefaultsWritesTheWholeFileAndKeepsAnUnreadableOne)
{
    {
        PresetCategoryFile categories (file);
        ASSERT_TRUE (categories.rename (0, "Pianos"));
        EXPECT_EQ (bytesOf (file), bytesOf (defaultText().replace ("\"Keys\"", "\"Pianos\"")));
    }

    writeFile ("broken <");
    PresetCategoryFile categories (file);
    ASSERT_TRUE (categories.rename (1, "Pipes"));
    EXPECT_EQ (bytesOf (file), bytesOf (defaultText().replace ("\"Organs\"", "\"Pipes\"")));
    EXPECT_EQ (file.getSiblingFile ("PresetCategories.xml.unreadable").loadFileAsString(), "broken <");
}

TEST_F (PresetCategoryFileTest, AShortFileIsCompletedFromTheDefaults)
{
    writeFile ("<CATEGORY>\r\n  <1 Name=\"Mine\"/>\r\n  <2 name=\"lower\"/>\r\n</CATEGORY>\r\n");
    PresetCategoryFile categories (file);

    EXPECT_FALSE (categories.isFromDefaults());
    EXPECT_EQ (categories.getName (0), "Mine");
    EXPECT_EQ (categories.getName (1), "") << "only \"Name\" names a category";
    EXPECT_EQ (categories.getName (2), "Strings");
    EXPECT_EQ (categories.getName (31), "User");

    ASSERT_TRUE (categories.rename (30, "Pads"));
    PresetCategoryFile reread (file);
    EXPECT_EQ (reread.getName (0), "Mine");
    EXPECT_EQ (reread.getName (30), "Pads");
}

TEST_F (PresetCategoryFileTest, AFailedWriteIsReportedAndChangesNothing)
{
    auto blocked = folder.getFile().getChildFile ("plain file");
    ASSERT_TRUE (blocked.replaceWithText ("x"));
    PresetCategoryFile categories (blocked.getChildFile ("PresetCategories.xml"));

    EXPECT_FALSE (categories.rename (4, "Leads"));
    EXPECT_EQ (categories.getName (4), "Soft Lead");
}
