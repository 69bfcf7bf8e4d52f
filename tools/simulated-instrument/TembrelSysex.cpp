/*
 * Translates between arrays of 16-bit words and the SysEx messages that carry them. Each dump is
 * built the same way: a header, the words packed into 3-byte groups, then F7. Reading runs
 * backwards through a size check, unpacking and a checksum test, and yields either a complete
 * result or an error text. The packing code does no bounds checks, so the sizes must be settled
 * before it runs.
 */
#include "TembrelSysex.h"

namespace
{
    constexpr juce::uint8 sysexStart = 0xf0, sysexEnd = 0xf7;
    constexpr int checksumWord = 131, firstNameWord = 1, nameLength = 16;
}

bool TembrelSysex::isOwnSysex (const juce::uint8* data, size_t size)
{
    // The size test comes first because it keeps the fixed offsets and data[size - 1] inside the
    // buffer. The closing F7 is required as well as the opening bytes.
    return size >= 5 && data[0] == sysexStart && data[1] == 0x04 && data[2] == 0x06 && data[size - 1] == sysexEnd;
}

int TembrelSysex::findNonDataByte (const juce::uint8* data, size_t size)
{
    // Written as i + 1 < size because size - 1 would wrap to a huge number for an empty message.
    for (size_t i = 1; i + 1 < size; ++i)
        if (data[i] >= 0x80)
            return (int) i;

    return -1;
}

juce::MemoryBlock TembrelSysex::header (Command command, juce::uint8 byte4, juce::uint8 byte5)
{
    // The block starts zero-filled, so the offsets not set below are sent as 00.
    juce::MemoryBlock bytes (headerSize, true);
    auto* b = static_cast<juce::uint8*> (bytes.getData());
    b[0] = sysexStart;
    b[1] = 0x04;
    b[2] = 0x06;
    b[3] = command;
    b[4] = byte4;
    b[5] = byte5;
    b[14] = 0x60;
    b[22] = 0x01;
    return bytes;
}

void TembrelSysex::appendPacked (juce::MemoryBlock& target, const juce::uint16* words, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        auto w = words[i];
        // The word is split into 4, 6 and 6 bits, which keeps each byte below 0x80 as SysEx data
        // must be. For example, 0x1234 becomes 41 08 34.
        const juce::uint8 group[3] = { (juce::uint8) ((w >> 12) | 0x40), (juce::uint8) ((w >> 6) & 0x3f), (juce::uint8) (w & 0x3f) };
        target.append (group, sizeof (group));
    }
}

bool TembrelSysex::unpack (const juce::uint8* groups, size_t count, juce::uint16* words)
{
    for (size_t i = 0; i < count; ++i)
    {
        auto* g = groups + 3 * i;

        // Groups before a bad one have already been written to words, so the caller must discard
        // the output on false.
        if ((g[0] & 0xf0) != 0x40 || g[1] >= 0x40 || g[2] >= 0x40)
            return false;

        words[i] = (juce::uint16) (((g[0] & 0x0f) << 12) | (g[1] << 6) | g[2]);
    }

    return true;
}

juce::uint16 TembrelSysex::sumOf (const Preset& preset)
{
    juce::uint16 sum = 0;

    for (auto w : preset)
        sum = (juce::uint16) (sum + w);

    return sum;
}

void TembrelSysex::updateChecksum (Preset& preset)
{
    // The old checksum must be cleared first, or it would count in the sum. Other words adding up
    // to 0x1234 then give 0xEDCC, and the whole record sums to 0 modulo 0x10000. A sum of 0 gives
    // 0 through the cast.
    preset[checksumWord] = 0;
    preset[checksumWord] = (juce::uint16) (0x10000 - sumOf (preset));
}

juce::String TembrelSysex::nameOf (const Preset& preset)
{
    juce::String name;

    // Codes outside printable ASCII are dropped, not replaced, so the name can come out shorter
    // than 16 characters.
    for (int i = firstNameWord; i < firstNameWord + nameLength; ++i)
        if (preset[(size_t) i] >= 0x20 && preset[(size_t) i] < 0x7f)
            name += (juce::juce_wchar) preset[(size_t) i];

    return name.trimEnd();
}

juce::MemoryBlock TembrelSysex::presetDump (Command command, juce::uint8 byte4, juce::uint8 byte5, const Preset& preset)
{
    auto bytes = header (command, byte4, byte5);
    appendPacked (bytes, preset.data(), preset.size());
    bytes.append (&sysexEnd, 1);
    return bytes;
}

juce::MemoryBlock TembrelSysex::bankDumpOf (const Bank& bank)
{
    auto bytes = header (bankDump, 0x06, 0x00);
    // Each slot is 396 packed bytes plus 7 zero bytes, making the stride of 403. The reader steps
    // over this tail without looking at it.
    const juce::uint8 slotTail[slotStride - packedPresetSize] = {};

    for (auto& preset : bank)
    {
        appendPacked (bytes, preset.data(), preset.size());
        bytes.append (slotTail, sizeof (slotTail));
    }

    bytes.append (&sysexEnd, 1);
    return bytes;
}

juce::MemoryBlock TembrelSysex::globalsDumpOf (const Globals& globals, int numWords)
{
    // Byte 4 tells the word count: 00 for 166 words, 01 for 167.
    auto bytes = header (globalsDump, (juce::uint8) (numWords - 166), 0x00);
    // The count must not exceed 167, the length of the array. With 166, the last word (index 166,
    // LocalControl in the settings table) is left out.
    appendPacked (bytes, globals.data(), (size_t) numWords);
    bytes.append (&sysexEnd, 1);
    return bytes;
}

std::optional<TembrelSysex::Preset> TembrelSysex::readRecord (const juce::uint8* groups, juce::String& error)
{
    Preset preset;

    if (! unpack (groups, preset.size(), preset.data()))
    {
        error = "a word is not packed in the 3-byte form";
        return {};
    }

    // The sum includes the stored checksum word, so an intact record comes to exactly 0.
    if (sumOf (preset) != 0)
    {
        error = "wrong checksum";
        return {};
    }

    return preset;
}

std::optional<TembrelSysex::Preset> TembrelSysex::readPresetDump (const juce::uint8* data, size_t size, juce::String& error)
{
    // 23 header bytes, 396 packed bytes and F7 make 420. This test also guards readRecord, which
    // is given no length.
    if (size != presetDumpSize)
    {
        error = juce::String ((int) size) + " bytes instead of " + juce::String ((int) presetDumpSize);
        return {};
    }

    return readRecord (data + headerSize, error);
}

std::optional<TembrelSysex::Bank> TembrelSysex::readBankDump (const juce::uint8* data, size_t size, juce::String& error)
{
    if (size != bankDumpSize)
    {
        error = juce::String ((int) size) + " bytes instead of " + juce::String ((int) bankDumpSize);
        return {};
    }

    Bank bank;

    for (size_t slot = 0; slot < bank.size(); ++slot)
    {
        auto preset = readRecord (data + headerSize + slot * slotStride, error);

        if (! preset)
        {
            error = "slot " + juce::String ((int) slot) + ": " + error;
            return {};
        }

        bank[slot] = *preset;
    }

    return bank;
}
