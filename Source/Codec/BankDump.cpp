/*
 * Converts between a whole bank message and single preset files. Cutting a slot out copies its
 * record from the bank and wraps it in a fresh file header and end byte; building a bank starts
 * from a zeroed message and lays the record of each readable slot file over it. Both directions
 * share one offset calculation, so they agree on where a slot lies.
 */
#include "BankDump.h"
#include "QuorFileReader.h"
#include "SysexReader.h"

#include <cstring>

namespace
{
    // The first byte of a packed word always lies in 0x40..0x4F: a blank first record starts so.
    constexpr juce::uint8 blankWordStart = 0x40;

    // Slot 0 starts at 23, right after the header, and slot 15 at 23 + 403 * 15 = 6068; its stride
    // ends at 6471, the place of the final F7.
    size_t recordOffset (int slot)
    {
        return (size_t) (BankDump::headerSize + BankDump::slotStride * slot);
    }
}

bool BankDump::isValid (const void* data, size_t numBytes)
{
    auto* bytes = static_cast<const juce::uint8*> (data);

    return bytes != nullptr && numBytes == (size_t) size
           && InstrumentProtocol::hasCommand (bytes, numBytes, InstrumentProtocol::Command::bankDump)
           && InstrumentProtocol::isWellFormed (bytes, numBytes);
}

// Four slots to a group: slot 6 gives 6 / 4 + 1 = 2 and 6 % 4 + 1 = 3, so "2-3.syx".
juce::String BankDump::slotFileName (int slot)
{
    return juce::String (slot / 4 + 1) + "-" + juce::String (slot % 4 + 1) + ".syx";
}

juce::MemoryBlock BankDump::slotDump (const juce::MemoryBlock& bank, int slot)
{
    jassert (isValid (bank) && slot >= 0 && slot < numSlots);

    juce::MemoryBlock dump ((size_t) SysexReader::dumpSize, true);
    auto* d = static_cast<juce::uint8*> (dump.getData());
    const auto header = InstrumentProtocol::presetFileHeader();
    std::memcpy (d, header.getData(), header.getSize());
    std::memcpy (d + SysexReader::headerSize, static_cast<const juce::uint8*> (bank.getData()) + recordOffset (slot),
                 (size_t) recordSize);
    d[SysexReader::dumpSize - 1] = InstrumentProtocol::sysexEnd;
    return dump;
}

juce::MemoryBlock BankDump::assembleFromSlotFiles (const juce::File& bankFolder)
{
    juce::MemoryBlock bank ((size_t) size, true);
    auto* b = static_cast<juce::uint8*> (bank.getData());
    const auto header = InstrumentProtocol::bankFileHeader();
    std::memcpy (b, header.getData(), header.getSize());
    // Lasts only if slot 0 brings no usable bytes: its record is copied over this place.
    b[headerSize] = blankWordStart;

    for (int slot = 0; slot < numSlots; ++slot)
    {
        auto slotFile = bankFolder.getChildFile (slotFileName (slot));
        juce::MemoryBlock slotBytes;

        // A file with nothing past its header is skipped as well, which keeps the unsigned
        // subtraction below from wrapping.
        if (! QuorFileReader::read (slotFile, SysexReader::largestPresetFile, slotBytes)
            || slotBytes.getSize() <= (size_t) SysexReader::headerSize)
            continue;

        // Only the record's leading 7-bit bytes: a damaged file must not break the bank's SysEx.
        auto* record = static_cast<const juce::uint8*> (slotBytes.getData()) + SysexReader::headerSize;
        auto available = juce::jmin ((size_t) recordSize, slotBytes.getSize() - (size_t) SysexReader::headerSize);
        auto* target = b + recordOffset (slot);

        for (size_t i = 0; i < available && record[i] < 0x80; ++i)
            target[i] = record[i];
    }

    b[size - 1] = 0xf7;
    return bank;
}
