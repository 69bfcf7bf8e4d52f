/*
 * Checks how a row name and a value become a SysEx message for the instrument. An accepted pair
 * produces two messages in order, the setting and then a request for the globals, while a refused
 * pair makes send() return false and leaves the ports silent. Both tests read the outgoing traffic
 * through sent().
 */
#include <gtest/gtest.h>

#include "GlobalSettingSender.h"
#include "PreferencesTable.h"
#include "SetupTestSupport.h"

using GlobalSettingSenderTest = SetupFixture;

TEST_F (GlobalSettingSenderTest, SendsTheRowsSettingThenAsksForTheGlobals)
{
    GlobalSettingSender sender (*processor);

    // The fifth byte is the row's SysEx id and the seventh the value: MIDI_CH_IN with 15 gives 03
    // and 0F.
    const std::tuple<const char*, int, const char*> cases[] = {
        { "MidiPathIn", 2, "F0 04 06 23 10 00 02 00 F7" },
        { "MIDI_CH_IN", 15, "F0 04 06 23 03 00 0F 00 F7" },
        { "LocalControl", 1, "F0 04 06 23 1A 00 01 00 F7" },
        { "PressureScale", 127, "F0 04 06 23 18 00 7F 00 F7" },   // beyond its row's Max of 100
        { "midi_out_filt", 0, "F0 04 06 23 00 00 00 00 F7" },
    };

    for (const auto& [row, value, message] : cases)
    {
        ports->clearSent();
        EXPECT_TRUE (sender.send (row, value)) << row;
        EXPECT_EQ (sent(), (std::vector<juce::String> { message, globalRequest })) << row;
    }
}

TEST_F (GlobalSettingSenderTest, NothingIsSentOutsideARowsRangeOrForAnUnknownOrSoftwareRow)
{
    // ValueTree handles share their data, so the copy keeps the changed Field out of the original
    // table.
    auto table = PreferencesTable::get().createCopy();
    table.getChildWithName ("knob_mode").setProperty ("Field", "Software", nullptr);
    GlobalSettingSender sender (*processor, table);

    const std::pair<const char*, int> refused[] = {
        { "PressureScale", 128 }, { "PressureScale", -1 }, { "MIDI_CH_IN", 16 }, { "MIDI_CH_IN", -1 },
        { "LocalControl", 2 }, { "knob_mode", 1 }, { "NoSuchRow", 0 }, { "", 0 }, { "two words", 0 },
    };

    for (const auto& [row, value] : refused)
        EXPECT_FALSE (sender.send (row, value)) << row << " " << value;

    EXPECT_TRUE (sent().empty());
}
