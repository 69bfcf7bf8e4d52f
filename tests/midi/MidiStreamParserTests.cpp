/*
 * Feeds byte streams to a MidiStreamParser and compares what reaches a MessageLog with the
 * messages expected. A table of short streams covers how messages are cut, each stream pushed once
 * as a whole and once byte by byte. Longer generated dumps cover the progress reports and the size
 * limit. The last tests cover reset() and the static check for a single whole message.
 */
#include "MidiStreamParser.h"
#include "MidiTestSupport.h"

using namespace miditest;

namespace
{
    struct StreamCase
    {
        const char* what;
        const char* stream;
        std::vector<const char*> expected;
    };

    // Expected messages stand in the order they are completed, not begun: F0 01 F8 02 FE F7 gives
    // F8 and FE first, then the SysEx without them. A real-time byte leaves the message around it
    // alone, but an undefined status such as F5 cancels it, so the 3C 64 after 90 F5 belongs to
    // nothing.
    const StreamCase streamCases[] =
    {
        { "messages of every size",              "90 3C 64 C0 05 F6 F1 10 F2 01 02 E0 00 40", { "90 3C 64", "C0 05", "F6", "F1 10", "F2 01 02", "E0 00 40" } },
        { "sysex",                               "F0 04 06 28 F7 F0 F7",       { "F0 04 06 28 F7", "F0 F7" } },
        { "data bytes without a status",         "3C 64 90 3C 64",             { "90 3C 64" } },
        { "no running status",                   "90 3C 64 3D 64 C0 05 06",    { "90 3C 64", "C0 05" } },
        { "status interrupting a message",       "90 3C B0 07 7F",             { "B0 07 7F" } },
        { "unterminated sysex, then a status",   "F0 01 02 90 3C 64",          { "90 3C 64" } },
        { "unterminated sysex, then a sysex",    "F0 01 F0 02 F7",             { "F0 02 F7" } },
        { "real-time bytes inside a sysex",      "F0 01 F8 02 FE F7",          { "F8", "FE", "F0 01 02 F7" } },
        { "real-time bytes inside a message",    "90 FA 3C FF F9 64",          { "FA", "FF", "90 3C 64" } },
        { "stray end of sysex",                  "F7 80 3C F7 00 80 3C 00",    { "80 3C 00" } },
        { "undefined status bytes",              "F4 01 90 F5 3C 64 FD",       {} },
    };

    std::vector<Bytes> expectedMessages (const StreamCase& c)
    {
        std::vector<Bytes> messages;

        for (auto* text : c.expected)
            messages.push_back (hex (text));

        return messages;
    }
}

TEST (MidiStreamParser, CutsStreamsIntoWholeMessagesWhateverTheReadSizes)
{
    for (auto& c : streamCases)
    {
        auto stream = hex (c.stream);

        MessageLog whole;
        MidiStreamParser().push (stream.data(), stream.size(), 0, whole);
        EXPECT_EQ (whole.getMessages(), expectedMessages (c)) << c.what;

        MessageLog byByte;
        MidiStreamParser parser;

        // One parser takes the whole stream here, so a message begun in one push has to survive
        // into the next.
        for (auto byte : stream)
            parser.push (&byte, 1, 0, byByte);

        EXPECT_EQ (byByte.getMessages(), expectedMessages (c)) << c.what << ", byte by byte";
    }
}

TEST (MidiStreamParser, ReportsSysexProgressAfterEachReadThatAddsToIt)
{
    auto dump = sysex (6472);
    MessageLog log;
    MidiStreamParser parser;

    for (size_t start = 0; start < dump.size(); start += 1000)
    {
        parser.push (dump.data() + start, std::min<size_t> (1000, dump.size() - start), 0, log);

        if (start == 2000)
        {
            // The clock falls between two reads of the dump, when 3000 bytes have been pushed.
            const juce::uint8 clock = 0xf8;   // a read with no SysEx byte in it adds no progress
            parser.push (&clock, 1, 0, log);
        }
    }

    auto partials = log.getPartials();
    // Seven reads carry the 6472 bytes. The first six leave the dump open at 1000, 2000 and so on
    // up to 6000 bytes, each with a report; the last 472 bytes complete it and bring a message
    // instead.
    ASSERT_EQ (partials.size(), 6u);

    for (size_t i = 0; i < partials.size(); ++i)
    {
        EXPECT_EQ (partials[i].size(), (i + 1) * 1000);
        EXPECT_TRUE (std::equal (partials[i].begin(), partials[i].end(), dump.begin())) << "report " << i;
    }

    // F8 comes first because it is passed on at once, while the dump is still open.
    EXPECT_EQ (log.getMessages(), (std::vector<Bytes> { hex ("F8"), dump }));
}

TEST (MidiStreamParser, DropsASysexLongerThanTheLimitWhole)
{
    // The two sizes lie on either side of the limit: a dump of exactly maxSysexSize bytes, F0 and
    // F7 included, still passes.
    for (auto size : { MidiStreamParser::maxSysexSize, MidiStreamParser::maxSysexSize + 1 })
    {
        auto stream = sysex (size);
        // The program change shows that the parser finds its way again after a dropped dump.
        stream.insert (stream.end(), { 0xc0, 0x05 });

        MessageLog log;
        MidiStreamParser parser;

        for (size_t start = 0; start < stream.size(); start += 65536)
            parser.push (stream.data() + start, std::min<size_t> (65536, stream.size() - start), 0, log);

        auto messages = log.getMessages();
        ASSERT_FALSE (messages.empty());
        EXPECT_EQ (messages.back(), hex ("C0 05"));
        EXPECT_EQ (messages.size(), size <= MidiStreamParser::maxSysexSize ? 2u : 1u) << size;

        // A dump that is still open lacks at least its F7, so one that has already reached the
        // limit can no longer fit and must not be reported.
        for (auto& partial : log.getPartials())
            EXPECT_LT (partial.size(), MidiStreamParser::maxSysexSize);
    }
}

TEST (MidiStreamParser, ResetDropsTheIncompleteMessage)
{
    MessageLog log;
    MidiStreamParser parser;
    // Without the reset, 03 F7 would complete F0 01 02 03 F7. After it both bytes are strays, and
    // the note is the one message left.
    auto before = hex ("F0 01 02"), after = hex ("03 F7 90 3C 64");

    parser.push (before.data(), before.size(), 0, log);
    parser.reset();
    parser.push (after.data(), after.size(), 0, log);

    EXPECT_EQ (log.getMessages(), std::vector<Bytes> { hex ("90 3C 64") });
}

TEST (MidiStreamParser, TellsWholeMessagesFromAnythingElse)
{
    for (auto* whole : { "90 3C 64", "C0 05", "F6", "F8", "FF", "F0 F7", "F0 01 7F F7" })
    {
        auto bytes = hex (whole);
        EXPECT_TRUE (MidiStreamParser::isWholeMessage (bytes.data(), bytes.size())) << whole;
    }

    // Data bytes have their top bit clear, so 90 3C 80 has a status where its second data byte
    // belongs. FF 2F 00 is a meta event from MIDI files; on the wire FF is a message of one byte,
    // which makes the other two surplus.
    for (auto* broken : { "", "3C", "90 3C", "90 3C 64 00", "90 3C 80", "F0 01", "F0 01 90 F7", "F7", "F4", "F9", "FF 2F 00" })
    {
        auto bytes = hex (broken);
        EXPECT_FALSE (MidiStreamParser::isWholeMessage (bytes.data(), bytes.size())) << broken;
    }
}
