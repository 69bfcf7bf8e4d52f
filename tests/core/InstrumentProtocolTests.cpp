/*
 * Pins down the instrument's SysEx format byte by byte: how received messages are sorted into
 * kinds, how requests, settings and headers are built, and that the two sides agree. classify goes
 * by header bytes and size, while isWellFormed separately judges the framing and the data bytes,
 * so a message can have a known kind and still be malformed. The last test joins both halves by
 * feeding built messages back through the two calls. Only byte buffers are involved, with no
 * processor or MIDI port.
 */
#include <gtest/gtest.h>

#include "InstrumentProtocol.h"

namespace
{
    using Kind = InstrumentProtocol::Kind;

    /** The bytes given, padded with zeros up to `size` and closed by F7 when asked. */
    std::vector<juce::uint8> bytesOf (std::vector<juce::uint8> bytes, size_t size = 0, bool closed = true)
    {
        // One place is kept for the closing F7: a size of 420 is padded to 419 bytes here and
        // reaches 420 with the push below.
        if (bytes.size() < size)
            bytes.resize (size - (closed ? 1 : 0), 0);

        // With size 0 the list is used exactly as written, so short cases carry their own F7 and
        // do not get a second one.
        if (closed && size > 0)
            bytes.push_back (0xf7);

        return bytes;
    }

    juce::MemoryBlock blockOf (std::initializer_list<juce::uint8> bytes)
    {
        return { bytes.begin(), bytes.size() };
    }

    juce::String hexOf (const juce::MemoryBlock& block)
    {
        // toHexString puts a space between bytes by default, which is why the expected strings are
        // written with spaces.
        return juce::String::toHexString (block.getData(), (int) block.getSize()).toUpperCase();
    }
}

TEST (InstrumentProtocol, ClassifiesEveryMessageByHeaderAndSize)
{
    // The two expectations are independent: "high data byte" is still a presetDump by header and
    // size, but the 0x80 inside makes it malformed.
    struct Case { const char* what; std::vector<juce::uint8> bytes; Kind kind; bool wellFormed; };
    // Edit buffer and slot dumps must be exactly 420 bytes long, so 419, 421 and 300 are foreign.
    // Global and bank dumps keep their kind at odd sizes such as 100 or 700, which leaves the size
    // check to the caller. In slot messages byte 4 separates an answer (05) from an upload (01),
    // and byte 5 carries the slot; in edit buffer and global dumps a byte 5 other than zero makes
    // the message foreign. The firmware notice needs a fifth byte, but classify does not mind
    // which one.
    const Case cases[] = {
        { "edit buffer dump", bytesOf ({ 0xf0, 0x04, 0x06, 0x04, 0x05, 0x00 }, 420), Kind::presetDump, true },
        { "edit buffer dump of another source", bytesOf ({ 0xf0, 0x04, 0x06, 0x04, 0x05, 0x03 }, 420), Kind::foreign, true },
        { "edit buffer dump one byte short", bytesOf ({ 0xf0, 0x04, 0x06, 0x04, 0x05, 0x00 }, 419), Kind::foreign, true },
        { "edit buffer dump one byte long", bytesOf ({ 0xf0, 0x04, 0x06, 0x04, 0x05, 0x00 }, 421), Kind::foreign, true },
        { "slot dump answered", bytesOf ({ 0xf0, 0x04, 0x06, 0x05, 0x05, 0x0f }, 420), Kind::slotDump, true },
        { "slot upload", bytesOf ({ 0xf0, 0x04, 0x06, 0x05, 0x01, 0x03 }, 420), Kind::slotUpload, true },
        { "slot dump short", bytesOf ({ 0xf0, 0x04, 0x06, 0x05, 0x05, 0x00 }, 300), Kind::foreign, true },
        { "global dump", bytesOf ({ 0xf0, 0x04, 0x06, 0x07, 0x00, 0x00 }, 522), Kind::globalDump, true },
        { "extended global dump", bytesOf ({ 0xf0, 0x04, 0x06, 0x07, 0x00, 0x00 }, 525), Kind::globalDump, true },
        { "global dump of an odd size", bytesOf ({ 0xf0, 0x04, 0x06, 0x07, 0x00, 0x00 }, 100), Kind::globalDump, true },
        { "global dump with byte 5 set", bytesOf ({ 0xf0, 0x04, 0x06, 0x07, 0x00, 0x01 }, 522), Kind::foreign, true },
        { "bank dump", bytesOf ({ 0xf0, 0x04, 0x06, 0x01, 0x06, 0x00 }, 6472), Kind::bankDump, true },
        { "bank dump cut short", bytesOf ({ 0xf0, 0x04, 0x06, 0x01, 0x06, 0x00 }, 700), Kind::bankDump, true },
        { "firmware notice", bytesOf ({ 0xf0, 0x04, 0x06, 0x0a, 0xf7 }), Kind::firmwareUpdated, true },
        { "firmware notice without end", bytesOf ({ 0xf0, 0x04, 0x06, 0x0a, 0x00 }, 0, false), Kind::firmwareUpdated, false },
        { "header only", bytesOf ({ 0xf0, 0x04, 0x06, 0x0a }, 0, false), Kind::foreign, false },
        { "global dump cut after its command", bytesOf ({ 0xf0, 0x04, 0x06, 0x07, 0xf7 }), Kind::foreign, true },
        { "request echoed", bytesOf ({ 0xf0, 0x04, 0x06, 0x06, 0x00 }, 17), Kind::foreign, true },
        { "other maker", bytesOf ({ 0xf0, 0x05, 0x06, 0x04, 0x05, 0x00 }, 420), Kind::foreign, true },
        { "other product", bytesOf ({ 0xf0, 0x04, 0x07, 0x07, 0x00, 0x00 }, 522), Kind::foreign, true },
        { "universal identity reply", bytesOf ({ 0xf0, 0x7e, 0x00, 0x06, 0x02, 0x04, 0x06, 0x00, 0xf7 }), Kind::foreign, true },
        { "high data byte", bytesOf ({ 0xf0, 0x04, 0x06, 0x04, 0x05, 0x00, 0x80 }, 420), Kind::presetDump, false },
        { "no end byte", bytesOf ({ 0xf0, 0x04, 0x06, 0x07, 0x00, 0x00, 0x01, 0x02 }, 0, false), Kind::globalDump, false },
        { "lone start", bytesOf ({ 0xf0 }, 0, false), Kind::foreign, false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (InstrumentProtocol::classify (c.bytes.data(), c.bytes.size()), c.kind) << c.what;
        EXPECT_EQ (InstrumentProtocol::isWellFormed (c.bytes.data(), c.bytes.size()), c.wellFormed) << c.what;
    }

    // A null pointer with size zero is valid input to both calls and must not be read.
    EXPECT_EQ (InstrumentProtocol::classify (nullptr, 0), Kind::foreign);
    EXPECT_FALSE (InstrumentProtocol::isWellFormed (nullptr, 0));

    // slotOf gets no size, so the caller has to know that byte 5 exists, for instance from
    // classify. Here 0x0c gives slot 12.
    const auto slot = bytesOf ({ 0xf0, 0x04, 0x06, 0x05, 0x05, 0x0c }, 420);
    EXPECT_EQ (InstrumentProtocol::slotOf (slot.data()), 12);

    // Only these two sizes are accepted. The ones between them are refused, so this is not a range
    // check.
    for (auto size : { 522, 525 })
        EXPECT_TRUE (InstrumentProtocol::isGlobalDumpSize (size)) << size;

    for (auto size : { 0, 521, 523, 524, 526, 420 })
        EXPECT_FALSE (InstrumentProtocol::isGlobalDumpSize (size)) << size;
}

TEST (InstrumentProtocol, BuildsTheBytesSentToday)
{
    using Request = InstrumentProtocol::Request;
    // Requests are 17 bytes long, with byte 4 choosing what is asked for and byte 5 holding the
    // slot. A global setting is laid out as id, flag, value, low byte. The low byte counts only
    // when the flag is true: the first setting passes 9 with false and gets 00, the second passes
    // 0x44 with true and gets 44. The headers end without F7 because the data of a dump follows
    // them. Preset file and edit buffer headers differ only in byte 4, 06 against 05.
    const std::pair<juce::MemoryBlock, const char*> cases[] = {
        { InstrumentProtocol::request (Request::editBuffer), "F0 04 06 06 00 00 00 00 00 00 00 00 00 00 00 00 F7" },
        { InstrumentProtocol::request (Request::bank),       "F0 04 06 06 02 00 00 00 00 00 00 00 00 00 00 00 F7" },
        { InstrumentProtocol::request (Request::globals),    "F0 04 06 06 04 00 00 00 00 00 00 00 00 00 00 00 F7" },
        { InstrumentProtocol::request (Request::slot, 0),    "F0 04 06 06 01 00 00 00 00 00 00 00 00 00 00 00 F7" },
        { InstrumentProtocol::request (Request::slot, 15),   "F0 04 06 06 01 0F 00 00 00 00 00 00 00 00 00 00 F7" },
        { InstrumentProtocol::request (Request::slot, -1),   "F0 04 06 06 01 FF 00 00 00 00 00 00 00 00 00 00 F7" },
        { InstrumentProtocol::cancel(),                      "F0 04 06 28 F7" },
        { *InstrumentProtocol::globalSetting (0x1a, 0x7f, false, 9), "F0 04 06 23 1A 00 7F 00 F7" },
        { *InstrumentProtocol::globalSetting (3, 1, true, 0x44),     "F0 04 06 23 03 01 01 44 F7" },
        { InstrumentProtocol::editBufferHeader(),  "F0 04 06 04 05 00 00 00 00 00 00 00 00 00 60 00 00 00 00 00 00 00 01" },
        { InstrumentProtocol::slotUploadHeader (0), "F0 04 06 05 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01" },
        { InstrumentProtocol::slotUploadHeader (11), "F0 04 06 05 01 0B 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01" },
        { InstrumentProtocol::presetFileHeader(),  "F0 04 06 04 06 00 00 00 00 00 00 00 00 00 60 00 00 00 00 00 00 00 01" },
        { InstrumentProtocol::bankFileHeader(),    "F0 04 06 01 06 00 00 00 00 00 00 00 00 00 60 00 00 00 00 00 00 00 01" },
    };

    for (const auto& [built, expected] : cases)
        EXPECT_EQ (hexOf (built), expected);

    // The old templates, filled in at byte 5, give the same bytes for every slot.
    for (int slot = 0; slot < 16; ++slot)
    {
        // The cast is needed because a braced list of bytes does not accept an int variable.
        const auto n = (juce::uint8) slot;
        EXPECT_EQ (InstrumentProtocol::request (Request::slot, slot),
                   blockOf ({ 0xf0, 0x04, 0x06, 0x06, 0x01, n, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xf7 })) << slot;
        EXPECT_EQ (InstrumentProtocol::slotUploadHeader (slot),
                   blockOf ({ 0xf0, 0x04, 0x06, 0x05, 0x01, n, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01 })) << slot;
    }

    // Each row breaks one limit: an id of 128 or -3, a value of 128 or -1, a low byte of 200. Such
    // a setting is refused with an empty optional, not cut down to seven bits, so callers must
    // test the result before using it.
    for (auto [id, value, low] : { std::tuple { 128, 0, 0 }, { 1, 128, 0 }, { 1, -1, 0 }, { -3, 1, 0 }, { 1, 1, 200 } })
        EXPECT_FALSE (InstrumentProtocol::globalSetting (id, value, true, low).has_value()) << id << " " << value << " " << low;
}

TEST (InstrumentProtocol, BuiltMessagesClassifyAsWhatTheyAre)
{
    auto dumpWith = [] (const juce::MemoryBlock& header)
    {
        // The block starts zero-filled, and zeros are valid data bytes, so after the header is
        // copied in and the last byte is set to F7, only header and size decide the kind. The size
        // has to be the one classify demands for dumps.
        juce::MemoryBlock dump ((size_t) InstrumentProtocol::presetDumpSize, true);
        dump.copyFrom (header.getData(), 0, header.getSize());
        static_cast<juce::uint8*> (dump.getData())[dump.getSize() - 1] = InstrumentProtocol::sysexEnd;
        return dump;
    };

    // Both preset headers must lead to the same kind, so a preset stored in a file reads like one
    // received from the instrument. The request and the cancel message are foreign, so neither is
    // taken for a dump if it comes back.
    const std::pair<juce::MemoryBlock, Kind> cases[] = {
        { dumpWith (InstrumentProtocol::editBufferHeader()), Kind::presetDump },
        { dumpWith (InstrumentProtocol::presetFileHeader()), Kind::presetDump },
        { dumpWith (InstrumentProtocol::slotUploadHeader (4)), Kind::slotUpload },
        { InstrumentProtocol::request (InstrumentProtocol::Request::globals), Kind::foreign },
        { InstrumentProtocol::cancel(), Kind::foreign },
    };

    for (const auto& [message, kind] : cases)
    {
        auto* bytes = static_cast<const juce::uint8*> (message.getData());
        EXPECT_EQ (InstrumentProtocol::classify (bytes, message.getSize()), kind) << hexOf (message);
        EXPECT_TRUE (InstrumentProtocol::isWellFormed (bytes, message.getSize())) << hexOf (message);
    }
}
