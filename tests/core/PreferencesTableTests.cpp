/*
 * Pins the compiled-in preference table and the rules of its CSV parser. The first test keeps a
 * hand-written copy of the table and walks the parsed tree beside it, row by row and property by
 * property. The second passes a small text straight to createValueTreeFromCsvBinary, so a change
 * in parsing shows up apart from a change in the data. The two tests share no state.
 */
#include <gtest/gtest.h>

#include "BinaryData.h"
#include "PreferencesTable.h"

namespace
{
    // The text members are plain pointers, so a row must not outlive the strings it was built
    // from. Literals and the namespace constant kbOctave both last long enough.
    struct Row { const char* name; int structureID, sysexID; const char* description; const char* control; juce::StringArray items; const char* tooltip; };

    // Both ends are included: numbers (1, 16) gives the sixteen strings "1" to "16". If from is
    // above to, the list is empty.
    juce::StringArray numbers (int from, int to)
    {
        juce::StringArray s;
        for (int i = from; i <= to; ++i)
            s.add (juce::String (i));
        return s;
    }

    const juce::StringArray paths { "Off", "DIN Only", "USB Only", "DIN & USB" };
    const juce::StringArray onOff { "Off", "On" };
    // The bytes c2 a0 are the UTF-8 form of a no-break space, so an ordinary space at the end of
    // this label would not compare equal.
    const juce::String kbOctave = juce::String::fromUTF8 ("Load Preset KB Octave\xc2\xa0");
}

TEST (PreferencesTable, TheCompiledInTableRowByRow)
{
    // An edit that changes the length of the CSV fails here first, a sign that the rows below need
    // the same edit.
    EXPECT_EQ (BinaryData::PREFERENCES_csvSize, 2252);

    // The order counts: a row's position is also its expected ID, while the structure and sysex
    // numbers follow no order.
    const Row rows[] = {
        { "MIDI_CH_IN", 5, 3, "MIDI IN Channel", "ComboBox", numbers (1, 16), "MIDI IN Channel" },
        { "midi_channel_out", 6, 4, "MIDI OUT Channel", "ComboBox", numbers (1, 16), "MIDI OUT Channel" },
        { "MidiPathIn", 19, 16, "Midi Input", "ComboBox", paths, "Midi Input" },
        { "MidiPathOut", 20, 17, "Midi Output", "ComboBox", paths, "Midi Output" },
        { "MidiPathDINMerge", 22, 19, "Merge DIN Input", "ComboBox", paths, "Merge DIN Input" },
        { "MidiPathUSBMerge", 21, 18, "Merge USB Input:", "ComboBox", paths, "Merge USB Input:" },
        { "midi_out_filt", 1, 0, "MIDI Output Filter", "ComboBox", { "Off", "CC7 / Vol", "Panel Knobs", "Keys Only" }, "MIDI Output Filter" },
        { "knob_mode", 3, 2, "Knob Mode", "ComboBox", { "Snap", "Pass-Through", "Relative" }, "Knob Mode" },
        { "keyboard_priority", 7, 5, "Keyboard Priority", "ComboBox", { "Low Note", "High Note", "Last Note" }, "Keyboard Priority" },
        { "LocalControl", 166, 26, "Local Control", "ImageButton", onOff, "Local Control" },
        { "load_preset_volume", 9, 6, "Load Preset Volume", "ImageButton", onOff, "Load Preset Volume" },
        { "load_preset_kb_octave", 15, 12, kbOctave.toRawUTF8(), "ImageButton", onOff, kbOctave.toRawUTF8() },
        { "flagLoadPresetModWheel", 26, 20, "Load Preset Mod Wheel ", "ImageButton", onOff, "Load Preset Mod Wheel " },
        { "Midi14bitMode", 18, 15, "14 Bit CC Output", "ImageButton", onOff, "14 Bit CC Output" },
        { "boot_panel_active", 16, 13, "Start with Active Panel", "ImageButton", onOff, "Start with Active Panel" },
        { "PressureScale", 163, 24, "Pressure Scale", "NumSlider", {}, "Set Pressure Scale" },
    };

    const auto& table = PreferencesTable::get();
    ASSERT_EQ (table.getType().toString(), "DATA");
    // This has to stop the test, because the loop runs to the tree's child count and a longer tree
    // would index past the end of rows.
    ASSERT_EQ (table.getNumChildren(), (int) std::size (rows));

    for (int i = 0; i < table.getNumChildren(); ++i)
    {
        auto row = table.getChild (i);
        const auto& expected = rows[i];
        EXPECT_EQ (row.getType().toString(), expected.name);
        EXPECT_EQ (row["ID"].toString(), juce::String (i));
        EXPECT_EQ (row["Name"].toString(), expected.name);
        EXPECT_EQ ((int) row["StructureID"], expected.structureID) << expected.name;
        EXPECT_EQ ((int) row["SysexID"], expected.sysexID) << expected.name;
        // Decoding as UTF-8 matters for the no-break space in kbOctave; the other texts are plain
        // ASCII.
        EXPECT_EQ (row["Description"].toString(), juce::String::fromUTF8 (expected.description)) << expected.name;
        EXPECT_EQ (row["JuceControl"].toString(), expected.control) << expected.name;
        EXPECT_EQ (PreferencesTable::itemsOf (row), expected.items) << expected.name;
        EXPECT_EQ (row["Field"].toString(), "Hardware");
        EXPECT_EQ (row["Tooltip"].toString(), juce::String::fromUTF8 (expected.tooltip)) << expected.name;
    }
}

TEST (PreferencesTable, ParserRules)
{
    // Doubled quotes collapse everywhere, ";" splits even inside quotes, single quotes are
    // stripped too, missing fields are empty, and a line whose Name is no identifier is skipped.
    const char csv[] = "\"ID\";\"Name\";\"Label\";'Extra';\"bad name\"\n"
                       "0;\"first\";\"\"\"a b\"\" \"\"c\"\"\"\"\";'x';y\n"
                       "1;\"two words\";z\n"
                       "2;'second';\"p;q\"\n"
                       "\n"
                       "3;\"third\"";
    // The parser takes a byte count, and the subtraction leaves out the literal's terminating
    // null. The last line has no line break and must still give a row.
    auto tree = PreferencesTable::createValueTreeFromCsvBinary (csv, sizeof (csv) - 1);

    ASSERT_EQ (tree.getNumChildren(), 3);
    auto first = tree.getChild (0);
    // Without its outer quotes the field is ""a b"" ""c"""", and each doubled quote becomes one,
    // which leaves two quotes after the c.
    EXPECT_EQ (first["Label"].toString(), "\"a b\" \"c\"\"");
    EXPECT_EQ (first["Extra"].toString(), "x");
    EXPECT_FALSE (first.hasProperty ("bad name"));
    // Child 1 is the line with ID 2: the line named "two words" was dropped and leaves no gap.
    EXPECT_EQ (tree.getChild (1).getType().toString(), "second");
    EXPECT_EQ (tree.getChild (1)["Label"].toString(), "p");
    EXPECT_EQ (tree.getChild (1)["Extra"].toString(), "q");
    EXPECT_EQ (tree.getChild (2).getType().toString(), "third");
    EXPECT_EQ (tree.getChild (2)["Label"].toString(), "");

    EXPECT_EQ (PreferencesTable::createValueTreeFromCsvBinary ("", 0).getNumChildren(), 0);
}
