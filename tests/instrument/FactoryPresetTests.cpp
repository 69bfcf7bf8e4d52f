/*
 * Checks the factory presets at three points: the text table as the parser reads it, the dumps
 * packed in the embedded zip, and the command-line tool that turns a table into files. The shipped
 * table is parsed with the embedded category names and then compared word for word with the
 * unpacked dumps, so any difference between the two fails here. The parser's rules are probed with
 * a small generated table in which one piece of text is swapped for another. The tool runs as a
 * separate process and is judged by its exit code, its output and the files it leaves.
 */
#include <gtest/gtest.h>

#include "FactoryData.h"
#include "FactoryPresetTable.h"

namespace
{
    juce::StringArray categoryNames()
    {
        return FactoryPresetTable::readCategoryNames (juce::String::fromUTF8 (FactoryData::PresetCategories_xml,
                                                                              FactoryData::PresetCategories_xmlSize));
    }

    juce::String shippedTableText()
    {
        // An unreadable file loads as an empty string, which then shows up as an invalid table
        // because its slots are missing.
        return juce::File (TEMBREL_FACTORY_PRESET_TABLE).loadFileAsString();
    }

    /** A minimal valid table: every slot named and categorised, nothing else. */
    juce::String minimalTable()
    {
        juce::String text;

        for (int slot = 0; slot < FactoryPresetTable::numSlots; ++slot)
            text << "[" << FactoryPresetTable::slotName (slot) << "] Preset " << slot << "\nCategory = Keys\n";

        return text;
    }

    int wordOf (const FactoryPresetTable& table, int slot, const char* parameter)
    {
        // A parameter's place in a preset is found in two steps: its name gives an ID in the
        // parameter table, and that ID gives the index of the word in the dump. The name is not
        // checked here, so it must be one the table knows.
        ParameterValueText values;
        auto k = values.getTable().getParameterIDFromName (parameter);
        return table.getPreset (slot).getWord ((size_t) values.getTable().getStructureID (k));
    }

    struct Entry
    {
        juce::String name;
        juce::MemoryBlock data;
    };

    std::vector<Entry> unzipFactoryArchive()
    {
        // The false keeps the stream from copying the embedded bytes. The zip reads through this
        // stream, so the stream is declared first and outlives it.
        juce::MemoryInputStream stream (FactoryData::Factory_Presets_zip, (size_t) FactoryData::Factory_Presets_zipSize, false);
        juce::ZipFile zip (stream);
        std::vector<Entry> entries;

        for (int i = 0; i < zip.getNumEntries(); ++i)
        {
            // Entries keep the order they have in the archive; the comparison with the table pairs
            // entry i with slot i and relies on that.
            Entry e { zip.getEntry (i)->filename, {} };
            std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (i));
            in->readIntoMemoryBlock (e.data);
            entries.push_back (std::move (e));
        }

        return entries;
    }

    /** The words of a dump, decoded strictly: every group must have the packed form. */
    std::array<juce::uint16, SysexReader::numWords> decodeStrictly (const juce::MemoryBlock& dump)
    {
        std::array<juce::uint16, SysexReader::numWords> words {};
        auto* b = static_cast<const juce::uint8*> (dump.getData());

        for (size_t i = 0; i < words.size(); ++i)
        {
            // Groups of three bytes follow a 23-byte header and carry 4, 6 and 6 bits of a 16-bit
            // word. The first byte is marked with 0x40 and all three stay below 0x80, as SysEx
            // data must. For example, 8191 (0x1FFF) is packed as 41 3F 3F. The caller must have
            // checked the dump's length, since nothing here stops a read past its end.
            auto* g = b + 23 + 3 * i;
            EXPECT_TRUE ((g[0] & 0xf0) == 0x40 && g[1] < 0x40 && g[2] < 0x40) << "group " << i;
            words[i] = (juce::uint16) (((g[0] & 0x0f) << 12) | (g[1] << 6) | g[2]);
        }

        return words;
    }
}

TEST (PresetCategories, IsTheDefaultCategoryFileByteForByte)
{
    const char* names[] = { "Keys", "Organs", "Strings", "Bells", "Soft Lead", "Bright Lead", "Res Lead", "Sync", "Soft Bass",
                            "Bright Bass", "Res Bass", "Sub Bass", "Brass", "Instruments", "Evolution", "Motion", "Percussion", "FX" };
    // The line ends are CR LF and there is an empty line after the declaration; both count towards
    // the 791 bytes.
    juce::String expected ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<CATEGORY>\r\n");

    // The tags count from 1 while the names are indexed from 0, so "Keys" is tag 1 and index 0.
    // Indexes 18 to 31 are all called "User".
    for (int i = 0; i < 32; ++i)
        expected << "  <" << (i + 1) << " Name=\"" << (i < 18 ? names[i] : "User") << "\"/>\r\n";

    expected << "</CATEGORY>\r\n";

    ASSERT_EQ (FactoryData::PresetCategories_xmlSize, 791);
    EXPECT_EQ (juce::String::fromUTF8 (FactoryData::PresetCategories_xml, FactoryData::PresetCategories_xmlSize), expected);
    // The repeated "User" entries must survive reading; dropping duplicates would leave 19 names.
    EXPECT_EQ (categoryNames().size(), 32);
}

TEST (FactoryArchive, HoldsTheSixteenDumpsOfTheTable)
{
    FactoryPresetTable table (shippedTableText(), categoryNames(), "FactoryPresets.txt");
    ASSERT_TRUE (table.isValid()) << table.getErrors().joinIntoString ("\n");

    auto entries = unzipFactoryArchive();
    // Stops the test before the loop indexes the entries by slot.
    ASSERT_EQ (entries.size(), 16u);

    for (int slot = 0; slot < FactoryPresetTable::numSlots; ++slot)
    {
        SCOPED_TRACE (slot);
        const auto& entry = entries[(size_t) slot];
        EXPECT_EQ (entry.name, "Factory Presets/" + FactoryPresetTable::slotName (slot) + ".syx");
        // The length has to hold before the raw reads below: 23 header bytes, 396 bytes of groups
        // (132 words) and the closing F7 at offset 419.
        ASSERT_EQ (entry.data.getSize(), 420u);

        auto* b = static_cast<const juce::uint8*> (entry.data.getData());
        // The header is the same for all slots. The slot number is not in it but in word 0 of the
        // packed data.
        const juce::uint8 header[] = { 0xf0, 0x04, 0x06, 0x04, 0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x60, 0, 0, 0, 0, 0, 0, 0, 0x01 };
        EXPECT_EQ (juce::MemoryBlock (b, 23), juce::MemoryBlock (header, 23));
        EXPECT_EQ (b[419], 0xf7);

        auto words = decodeStrictly (entry.data);
        // The sum wraps at 16 bits, and a valid dump adds up to 0 modulo 65536. Changing a single
        // word therefore breaks it unless another word is adjusted to match.
        juce::uint16 sum = 0;

        for (auto w : words)
            sum = (juce::uint16) (sum + w);

        EXPECT_EQ (sum, 0) << "checksum";
        EXPECT_EQ (words[0], slot);
        EXPECT_EQ (words[130], 3);
        EXPECT_TRUE (words == table.getPreset (slot).getWords());
    }
}

TEST (FactoryArchive, PresetsAreDistinctSounds)
{
    FactoryPresetTable table (shippedTableText(), categoryNames(), "FactoryPresets.txt");
    ASSERT_TRUE (table.isValid());
    // Sets drop repeats, so 16 members at the end mean that no two slots share a name or a sound.
    std::set<juce::String> names;
    std::set<std::vector<juce::uint16>> sounds;

    for (int slot = 0; slot < FactoryPresetTable::numSlots; ++slot)
    {
        const auto& words = table.getPreset (slot).getWords();
        names.insert (table.getPreset (slot).getPresetName());
        // Compares words 18 to 114 only. Word 0 holds the slot number and would make any two
        // presets differ, and word 17 holds the category, so two slots with the same sound would
        // go unnoticed if they were included.
        sounds.insert (std::vector<juce::uint16> (words.begin() + 18, words.begin() + 115));
    }

    EXPECT_EQ (names.size(), 16u);
    EXPECT_EQ (sounds.size(), 16u);
}

TEST (FactoryPresetTable, UnlistedParametersTakeTheDefaultsAsTheTableReadsThem)
{
    FactoryPresetTable table (minimalTable(), categoryNames(), "t");
    ASSERT_TRUE (table.isValid()) << table.getErrors().joinIntoString ("\n");

    EXPECT_EQ (wordOf (table, 5, "VCO1Level"), 0);              // "0,5" reads 0
    // A value from 0 to 1 is scaled to 14 bits and cut off, not rounded: 0.5 * 16383 = 8191.5 is
    // stored as 8191.
    EXPECT_EQ (wordOf (table, 5, "VCO2Frequency"), 8191);       // "0.5,5" reads 0.5
    EXPECT_EQ (wordOf (table, 5, "FilterCutoffFreq"), 16383);
    EXPECT_EQ (wordOf (table, 5, "FilterPoles"), 3);
    // Transposition is stored with an offset of 12, so this default means no transposition.
    EXPECT_EQ (wordOf (table, 5, "KeyboardTranspose"), 12);
    EXPECT_EQ (wordOf (table, 5, "VolumeEGRepeat"), 0);        // empty default
    EXPECT_EQ (table.getPreset (5).getPresetName(), "Preset 5");
    EXPECT_EQ (table.getPreset (5).getWord (0), 5);
    EXPECT_EQ (table.getPreset (5).getWord (17), 0);
}

TEST (FactoryPresetTable, ReadsValuesInReadableUnits)
{
    // The text holds an en dash as UTF-8 bytes, hence fromUTF8. The space after \x93 also ends the
    // hex escape; a digit directly behind it would be taken as part of the escape.
    auto preset = juce::String::fromUTF8 ("[1-2]  Glass Bell \nCategory = bells\nVolumeEGAttack = 0.25\nVCO1Octave = 4'\n"
                                          "KeyboardTranspose = +12\nPitchBendUPAmount = 24\nFilterEGGateSource = keys&gate\n"
                                          "LFORange = High (1Hz \xe2\x80\x93 1kHz)\n");
    FactoryPresetTable table (minimalTable().replace ("[1-2] Preset 1\nCategory = Keys\n", preset), categoryNames(), "t");
    ASSERT_TRUE (table.isValid()) << table.getErrors().joinIntoString ("\n");

    // The spaces around the name in the header line are trimmed.
    EXPECT_EQ (table.getPreset (1).getPresetName(), "Glass Bell");
    // The category is stored as its index in the list, and "bells" matches "Bells" regardless of
    // case: Keys 0, Organs 1, Strings 2, Bells 3.
    EXPECT_EQ (table.getPreset (1).getWord (17), 3);
    // 0.25 * 16383 = 4095.75, cut off to 4095.
    EXPECT_EQ (wordOf (table, 1, "VolumeEGAttack"), 4095);
    // A choice is stored as its position among 16', 8', 4' and 2', so 4' gives 2.
    EXPECT_EQ (wordOf (table, 1, "VCO1Octave"), 2);
    // +12 plus the offset of 12 gives 24.
    EXPECT_EQ (wordOf (table, 1, "KeyboardTranspose"), 24);
    EXPECT_EQ (wordOf (table, 1, "PitchBendUPAmount"), 24);
    EXPECT_EQ (wordOf (table, 1, "FilterEGGateSource"), 3);
    EXPECT_EQ (wordOf (table, 1, "LFORange"), 2);
}

TEST (FactoryPresetTable, RefusesFaultyTablesNamingTheLine)
{
    struct Case
    {
        const char* replaceWhat;
        const char* replaceWith;
        const char* expectedError;
    };

    const Case cases[] = {
        { "Category = Keys\n[1-2]", "Category = Keys\nVCO3Level = 0.5\n[1-2]", "t:3: unknown parameter 'VCO3Level'" },
        { "Category = Keys\n[1-2]", "Category = Keys\nVolumeEGAttack = 1.5\n[1-2]", "t:3: VolumeEGAttack: '1.5' is not a number from 0 to 1" },
        { "Category = Keys\n[1-2]", "Category = Keys\nVolumeEGAttack = 0,5\n[1-2]", "t:3: VolumeEGAttack: '0,5'" },
        { "Category = Keys\n[1-2]", "Category = Keys\nPitchBendUPAmount = 25\n[1-2]", "t:3: PitchBendUPAmount: '25' is not a whole number from 0 to 24" },
        { "Category = Keys\n[1-2]", "Category = Keys\nVCO1Octave = 32'\n[1-2]", "t:3: VCO1Octave: '32'' is none of 16', 8', 4', 2'" },
        { "Category = Keys\n[1-2]", "Category = Keys\nGlide = On\nGlide = Off\n[1-2]", "t:4: Glide is given twice" },
        { "[1-1] Preset 0\nCategory = Keys", "[1-1] Preset 0\nCategory = Ambient", "t:2: unknown category 'Ambient'" },
        { "[1-1] Preset 0\nCategory = Keys\n", "[1-1] Preset 0\n", "t:1: preset 1-1 has no Category" },
        { "[1-2] Preset 1", "[1-1] Preset 1", "t:3: slot 1-1 is given twice" },
        { "[1-2] Preset 1", "[5-1] Preset 1", "t:3: expected \"[g-p] name\"" },
        { "[1-2] Preset 1", "[1-2] Seventeen chars!!", "t:3: the name 'Seventeen chars!!' is longer than 16 characters" },
        { "[1-2] Preset 1", "[1-2]", "t:3: a preset needs a name" },
        { "[1-2] Preset 1", "[1-2] Glass/Bell", "t:3: the name 'Glass/Bell' may hold only 7-bit characters other than '/' and '.'" },
        { "[1-1] Preset 0\n", "Glide = On\n[1-1] Preset 0\n", "t:1: a value before the first" },
        { "Category = Keys\n[1-2]", "Category = Keys\nthis is no line\n[1-2]", "t:3: expected \"[g-p] name\" or \"Parameter = value\"" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.replaceWith);
        auto text = minimalTable();
        // Without a match the replacement would leave the table valid, and the failure would seem
        // to be the parser's.
        ASSERT_TRUE (text.contains (c.replaceWhat));
        FactoryPresetTable table (text.replaceFirstOccurrenceOf (c.replaceWhat, c.replaceWith), categoryNames(), "t");
        EXPECT_FALSE (table.isValid());
        // Looks for the expected text among all errors, because one fault can cause more: giving
        // slot 1-1 twice also leaves 1-2 empty.
        EXPECT_TRUE (table.getErrors().joinIntoString ("\n").contains (c.expectedError)) << table.getErrors().joinIntoString ("\n");
    }
}

TEST (FactoryPresetTable, RefusesMissingSlotsAndMissingCategoryNames)
{
    FactoryPresetTable missingSlot (minimalTable().replace ("[4-4] Preset 15\nCategory = Keys\n", ""), categoryNames(), "t");
    // The whole list is compared, so exactly one error may appear. A missing slot has no line to
    // point at, so the message carries just the table's name.
    EXPECT_EQ (missingSlot.getErrors(), juce::StringArray ("t: slot 4-4 has no preset"));

    FactoryPresetTable noCategories (minimalTable(), {}, "t");
    EXPECT_FALSE (noCategories.isValid());
}

TEST (FactoryPresetTool, WritesTheFilesOrFailsTheBuildWithTheReason)
{
    auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("factory-tool-test");
    auto categories = folder.getChildFile ("categories.xml");
    // The spaces in this name and in "out folder" check that paths reach the tool in one piece.
    auto good = folder.getChildFile ("good table.txt"), bad = folder.getChildFile ("bad.txt");
    ASSERT_TRUE (folder.createDirectory());
    categories.replaceWithData (FactoryData::PresetCategories_xml, (size_t) FactoryData::PresetCategories_xmlSize);
    good.replaceWithText (minimalTable());
    bad.replaceWithText (minimalTable().replace ("Category = Keys\n[1-2]", "Category = Keys\nGlide = Maybe\n[1-2]"));

    auto run = [&] (const juce::File& table, const juce::File& out, juce::String& output)
    {
        juce::ChildProcess tool;
        // Arguments go in as an array, so they are not split at spaces. Their order is table,
        // categories, output folder.
        EXPECT_TRUE (tool.start (juce::StringArray { TEMBREL_FACTORY_PRESET_TOOL, table.getFullPathName(),
                                                     categories.getFullPathName(), out.getFullPathName() }));
        // The output is read to its end before waiting, so the tool cannot get stuck on a full
        // pipe. The exit code is asked for once the process has ended.
        output = tool.readAllProcessOutput();
        EXPECT_TRUE (tool.waitForProcessToFinish (10000));
        return tool.getExitCode();
    };

    juce::String output;
    auto goodOut = folder.getChildFile ("out folder");
    EXPECT_EQ (run (good, goodOut, output), 0u) << output;
    EXPECT_EQ (goodOut.getChildFile ("Factory Presets").findChildFiles (juce::File::findFiles, false).size(), 16);
    EXPECT_EQ (goodOut.getChildFile ("Factory Presets/3-2.syx").getSize(), 420);
    EXPECT_TRUE (goodOut.getChildFile ("Factory_Presets.zip").existsAsFile());

    auto badOut = folder.getChildFile ("bad-out");
    EXPECT_EQ (run (bad, badOut, output), 1u);
    EXPECT_TRUE (output.contains ("bad.txt:3: Glide: 'Maybe' is none of Off, On")) << output;
    // A faulty table must be refused before anything is written; not even the output folder may
    // appear.
    EXPECT_FALSE (badOut.exists());
    folder.deleteRecursively();
}
