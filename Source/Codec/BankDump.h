#pragma once

#include <juce_core/juce_core.h>

#include "InstrumentProtocol.h"

/** The instrument's whole bank as one SysEx message: a 23-byte header, then 16 slots of 403
    bytes (the 396 record bytes of a preset dump and 7 unused bytes), then F7. The same bytes
    are a bank file on disk. */
class BankDump
{
public:
    static constexpr int size = InstrumentProtocol::bankDumpSize;
    static constexpr int headerSize = InstrumentProtocol::dumpHeaderSize;
    static constexpr int slotStride = 403;
    static constexpr int recordSize = 396;
    static constexpr int numSlots = 16;

    /** A complete bank: 6472 bytes, F0 04 06 01 ... F7, every data byte below 0x80. */
    static bool isValid (const void* data, size_t numBytes);
    static bool isValid (const juce::MemoryBlock& bytes)    { return isValid (bytes.getData(), bytes.getSize()); }

    /** The slot file of slot 0..15 in the "Hardware bank" folder: "1-1.syx" to "4-4.syx". */
    static juce::String slotFileName (int slot);

    /** The 420-byte preset dump of one slot of a valid bank, as the slot files hold it. */
    static juce::MemoryBlock slotDump (const juce::MemoryBlock& bank, int slot);

    /** A bank built from the slot files of `bankFolder`, for saving while no instrument is
        connected. A missing slot file leaves its record zero; a short one gives what it has. */
    static juce::MemoryBlock assembleFromSlotFiles (const juce::File& bankFolder);
};
