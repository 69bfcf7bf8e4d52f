/*
 * Holds the instrument's global settings as an array of 16-bit dump words and changes them under
 * the rules of one table. The constructor fills in the table's defaults and a starting firmware
 * version. Later changes look up their row, check its limit and store into the word that
 * createDump then packs.
 */
#include "TembrelGlobals.h"

namespace
{
    struct Setting
    {
        int sysexId;
        size_t word;
        const char* name;
        int max;
        int defaultValue;
    };

    // The global settings the editor's Setup page shows: SysEx id, word of the dump, range, default.
    const Setting settings[] = {
        { 0, 1, "midi_out_filt", 3, 0 },          { 2, 3, "knob_mode", 2, 0 },
        { 3, 5, "MIDI_CH_IN", 15, 0 },            { 4, 6, "midi_channel_out", 15, 0 },
        { 5, 7, "keyboard_priority", 2, 2 },      { 6, 9, "load_preset_volume", 1, 0 },
        { 12, 15, "load_preset_kb_octave", 1, 0 }, { 13, 16, "boot_panel_active", 1, 0 },
        { 15, 18, "Midi14bitMode", 1, 0 },        { 16, 19, "MidiPathIn", 3, 3 },
        { 17, 20, "MidiPathOut", 3, 3 },          { 18, 21, "MidiPathUSBMerge", 3, 0 },
        { 19, 22, "MidiPathDINMerge", 3, 0 },     { 20, 26, "flagLoadPresetModWheel", 1, 1 },
        { 24, 163, "PressureScale", 127, 0 },     { 26, 166, "LocalControl", 1, 0 },
    };

    // Major, minor and revision take words 23 to 25, which no row of the table uses, so apply
    // cannot overwrite them.
    constexpr size_t firmwareWord = 23;
}

TembrelGlobals::TembrelGlobals()
{
    for (auto& s : settings)
        words[s.word] = (juce::uint16) s.defaultValue;

    setFirmwareVersion (1, 0, 0);
}

void TembrelGlobals::setFirmwareVersion (int major, int minor, int revision)
{
    words[firmwareWord] = (juce::uint16) major;
    words[firmwareWord + 1] = (juce::uint16) minor;
    words[firmwareWord + 2] = (juce::uint16) revision;
}

TembrelGlobals::Change TembrelGlobals::apply (int sysexId, bool hasLowByte, int value, int lowByte)
{
    // With a low byte, value 1 and low 5 give 1 × 128 + 5 = 133.
    auto full = hasLowByte ? (value << 7) | lowByte : value;

    for (auto& s : settings)
    {
        if (s.sysexId != sysexId)
            continue;

        auto text = juce::String ("global setting ") + s.name + " = " + juce::String (full);

        // The limit itself is accepted: knob_mode takes 2 but refuses 3. A refusal returns before
        // the store, so the old word stays.
        if (full > s.max)
            return { false, text + " refused: above " + juce::String (s.max) };

        words[s.word] = (juce::uint16) full;
        return { true, text };
    }

    return { false, "global setting with unknown id " + juce::String (sysexId) + " refused" };
}
