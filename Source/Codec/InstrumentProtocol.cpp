/*
 * Builds outgoing messages and recognises incoming ones from the same constants. Each builder
 * starts from a zero-filled block with the four common leading bytes, so only bytes that differ
 * from zero need setting; complete messages then get their end byte, while the dump headers stay
 * open for the caller to append data. On the way in, sorting looks at header and length only, and
 * the check of the data bytes is a separate call.
 */
#include "InstrumentProtocol.h"

namespace
{
    using Command = InstrumentProtocol::Command;

    // Byte 4 of a dump header: 05 in the edit buffer's, 06 in a file's, 01 in a slot upload's.
    constexpr juce::uint8 editBufferTarget = 0x05, fileTarget = 0x06, slotTarget = 0x01;
    constexpr juce::uint8 slotAnswer = 0x05;
    // The instrument's own dumps mark byte 14 so; a slot upload leaves it zero.
    constexpr juce::uint8 storedFormat = 0x60;

    // The size must cover the four leading bytes and the body, which is copied in without a check.
    // Bytes after the body stay zero.
    juce::MemoryBlock message (Command command, std::initializer_list<juce::uint8> body, size_t size)
    {
        juce::MemoryBlock bytes (size, true);
        auto* b = static_cast<juce::uint8*> (bytes.getData());
        b[0] = InstrumentProtocol::sysexStart;
        b[1] = InstrumentProtocol::makerId;
        b[2] = InstrumentProtocol::productId;
        b[3] = (juce::uint8) command;
        std::copy (body.begin(), body.end(), b + 4);
        return bytes;
    }

    juce::MemoryBlock withEnd (juce::MemoryBlock bytes)
    {
        static_cast<juce::uint8*> (bytes.getData())[bytes.getSize() - 1] = InstrumentProtocol::sysexEnd;
        return bytes;
    }

    // Target and slot land in bytes 4 and 5, the format in byte 14 and a fixed 01 in byte 22, the
    // header's last.
    juce::MemoryBlock dumpHeader (Command command, juce::uint8 target, juce::uint8 slot, juce::uint8 format)
    {
        auto header = message (command, { target, slot }, (size_t) InstrumentProtocol::dumpHeaderSize);
        static_cast<juce::uint8*> (header.getData())[14] = format;
        static_cast<juce::uint8*> (header.getData())[InstrumentProtocol::dumpHeaderSize - 1] = 0x01;
        return header;
    }
}

bool InstrumentProtocol::hasCommand (const juce::uint8* bytes, size_t size, Command command)
{
    // More than four bytes are required, so a caller may read byte 4 after a match.
    return bytes != nullptr && size > 4 && bytes[0] == sysexStart && bytes[1] == makerId && bytes[2] == productId
           && bytes[3] == (juce::uint8) command;
}

InstrumentProtocol::Kind InstrumentProtocol::classify (const juce::uint8* bytes, size_t size)
{
    // Byte 5 must be zero for preset, global and bank dumps. Slot dumps are sorted without this
    // test, since the byte holds their slot number.
    const auto fromStart = bytes != nullptr && size > 5 && bytes[5] == 0;

    if (hasCommand (bytes, size, Command::presetDump) && size == (size_t) presetDumpSize && fromStart)
        return Kind::presetDump;

    if (hasCommand (bytes, size, Command::slotDump) && size == (size_t) presetDumpSize)
        return bytes[4] == slotAnswer ? Kind::slotDump : Kind::slotUpload;

    if (hasCommand (bytes, size, Command::globalDump) && fromStart)
        return Kind::globalDump;

    // The length is left open here, so a cut-off bank is still reported as a bank dump;
    // BankDump::isValid decides whether it is whole.
    if (hasCommand (bytes, size, Command::bankDump) && fromStart)
        return Kind::bankDump;

    if (hasCommand (bytes, size, Command::firmwareUpdated))
        return Kind::firmwareUpdated;

    return Kind::foreign;
}

bool InstrumentProtocol::isWellFormed (const juce::uint8* bytes, size_t size)
{
    if (bytes == nullptr || size == 0 || bytes[size - 1] != sysexEnd)
        return false;

    // The first byte is left out because F0 itself is above 0x7F; callers check it themselves.
    // Writing i + 1 < size leaves out the final F7 without subtracting from an unsigned size.
    for (size_t i = 1; i + 1 < size; ++i)
        if (bytes[i] >= 0x80)
            return false;

    return true;
}

bool InstrumentProtocol::isPresetDump (const juce::uint8* bytes, size_t size)
{
    // The command byte is not compared, so a slot dump of the same length passes as well.
    return size == (size_t) presetDumpSize && bytes[0] == sysexStart && bytes[1] == makerId && bytes[2] == productId
           && isWellFormed (bytes, size);
}

juce::MemoryBlock InstrumentProtocol::request (Request what, int slot)
{
    // A request for bank slot 3 is F0 04 06 06 01 03, ten zeros and F7: 17 bytes.
    return withEnd (message (Command::request, { (juce::uint8) what, (juce::uint8) slot }, (size_t) requestSize));
}

juce::MemoryBlock InstrumentProtocol::cancel()
{
    return withEnd (message (Command::cancel, {}, 5));
}

std::optional<juce::MemoryBlock> InstrumentProtocol::globalSetting (int sysexId, int value, bool withLowByte, int lowByte)
{
    auto isDataByte = [] (int byte) { return byte >= 0 && byte < 0x80; };
    // An unused low byte counts as zero, so whatever the caller passed for it cannot make the
    // setting fail.
    auto low = withLowByte ? lowByte : 0;

    if (! isDataByte (sysexId) || ! isDataByte (value) || ! isDataByte (low))
        return std::nullopt;

    // Id 5 with value 64 and no low byte gives F0 04 06 23 05 00 40 00 F7; a value of 128 gives no
    // message.
    return withEnd (message (Command::globalSetting,
                             { (juce::uint8) sysexId, (juce::uint8) (withLowByte ? 1 : 0), (juce::uint8) value, (juce::uint8) low }, 9));
}

juce::MemoryBlock InstrumentProtocol::editBufferHeader()     { return dumpHeader (Command::presetDump, editBufferTarget, 0, storedFormat); }
juce::MemoryBlock InstrumentProtocol::slotUploadHeader (int slot) { return dumpHeader (Command::slotDump, slotTarget, (juce::uint8) slot, 0); }
juce::MemoryBlock InstrumentProtocol::presetFileHeader()     { return dumpHeader (Command::presetDump, fileTarget, 0, storedFormat); }
juce::MemoryBlock InstrumentProtocol::bankFileHeader()       { return dumpHeader (Command::bankDump, fileTarget, 0, storedFormat); }
