/*
 * Checks the parameter table that is built from the embedded CSV resource and the conversions that
 * rest on it. An expected copy of each row is compared with the tree and the getters, and further
 * tests cover number reading, default programs, clamping, display texts and parsing of malformed
 * rows. Real units, such as 0 to 24, and host values, 0 to 1, are two views of one stored value.
 * The fixture builds a new manager for each test, so values set in one do not reach the next.
 */
#include <gtest/gtest.h>

#include "BinaryData.h"
#include "QuorParametersManager.h"

namespace
{
    // The option lists exactly as the table stores them.
    const char* const listA = "|Off| |On|";
    // Each option stands between bars, and its position counted from 0 is the real value that
    // selects it: 0 is Global and 3 is Last Note.
    const char* const listB = "|Global| |Low Note| |High Note| |Last Note|";
    const char* const listC = "|Triangle LFO| |Square LFO| |Saw LFO| |Ramp LFO| |S&H LFO| |Filter Envelope|";
    const char* const listD = "|Linear Constant Rate| |Linear Constant Time| |Exponential|";
    const char* const listE = "|-2 Octaves| |-1 Octaves| |+0 Octaves| |+1 Octaves| |+2 Octaves|";
    const char* const listF = "|Osc1 only| |Osc2 only| |Both Osc1 &Osc2|";
    const char* const listG = "|16'| |8'| |4'| |2'|";
    const char* const listH = "|1-pole| |2-pole| |3-pole| |4-pole|";
    // The dash is spelled as its UTF-8 bytes, so this list has to be read with fromUTF8 before it
    // is compared.
    const char* const listI = "|Low (.01Hz \xe2\x80\x93 10Hz)| |Mid (.1Hz \xe2\x80\x93 100Hz)| |High (1Hz \xe2\x80\x93 1kHz)|";
    // 25 options for the real values 0 to 24, with +0 at index 12, the default of
    // KeyboardTranspose.
    const char* const listJ = "|-12| |-11| |-10| |-9| |-8| |-7| |-6| |-5| |-4| |-3| |-2| |-1| |+0| |+1| |+2| |+3| |+4| |+5| |+6| |+7| |+8| |+9| |+10| |+11| |+12|";
    const char* const listK = "|On| |Keys| |GateCV| |Keys&Gate|";
    const char* const listL = "|Slow| |Fast|";

    // One row as the getters should report it. A field that does not apply to a row holds 0, so a
    // row with an NRPN has no controllers and a one-controller row has 0 as its ccLSB.
    struct ExpectedRow
    {
        int id;
        const char* name;
        // structureID is the index of the parameter's word in the preset. All three are whole
        // numbers in the resource, while the manager returns min and max as floats.
        int structureID, min, max;
        double defaultRead;
        // The number of decimals in the display text: 3 for float rows, 0 for the int and option
        // rows.
        int decimal;
        // Either "float", "int" or a full option list. The list doubles as the type, so there is
        // no separate type name for a choice.
        const char* type;
        int nrpn, ccMSB, ccLSB, stepSize, offset;
    };

    // A row's position equals its ID, which the test below relies on when it uses the ID as a
    // child index. Structure IDs follow neither rule: they have gaps, such as 44 to 46, and rows
    // 20 and 21 hold 39 and 38.
    const ExpectedRow expectedTable[] = {
        { 0, "VolumeEGAttack", 18, 0, 1, 0, 3, "float", 0, 28, 60, 0, 0 },
        { 1, "VolumeEGDecay", 19, 0, 1, 0, 3, "float", 0, 29, 61, 0, 0 },
        { 2, "VolumeEGSustain", 20, 0, 1, 1, 3, "float", 0, 30, 62, 0, 0 },
        { 3, "VolumeEGRelease", 21, 0, 1, 0, 3, "float", 0, 31, 63, 0, 0 },
        { 4, "FilterEGAttack", 22, 0, 1, 0, 3, "float", 0, 23, 55, 0, 0 },
        { 5, "FilterEGDecay", 23, 0, 1, 0, 3, "float", 0, 24, 56, 0, 0 },
        { 6, "FilterEGSustain", 24, 0, 1, 1, 3, "float", 0, 25, 57, 0, 0 },
        { 7, "FilterEGRelease", 25, 0, 1, 0, 3, "float", 0, 26, 58, 0, 0 },
        { 8, "VCO1Level", 26, 0, 1, 0, 3, "float", 0, 15, 47, 0, 0 },
        { 9, "VCO2Level", 27, 0, 1, 0, 3, "float", 0, 16, 48, 0, 0 },
        { 10, "NoiseLevel", 28, 0, 1, 0, 3, "float", 0, 8, 40, 0, 0 },
        { 11, "VCO1SubLevel", 29, 0, 1, 0, 3, "float", 0, 17, 49, 0, 0 },
        { 12, "VCO1Wave", 30, 0, 1, 0, 3, "float", 0, 9, 41, 0, 0 },
        { 13, "VCO2Wave", 31, 0, 1, 0, 3, "float", 0, 14, 46, 0, 0 },
        { 14, "VCO2Frequency", 32, 0, 1, 0.5, 3, "float", 0, 12, 44, 0, 0 },
        { 15, "VCO2BeatFrequency", 33, 0, 1, 0.5, 3, "float", 0, 13, 45, 0, 0 },
        { 16, "VCO2HardSync", 34, 0, 1, 0, 0, listA, 0, 77, 0, 64, 0 },
        { 17, "VCOGateReset", 35, 0, 1, 0, 0, listA, 0, 81, 0, 64, 0 },
        { 18, "FilterCutoffFreq", 36, 0, 1, 1, 3, "float", 0, 19, 51, 0, 0 },
        { 19, "FilterResonance", 37, 0, 1, 0, 3, "float", 0, 21, 53, 0, 0 },
        { 20, "FilterKBAmount", 39, 0, 1, 0, 3, "float", 0, 27, 59, 0, 0 },
        { 21, "FilterEGAmount", 38, 0, 1, 0.5, 3, "float", 0, 22, 54, 0, 0 },
        { 22, "MultidriveAmount", 40, 0, 1, 0, 3, "float", 0, 18, 50, 0, 0 },
        { 23, "FilterEGVelocityToAmplitude", 41, 0, 1, 0, 3, "float", 0, 110, 0, 0, 0 },
        { 24, "VolumeEGVelocityToAmplitude", 42, 0, 1, 0, 3, "float", 0, 92, 0, 0, 0 },
        { 25, "NotePriority", 43, 0, 3, 0, 0, listB, 0, 111, 0, 32, 0 },
        { 26, "Release", 44, 0, 1, 1, 0, listA, 0, 88, 0, 64, 0 },
        { 27, "ModulationSource", 46, 0, 5, 0, 0, listC, 0, 71, 0, 16, 0 },
        { 28, "LFORate", 47, 0, 1, 0, 3, "float", 0, 3, 35, 0, 0 },
        { 29, "LFOMIDISync", 49, 0, 1, 1, 0, listA, 0, 102, 0, 64, 0 },
        { 30, "LFOGateReset", 50, 0, 1, 0, 0, listA, 0, 93, 0, 64, 0 },
        { 31, "FilterModulationAmount", 54, 0, 1, 0, 3, "float", 0, 2, 34, 0, 0 },
        { 32, "PitchModulationAmount", 55, 0, 1, 0, 3, "float", 0, 4, 36, 0, 0 },
        { 33, "WaveModulationAmount", 56, 0, 1, 0, 3, "float", 0, 20, 52, 0, 0 },
        { 34, "PitchBendUPAmount", 57, 0, 24, 2, 0, "int", 0, 107, 0, 1, 0 },
        { 35, "PitchBendDOWNAmount", 58, 0, 24, 2, 0, "int", 0, 108, 0, 1, 0 },
        { 36, "Glide", 59, 0, 1, 1, 0, listA, 0, 65, 0, 64, 0 },
        { 37, "GlideLegato", 60, 0, 1, 0, 0, listA, 0, 94, 0, 64, 0 },
        { 38, "GlideRate", 61, 0, 1, 0, 3, "float", 0, 5, 37, 0, 0 },
        { 39, "GlideType", 62, 0, 2, 0, 0, listD, 0, 85, 0, 43, 0 },
        { 40, "LFOKBAmount", 64, 0, 1, 0, 3, "float", 0, 78, 0, 0, 0 },
        { 41, "VolumeEGReset", 65, 0, 1, 0, 0, listA, 0, 83, 0, 64, 0 },
        { 42, "FilterEGReset", 66, 0, 1, 0, 0, listA, 0, 82, 0, 64, 0 },
        { 43, "OutputLevel", 79, 0, 1, 1, 3, "float", 7, 0, 0, 0, 0 },
        { 44, "KeyboardOctave", 80, 0, 4, 2, 0, listE, 0, 89, 0, 16, 0 },
        { 45, "ExternalInputLevel", 81, 0, 1, 0, 3, "float", 0, 116, 0, 0, 0 },
        { 46, "VolumeEGDelay", 82, 0, 1, 0, 3, "float", 0, 104, 0, 0, 0 },
        { 47, "VolumeEGHold", 83, 0, 1, 0, 3, "float", 0, 106, 0, 0, 0 },
        { 48, "FilterEGDelay", 84, 0, 1, 0, 3, "float", 0, 103, 0, 0, 0 },
        { 49, "FilterEGHold", 85, 0, 1, 0, 3, "float", 0, 105, 0, 0, 0 },
        { 50, "PitchModOsc2Only", 86, 0, 1, 0, 0, listA, 0, 70, 0, 64, 0 },
        { 51, "ModulationWheel", 87, 0, 1, 0, 3, "float", 0, 1, 33, 0, 0 },
        { 52, "WaveModDestination", 89, 0, 2, 2, 0, listF, 0, 72, 0, 43, 0 },
        { 53, "VCO1Octave", 90, 0, 3, 1, 0, listG, 0, 74, 0, 16, 16 },
        { 54, "VCO2Octave", 91, 0, 3, 1, 0, listG, 0, 75, 0, 16, 16 },
        { 55, "FilterPoles", 92, 0, 3, 3, 0, listH, 0, 109, 0, 32, 0 },
        { 56, "LFORange", 95, 0, 2, 1, 0, listI, 0, 76, 0, 43, 0 },
        { 57, "Legato", 96, 0, 1, 0, 0, listA, 0, 68, 0, 64, 0 },
        { 58, "KeyboardTranspose", 97, 0, 24, 12, 0, listJ, 0, 119, 0, 1, 0 },
        { 59, "GatedGlide", 98, 0, 1, 1, 0, listA, 0, 73, 0, 64, 0 },
        { 60, "FilterEGRepeat", 101, 0, 1, 0, 0, listA, 0, 112, 0, 64, 0 },
        { 61, "FilterEGVelocityToTime", 102, 0, 1, 0, 3, "float", 0, 86, 0, 0, 0 },
        { 62, "FilterEGKBAmount", 103, 0, 1, 0, 3, "float", 0, 79, 0, 0, 0 },
        { 63, "FilterEGGateSource", 104, 0, 3, 3, 0, listK, 0, 90, 0, 32, 0 },
        { 64, "VolumeEGRepeat", 106, 0, 1, 0, 0, listA, 0, 113, 0, 64, 0 },
        { 65, "VolumeEGVelocityToTime", 107, 0, 1, 0, 3, "float", 0, 87, 0, 0, 0 },
        { 66, "VolumeEGKBAmount", 108, 0, 1, 0, 3, "float", 0, 80, 0, 0, 0 },
        { 67, "VolumeEGGateSource", 109, 0, 3, 3, 0, listK, 0, 91, 0, 32, 0 },
        { 68, "FilterEGTriggerMode", 110, 0, 1, 0, 0, listA, 0, 114, 0, 64, 0 },
        { 69, "VolumeEGTriggerMode", 111, 0, 1, 0, 0, listA, 0, 115, 0, 64, 0 },
        { 70, "FilterEGDecaySpeed", 113, 0, 1, 1, 0, listL, 0, 117, 0, 64, 0 },
        { 71, "VolumeEGDecaySpeed", 114, 0, 1, 1, 0, listL, 0, 118, 0, 64, 0 },    };

    struct ParametersManagerTest : testing::Test
    {
        QuorParametersManager manager { BinaryData::PARAMETERS_csv, (size_t) BinaryData::PARAMETERS_csvSize };

        // Gives -1 for an unknown name, so a misspelt name in a test reaches the manager as an ID
        // outside the table.
        int id (const char* name) const    { return manager.getParameterIDFromName (name); }
    };
}

TEST_F (ParametersManagerTest, ResourceIsTheFullTable)
{
    // The exact size is pinned, so any edit to the resource, even of a single character count, has
    // to be made here too.
    EXPECT_EQ (BinaryData::PARAMETERS_csvSize, 5818);
    // An assertion, because the loop below reads children by index and has no use for a table of
    // another length.
    ASSERT_EQ (manager.getNumParameters(), 72);
    const auto& tree = manager.getParameterTree();
    ASSERT_EQ (tree.getNumChildren(), 72);

    for (const auto& row : expectedTable)
    {
        SCOPED_TRACE (row.name);
        auto k = row.id;
        EXPECT_EQ (tree.getChild (k).getType().toString(), row.name);
        EXPECT_EQ (tree.getChild (k)["ID"].toString(), juce::String (k));
        // The column exists but is empty in the resource. The current value starts out separately,
        // as a host value of 0.
        EXPECT_EQ (tree.getChild (k)["Value"].toString(), "");
        EXPECT_EQ (manager.getParameterIDFromName (row.name), k);
        EXPECT_EQ (manager.getParameterName (k), row.name);
        EXPECT_EQ (manager.getStructureID (k), row.structureID);
        EXPECT_EQ (manager.getMin (k), (float) row.min);
        EXPECT_EQ (manager.getMax (k), (float) row.max);
        // The expected default is a double and is narrowed here, so that both sides went through
        // the same float rounding.
        EXPECT_EQ (manager.getDefaultValue (k), (float) row.defaultRead);
        EXPECT_EQ (manager.getType (k), juce::String::fromUTF8 (row.type));
        EXPECT_EQ (tree.getChild (k)["Decimal"].toString(), juce::String (row.decimal));
        EXPECT_EQ (manager.getNRPN (k), row.nrpn);
        EXPECT_EQ (manager.getMidiCCMSB (k), row.ccMSB);
        EXPECT_EQ (manager.getMidiCCLSB (k), row.ccLSB);
        EXPECT_EQ (manager.getMidiStepSize (k), row.stepSize);
        EXPECT_EQ (manager.getMidiOffset (k), row.offset);
    }
}

TEST_F (ParametersManagerTest, ResourceFormat)
{
    auto text = juce::String::fromUTF8 (BinaryData::PARAMETERS_csv, BinaryData::PARAMETERS_csvSize);
    // Lines end in a bare line feed. A carriage return would otherwise end up in the last field of
    // each row.
    EXPECT_FALSE (text.containsChar ('\r'));
    EXPECT_TRUE (text.endsWithChar ('\n'));
    EXPECT_TRUE (text.startsWith ("\"ID\";\"Name\";\"Description\";\"StructureID\";\"Min\";\"Max\";\"Default\";\"Unit\";"
                                  "\"Decimal\";\"Type\";\"Value\";\"NRPN\";\"MidiCCMSB\";\"MidiCCLSB\";\"MidiStepSize\";\"MidiOffset\"\n"));
    // The header and 72 rows. The final line feed is trimmed first, so it cannot add an empty line
    // to the count.
    EXPECT_EQ (juce::StringArray::fromLines (text.trimEnd()).size(), 73);
}

TEST (ParametersManagerNumbers, ReadingIgnoresLocaleAndStopsAtTheFirstForeignCharacter)
{
    // A comma ends the number, so "0,5" reads as 0 and "0.5,5" as 0.5. Leading blanks, a plus
    // sign, a missing leading zero and an exponent are accepted, while the words nan and inf count
    // as text and give 0.
    const std::pair<const char*, double> cases[] = {
        { "0,5", 0.0 }, { "0,0078", 0.0 }, { "0.5,5", 0.5 }, { "", 0.0 }, { "  12", 12.0 }, { "-3.25x", -3.25 },
        { "+7", 7.0 }, { "1e2", 100.0 }, { ".5", 0.5 }, { "abc", 0.0 }, { "-", 0.0 }, { "nan", 0.0 }, { "inf", 0.0 },
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (QuorParametersManager::readNumber (text), expected) << text;
}

TEST_F (ParametersManagerTest, DefaultsAsHostValuesAndTheProgramsTree)
{
    // Each minimum in the table is 0, so the host value is the real value over the maximum: 12 /
    // 24, 2 / 24, 3 / 3 and 1 / 3.
    EXPECT_FLOAT_EQ (manager.convertTo01 (id ("KeyboardTranspose"), manager.getDefaultValue (id ("KeyboardTranspose"))), 0.5f);
    EXPECT_FLOAT_EQ (manager.convertTo01 (id ("PitchBendUPAmount"), manager.getDefaultValue (id ("PitchBendUPAmount"))), 2.0f / 24.0f);
    EXPECT_FLOAT_EQ (manager.convertTo01 (id ("FilterPoles"), manager.getDefaultValue (id ("FilterPoles"))), 1.0f);
    EXPECT_FLOAT_EQ (manager.convertTo01 (id ("VCO1Octave"), manager.getDefaultValue (id ("VCO1Octave"))), 1.0f / 3.0f);

    auto programs = manager.getProgramsTree();
    EXPECT_EQ (programs.getType().toString(), "PROGRAMS");
    auto defaults = programs.getChildWithName ("Default");
    ASSERT_TRUE (defaults.isValid());
    EXPECT_EQ (defaults.getNumChildren(), 2);

    // The default program and both of its setups carry a full set of values each, so all three
    // nodes are checked alike.
    for (auto node : { defaults, defaults.getChildWithName ("SETUPA"), defaults.getChildWithName ("SETUPB") })
    {
        ASSERT_TRUE (node.isValid());
        EXPECT_EQ (node.getNumProperties(), 72);
        // The programs hold host values, so the transpose default appears as 0.5 and not as the 12
        // of the table.
        EXPECT_FLOAT_EQ ((float) node["KeyboardTranspose"], 0.5f);
        EXPECT_FLOAT_EQ ((float) node["VCO2Frequency"], 0.5f);
    }
}

TEST_F (ParametersManagerTest, EveryValueStartsAtZeroNotAtItsDefault)
{
    // A new manager does not apply the defaults by itself. Code that needs them has to set them.
    for (int k = 0; k < 72; ++k)
        EXPECT_EQ (manager.getHostValue (k), 0.0f) << k;

    // A default other than 0, which shows that the zeros above are not simply the defaults.
    EXPECT_EQ (manager.getDefaultValue (id ("FilterCutoffFreq")), 1.0f);
}

TEST_F (ParametersManagerTest, HostValuesAreClampedAndBoundsChecked)
{
    auto transpose = id ("KeyboardTranspose");
    // A value past the end is accepted after clamping: 1.5 becomes 1.0, which is 24 in real units.
    EXPECT_TRUE (manager.setHostValue (transpose, 1.5f));
    EXPECT_EQ (manager.getValue (transpose), 24.0f);
    EXPECT_TRUE (manager.setHostValue (transpose, -0.2f));
    EXPECT_EQ (manager.getValue (transpose), 0.0f);
    // The stored value is already 0 at this point, so true says that the ID is valid, not that the
    // value has changed.
    EXPECT_TRUE (manager.setHostValue (transpose, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ (manager.getValue (transpose), 0.0f);
    EXPECT_TRUE (manager.setHostValue (transpose, 0.5f));
    EXPECT_EQ (manager.getValue (transpose), 12.0f);

    // 72 is the first ID past the table. Setters refuse it and getters answer 0, so a failed
    // lookup, which yields -1, does no harm when passed on.
    EXPECT_FALSE (manager.setHostValue (72, 0.5f));
    EXPECT_FALSE (manager.setHostValue (-1, 0.5f));
    EXPECT_FALSE (manager.setValue (72, 3.0f));
    EXPECT_EQ (manager.getHostValue (72), 0.0f);
    EXPECT_EQ (manager.getHostValue (-1), 0.0f);
    EXPECT_EQ (manager.getValue (72), 0.0f);
    EXPECT_EQ (manager.getDefaultValue (72), 0.0f);

    // setValue stores real units without a clamp.
    EXPECT_TRUE (manager.setValue (transpose, 30.0f));
    // The host value can therefore leave 0 to 1: 30 / 24 is 1.25.
    EXPECT_FLOAT_EQ (manager.getHostValue (transpose), 1.25f);
}

TEST_F (ParametersManagerTest, HostTexts)
{
    struct Case { const char* name; float hostValue; const char* text; };
    // For an option row the real value is cut to an index: 0.9 of 5 is 4.5, so option 4, "S&H
    // LFO", is shown and not option 5. Numeric rows print their number of decimals and end in a
    // space.
    const Case cases[] = {
        { "GlideType", 0.5f, "Linear Constant Time" },
        { "VCO1Octave", 1.0f / 3.0f, "8'" },
        { "ModulationSource", 1.0f, "Filter Envelope" },
        { "KeyboardTranspose", 0.5f, "+0" },
        { "KeyboardTranspose", 0.0f, "-12" },
        { "VCO2HardSync", 0.4f, "Off" },
        { "VCO2HardSync", 1.0f, "On" },
        { "PitchBendUPAmount", 0.5f, "12 " },
        { "PitchBendUPAmount", 1.0f, "24 " },
        { "VolumeEGAttack", 0.25f, "0.250 " },
        { "OutputLevel", 1.0f, "1.000 " },
        { "LFORange", 0.0f, "Low (.01Hz \xe2\x80\x93 10Hz)" },
        { "WaveModDestination", 1.0f, "Both Osc1 &Osc2" },
        { "FilterEGGateSource", 1.0f, "Keys&Gate" },
        { "ModulationSource", 0.9f, "S&H LFO" },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (manager.setHostValue (id (c.name), c.hostValue));
        EXPECT_EQ (manager.getParameterText (id (c.name)), juce::String::fromUTF8 (c.text)) << c.name << " at " << c.hostValue;
    }
}

TEST_F (ParametersManagerTest, HostTextsDoNotFollowTheLocale)
{
    // The locale takes ownership of the facet, so the new here needs no matching delete.
    struct Comma : std::numpunct<char> { char do_decimal_point() const override { return ','; } };
    // The global locale is shared by the whole process. The old one is kept so that it can be put
    // back for the tests that follow.
    auto previous = std::locale::global (std::locale (std::locale::classic(), new Comma));
    ASSERT_EQ (juce::String (0.25f, 3), "0,250");   // the framework's own conversion would follow it

    manager.setHostValue (id ("VolumeEGAttack"), 0.25f);
    EXPECT_EQ (manager.getParameterText (id ("VolumeEGAttack")), "0.250 ");

    std::locale::global (previous);
}

TEST_F (ParametersManagerTest, TextsOutsideTheTable)
{
    // A stored value past the last option (only setValue can do this) has no text.
    manager.setValue (id ("GlideType"), 5.0f);
    // GlideType has three options, 0 to 2, so index 5 finds none.
    EXPECT_EQ (manager.getParameterText (id ("GlideType")), "");
    // An ID outside the table falls back to a value of 0 with two decimals.
    EXPECT_EQ (manager.getParameterText (72), "0.00 ");
}

TEST_F (ParametersManagerTest, NamesAreLookedUpExactly)
{
    EXPECT_EQ (id ("FilterPoles"), 55);
    // Case counts, and a name that is not found gives -1 rather than the nearest match.
    EXPECT_EQ (id ("filterpoles"), -1);
    EXPECT_EQ (id (""), -1);
}

TEST (ParametersManagerParsing, RowsWithoutAValidNameAreSkippedAndShortRowsGetEmptyFields)
{
    // One flaw per line: a column name with a space, a row name with a space, an empty line,
    // single quotes with missing fields, no quotes and no final line feed.
    const char table[] = "\"ID\";\"Name\";\"Min\";\"Max\";\"bad column\"\n"
                         "0;\"Good\";0;1;x\n"
                         "1;\"not valid\";0;1\n"
                         "\n"
                         "2;'Short'\n"
                         "3;Plain;0;24";
    // sizeof counts the terminating zero of the literal, which is not part of the table.
    auto tree = QuorParametersManager::createValueTreeFromCsvBinary (table, sizeof (table) - 1);

    // Good, Short and Plain remain. Children are numbered by position, so Short is child 1
    // although its ID field says 2.
    ASSERT_EQ (tree.getNumChildren(), 3);
    EXPECT_EQ (tree.getChild (0).getType().toString(), "Good");
    // Five columns but four properties: "bad column" cannot serve as a property name and is
    // dropped, along with its x.
    EXPECT_EQ (tree.getChild (0).getNumProperties(), 4);
    EXPECT_EQ (tree.getChild (1).getType().toString(), "Short");
    EXPECT_EQ (tree.getChild (1)["Max"].toString(), "");
    // A missing property would also read as an empty text above, so this check is what shows that
    // the field was really created.
    EXPECT_TRUE (tree.getChild (1).hasProperty ("Max"));
    EXPECT_EQ (tree.getChild (2)["Max"].toString(), "24");
}
