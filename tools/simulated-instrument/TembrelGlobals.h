#pragma once

#include "TembrelSysex.h"

/** The instrument's global settings: the words of its global-settings dump, changed one at a time
    by the single-setting message F0 04 06 23 id flag value low F7. */
class TembrelGlobals
{
public:
    TembrelGlobals();

    struct Change
    {
        bool ok = false;
        juce::String description;
    };

    /** Sets the setting with this SysEx id; `hasLowByte` makes the value (value << 7) | low. */
    Change apply (int sysexId, bool hasLowByte, int value, int lowByte);

    int getInputChannel() const noexcept     { return words[inChannelWord] + 1; }
    int getOutputChannel() const noexcept    { return words[outChannelWord] + 1; }
    bool isFourteenBitMode() const noexcept  { return words[fourteenBitWord] != 0; }

    void setCurrentSlot (int slot)           { words[currentSlotWord] = (juce::uint16) slot; }
    void setFirmwareVersion (int major, int minor, int revision);

    /** 166 words make the 522-byte dump, 167 the 525-byte one. */
    void setDumpWordCount (int count)        { dumpWords = count; }
    juce::MemoryBlock createDump() const     { return TembrelSysex::globalsDumpOf (words, dumpWords); }

    const TembrelSysex::Globals& getWords() const noexcept    { return words; }

private:
    static constexpr size_t inChannelWord = 5, outChannelWord = 6, fourteenBitWord = 18, currentSlotWord = 4;

    TembrelSysex::Globals words {};
    int dumpWords = TembrelSysex::maxGlobalWords;
};
