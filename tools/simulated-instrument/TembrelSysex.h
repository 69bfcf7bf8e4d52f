#pragma once

#include <juce_core/juce_core.h>
#include <array>
#include <optional>

/** The instrument's SysEx formats: the 420-byte preset dump, the 6472-byte bank dump and the
    522/525-byte global-settings dump, all carrying 16-bit words packed into 3-byte groups. */
class TembrelSysex
{
public:
    static constexpr int numPresetWords = 132;
    static constexpr int numSlots = 16;
    static constexpr int maxGlobalWords = 167;
    static constexpr size_t headerSize = 23;
    static constexpr size_t presetDumpSize = 420;
    static constexpr size_t slotStride = 403;
    static constexpr size_t bankDumpSize = headerSize + numSlots * slotStride + 1;
    static constexpr size_t packedPresetSize = 3 * numPresetWords;

    using Preset = std::array<juce::uint16, numPresetWords>;
    using Bank = std::array<Preset, numSlots>;
    using Globals = std::array<juce::uint16, maxGlobalWords>;

    // Command bytes at offset 3, after F0 04 06.
    enum Command : juce::uint8
    {
        bankDump = 0x01,
        editBufferDump = 0x04,
        slotDump = 0x05,
        request = 0x06,
        globalsDump = 0x07,
        globalSetting = 0x23,
        cancel = 0x28
    };

    /** True for F0 04 06, the start of every message of the instrument's own protocol. */
    static bool isOwnSysex (const juce::uint8* data, size_t size);

    /** The offset of the first byte between F0 and F7 that is 0x80 or more; -1 when all are data bytes. */
    static int findNonDataByte (const juce::uint8* data, size_t size);

    /** 23 header bytes: F0 04 06, the command, byte 4, byte 5, then 00 ... 60 (offset 14) ... 01. */
    static juce::MemoryBlock header (Command command, juce::uint8 byte4, juce::uint8 byte5);

    static void appendPacked (juce::MemoryBlock& target, const juce::uint16* words, size_t count);

    /** Unpacks `count` words from 3-byte groups; false when a group is not in the packed form. */
    static bool unpack (const juce::uint8* groups, size_t count, juce::uint16* words);

    static juce::uint16 sumOf (const Preset& preset);
    static void updateChecksum (Preset& preset);
    static juce::String nameOf (const Preset& preset);

    static juce::MemoryBlock presetDump (Command command, juce::uint8 byte4, juce::uint8 byte5, const Preset& preset);
    static juce::MemoryBlock bankDumpOf (const Bank& bank);
    static juce::MemoryBlock globalsDumpOf (const Globals& globals, int numWords);

    /** The record of a 420-byte preset dump, or why it is refused (size, packing, checksum). */
    static std::optional<Preset> readPresetDump (const juce::uint8* data, size_t size, juce::String& error);

    /** The 16 records of a 6472-byte bank dump, or why it is refused; one bad slot refuses all. */
    static std::optional<Bank> readBankDump (const juce::uint8* data, size_t size, juce::String& error);

private:
    static std::optional<Preset> readRecord (const juce::uint8* groups, juce::String& error);
};
