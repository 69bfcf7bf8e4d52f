/*
 * Pins down the exact bytes and text of the port-sharing messages, and how strictly they are read
 * back. Helpers build a tree or a raw payload, which tests pass through valueTreeToMemoryBlock and
 * memoryBlockToValueTree; the typed readers then give a value or an empty optional. Bad input is
 * made at two levels: well-formed trees with wrong properties, and hand-written bytes that are no
 * acceptable tree at all. The last test stands apart and checks how repeated port names are
 * numbered. The tests share helpers but no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "PortSharing/QuorPortNames.h"
#include "PortSharing/QuorPortSharingMessages.h"
#include "TembrelPortHandlerNames.h"

using Messages = QuorPortSharingMessages;

namespace
{
    std::vector<juce::uint8> bytesOf (const juce::MemoryBlock& block)
    {
        // Unsigned bytes are needed for the comparisons: MemoryBlock hands out plain char, in
        // which 0x90 may be negative.
        auto* data = static_cast<const juce::uint8*> (block.getData());
        return { data, data + block.getSize() };
    }

    std::vector<juce::uint8> bytesOf (const juce::MidiMessage& midi)
    {
        return { midi.getRawData(), midi.getRawData() + midi.getRawDataSize() };
    }

    // Takes ints so that a test can mix characters and numbers above 0x7f in one list without
    // narrowing errors; each is cut to a byte below.
    juce::MemoryBlock blockOf (std::initializer_list<int> bytes)
    {
        juce::MemoryBlock block;

        for (auto b : bytes)
        {
            auto byte = (juce::uint8) b;
            block.append (&byte, 1);
        }

        return block;
    }

    // The size counts the 0xf0 and 0xf7 that createSysExMessage puts around the body, so 6472
    // gives a body of 6470 bytes. It must be at least 2, or the subtraction wraps.
    juce::MidiMessage sysexOfSize (int size)
    {
        std::vector<juce::uint8> body ((size_t) size - 2);

        // Staying below 128 keeps every body byte a legal SysEx data byte.
        for (size_t i = 0; i < body.size(); ++i)
            body[i] = (juce::uint8) (i % 128);

        return juce::MidiMessage::createSysExMessage (body.data(), (int) body.size());
    }

    /** A "MidiMessage" whose "MidiData" holds the given text. */
    juce::ValueTree midiTreeWithText (const juce::String& text)
    {
        return juce::ValueTree (Messages::midiMessage).setProperty (Messages::midiData, text, nullptr);
    }

    // Encodes the bytes directly instead of going through juce::MidiMessage, so that broken
    // messages can be put in a tree too.
    juce::ValueTree midiTreeWithBytes (std::vector<juce::uint8> bytes)
    {
        return midiTreeWithText (juce::MemoryBlock (bytes.data(), bytes.size()).toBase64Encoding());
    }

    // Serialises and strictly parses the tree, so what a test then reads has kept only what the
    // byte form carries, including whether a property was a number or a text.
    juce::ValueTree throughTheWire (const juce::ValueTree& tree)
    {
        return Messages::memoryBlockToValueTree (Messages::valueTreeToMemoryBlock (tree));
    }
}

//==============================================================================
TEST (PortSharingMessages, NoteOnTravelsWithItsChannelAndTheFrameworksBase64)
{
    // The framework's Base64 writes the byte count, a dot, then six bits per character from the
    // low bits up, with '.' as 0, 'A' as 1 and 'a' as 27. For 90 3c 7f the groups are 16, 50, 51
    // and 31, which gives "3.Pxye".
    auto noteOn = juce::MidiMessage::noteOn (1, 0x3c, (juce::uint8) 0x7f);
    auto toProgram = Messages::createMidiMessageWithChannel (noteOn);

    EXPECT_TRUE (toProgram.hasType ("MidiMessage"));
    EXPECT_EQ (toProgram.getNumProperties(), 2);
    // The type matters as well as the value: the reader refuses a channel that arrives as text.
    EXPECT_TRUE (toProgram["Channel"].isInt());
    EXPECT_EQ ((int) toProgram["Channel"], 1);
    EXPECT_EQ (toProgram["MidiData"].toString(), "3.Pxye");

    // This form carries no channel property; the channel is then found only in the status byte.
    auto toPlugin = Messages::createMidiMessage (noteOn);
    EXPECT_EQ (toPlugin.getNumProperties(), 1);
    EXPECT_EQ (toPlugin["MidiData"].toString(), "3.Pxye");
}

TEST (PortSharingMessages, InitSerialisesToItsSevenBytes)
{
    // The name takes four bytes and its closing zero one. The property count and the child count
    // follow, and a count of zero is a single zero byte, so 4 + 1 + 1 + 1 = 7.
    auto payload = Messages::valueTreeToMemoryBlock (Messages::createEmpty (Messages::init));
    EXPECT_EQ (bytesOf (payload), (std::vector<juce::uint8> { 0x69, 0x6e, 0x69, 0x74, 0x00, 0x00, 0x00 }));
}

TEST (PortSharingMessages, EveryMessageSurvivesTheRoundTrip)
{
    // The list covers the edges too: channel 16 as the highest one, a SysEx of 6472 bytes, a name
    // with a non-ASCII letter, and types without properties.
    const juce::ValueTree messages[] {
        Messages::createMidiMessageWithChannel (juce::MidiMessage::controllerEvent (16, 7, 100)),
        Messages::createMidiMessage (juce::MidiMessage::controllerEvent (16, 7, 100)),
        Messages::createMidiMessage (sysexOfSize (6472)),
        Messages::createMidiMessagePartial (4096),
        Messages::createOpenPort (Messages::openMidiIn, "Quor Tembrel 2"),
        Messages::createOpenPort (Messages::openMidiOut, juce::String::fromUTF8 ("Sortie \xc3\xa9")),
        Messages::createString ("openMidiOut-FAIL"),
        Messages::createEmpty (Messages::rescanMidiPorts),
        Messages::createEmpty (Messages::init),
        Messages::createEmpty (Messages::quit),
        Messages::createEmpty (Messages::slaveConnected),
    };

    for (const auto& message : messages)
    {
        auto payload = Messages::valueTreeToMemoryBlock (message);
        auto strict = Messages::memoryBlockToValueTree (payload);

        // Two comparisons are made: the strict reader must give back the tree that went in, and
        // must agree with the framework's own reader on the same bytes. Being stricter may not
        // change the meaning of a good message.
        EXPECT_TRUE (strict.isEquivalentTo (message)) << message.getType().toString();
        EXPECT_TRUE (strict.isEquivalentTo (juce::ValueTree::readFromData (payload.getData(), payload.getSize())));
    }
}

TEST (PortSharingMessages, SysexTravelsWholeWithoutAChannel)
{
    auto dump = sysexOfSize (6472);
    auto tree = throughTheWire (Messages::createMidiMessageWithChannel (dump));

    // SysEx has no channel, so none is written even by the function that adds one for channel
    // messages.
    EXPECT_FALSE (tree.hasProperty ("Channel"));
    auto midi = Messages::readMidiMessage (tree);
    ASSERT_TRUE (midi.has_value());
    EXPECT_EQ (bytesOf (*midi), bytesOf (dump));
}

TEST (PortSharingMessages, ChannelIsAppliedToChannelMessagesOnly)
{
    // A void channel stands for a tree without the property, and an empty expected value for a
    // message that must be refused.
    struct Case { std::vector<juce::uint8> bytes; juce::var channel; std::optional<std::vector<juce::uint8>> expected; };

    // A channel from 1 to 16 replaces the low four bits of the status byte: 0xb0 with 5 becomes
    // 0xb0 + 4 = 0xb4, and 0x9f with 1 loses its old channel and becomes 0x90. 0xf8 has no channel
    // bits to replace and stays as it is. A channel of 0 or 17, or one given as text, refuses the
    // whole message instead of being clamped or ignored.
    const Case cases[] {
        { { 0xb0, 0x07, 0x64 }, 5,      std::vector<juce::uint8> { 0xb4, 0x07, 0x64 } },
        { { 0x9f, 0x3c, 0x7f }, 1,      std::vector<juce::uint8> { 0x90, 0x3c, 0x7f } },
        { { 0xf8 },             5,      std::vector<juce::uint8> { 0xf8 } },
        { { 0xb0, 0x07, 0x64 }, {},     std::vector<juce::uint8> { 0xb0, 0x07, 0x64 } },
        { { 0xb0, 0x07, 0x64 }, 0,      std::nullopt },
        { { 0xb0, 0x07, 0x64 }, 17,     std::nullopt },
        { { 0xb0, 0x07, 0x64 }, "5",    std::nullopt },
    };

    for (const auto& c : cases)
    {
        auto tree = midiTreeWithBytes (c.bytes);

        if (! c.channel.isVoid())
            tree.setProperty (Messages::channel, c.channel, nullptr);

        auto midi = Messages::readMidiMessage (throughTheWire (tree));
        // Both optionals agree past this point, so c.expected holds a value whenever midi does.
        ASSERT_EQ (midi.has_value(), c.expected.has_value()) << c.channel.toString();

        if (midi)
        {
            EXPECT_EQ (bytesOf (*midi), *c.expected);
        }
    }
}

TEST (PortSharingMessages, BadMidiDataIsDroppedNeverBuilt)
{
    // Three bytes need exactly four characters, so "3.Pxy" is one short and "3.Pxyee" one too
    // long. The large counts matter for arithmetic: 4294967299 is 2^32 + 3 and would look like a
    // correct 3 if cut to 32 bits, while 999999999 claims almost a gigabyte for one character.
    const juce::String badTexts[] {
        "", "3Pxye", ".Pxye", "3.", "3.Pxy", "3.Pxyee", "3.Px-e", "-3.Pxye", " 3.Pxye", "0.",
        "999999999.A", "4294967299.Pxye", "99999999999999999999.Pxye", juce::String::repeatedString ("A", 100000),
    };

    for (const auto& text : badTexts)
        EXPECT_FALSE (Messages::readMidiMessage (throughTheWire (midiTreeWithText (text))).has_value()) << text;

    // These are encoded correctly, so the refusal has to come from checking the MIDI bytes
    // themselves.
    const std::vector<juce::uint8> badMessages[] {
        { 0x3c },                   // no status byte
        { 0x90, 0x3c },             // short
        { 0x90, 0x3c, 0x7f, 0x00 }, // two messages' worth
        { 0x90, 0x3c, 0x80 },       // a status byte as data
        { 0xf0, 0x04, 0x06 },       // SysEx without its end
        { 0xf0, 0x04, 0x86, 0xf7 }, // SysEx with a status byte inside
        { 0xf7 },                   // an end without a start
    };

    for (const auto& bytes : badMessages)
        EXPECT_FALSE (Messages::readMidiMessage (throughTheWire (midiTreeWithBytes (bytes))).has_value());

    // A missing property and a number in place of the text are refused as well.
    EXPECT_FALSE (Messages::readMidiMessage (juce::ValueTree (Messages::midiMessage)).has_value());
    EXPECT_FALSE (Messages::readMidiMessage (juce::ValueTree (Messages::midiMessage).setProperty (Messages::midiData, 3, nullptr)).has_value());
}

TEST (PortSharingMessages, PartialCountMustBeANonNegativeInteger)
{
    // Zero is a valid count and differs from a refusal: an empty optional does not compare equal
    // to 0.
    EXPECT_EQ (Messages::readBytesSoFar (throughTheWire (Messages::createMidiMessagePartial (0))), 0);
    EXPECT_EQ (Messages::readBytesSoFar (throughTheWire (Messages::createMidiMessagePartial (6000))), 6000);
    EXPECT_FALSE (Messages::readBytesSoFar (throughTheWire (Messages::createMidiMessagePartial (-1))).has_value());
    // Without the property there is no count, and it is not taken as zero.
    EXPECT_FALSE (Messages::readBytesSoFar (juce::ValueTree (Messages::midiMessagePartial)).has_value());
}

// Each property is a name with its zero, then a length that counts one type marker plus the data.
// In the first binary row 0x01 0x05 means 5: the marker and four bytes.
TEST (PortSharingMessages, PayloadsThatAreNoFlatTreeAreRefused)
{
    // Counts and lengths use the framework's compressed form: one byte tells how many value bytes
    // follow, its top bit is the sign, and the value starts with its low byte. So 0x04 0xff 0xff
    // 0xff 0x7f is 2147483647, claimed here by a payload of eight bytes, and 0x81 0x01 is -1.
    const juce::MemoryBlock payloads[] {
        {},
        Messages::createKeepAlive (tembrelPortHandlerNames().keepAliveText),
        blockOf ({ 'i', 'n', 'i', 't', 0 }),                                // counts missing
        blockOf ({ 'i', 'n', 'i', 't', 0, 0, 0, 0 }),                       // a byte too many
        blockOf ({ 0, 0, 0 }),                                              // no type
        blockOf ({ 'x', 0, 0x04, 0xff, 0xff, 0xff, 0x7f, 0 }),              // two billion properties
        blockOf ({ 'x', 0, 0x81, 0x01, 0 }),                                // a negative count
        blockOf ({ 'x', 0, 0, 0x04, 0xff, 0xff, 0xff, 0x7f }),              // two billion children
        blockOf ({ 'x', 0, 0, 0x01, 0x01, 'y', 0, 0, 0 }),                  // a child
        blockOf ({ 'x', 0, 0x01, 'p', 0, 0x01, 0x05, 0x08, 1, 2, 3, 4, 0 }),        // a binary var
        blockOf ({ 'x', 0, 0x01, 'p', 0, 0x01, 0x09, 0x04, 0xff, 0xff, 0xff, 0x7f, 0 }), // a binary var claiming 2 GB
        blockOf ({ 'x', 0, 0x01, 'p', 0, 0x01, 0x04, 0x01, 1, 2, 3, 0 }),           // an int of three bytes
        blockOf ({ 'x', 0, 0x01, 'p', 0, 0x01, 0x03, 0x05, 'a', 'b', 0 }),          // a text without its zero
        blockOf ({ 'x', 0, 0x01, 'p', 0, 0x01, 0x04, 0x05, 0xc3, 0x28, 0, 0 }),     // a text that is no UTF-8
        blockOf ({ 'x', 0, 0x01, 'p', 0, 0x01, 0x0a, 0x04, 1, 2, 3, 4, 5, 6, 7, 8, 0 }), // a double
    };

    for (const auto& payload : payloads)
        EXPECT_FALSE (Messages::memoryBlockToValueTree (payload).isValid()) << juce::String::toHexString (payload.getData(), (int) payload.getSize());
}

TEST (PortSharingMessages, DeeplyNestedGarbageIsRefusedWithoutRecursing)
{
    // Under the framework's own reader this chain of children would recurse once per link.
    juce::MemoryOutputStream chain;

    for (int i = 0; i < 200000; ++i)
        chain.write ("a\0\0\x01", 4);

    EXPECT_FALSE (Messages::memoryBlockToValueTree (chain.getMemoryBlock()).isValid());
}

//==============================================================================
TEST (QuorPortNames, RepeatedNamesAreNumberedInListOrder)
{
    using Names = juce::StringArray;
    // Numbering starts at 2 and counts equal names only, so a different name in between does not
    // disturb it. Case counts: "X" and "x" are different names. In the "X 2" row the second entry
    // has already become "X 2" when the third is compared, so that one gets a number of its own.
    const std::pair<Names, Names> cases[] {
        { { "X", "X" },             { "X", "X 2" } },
        { { "X", "X", "X" },        { "X", "X 2", "X 3" } },
        { { "X", "Y", "X" },        { "X", "Y", "X 2" } },
        { { "X", "x" },             { "X", "x" } },
        { { "X", "X", "X 2" },      { "X", "X 2", "X 2 2" } },   // a later position compares as it then stands
        { {},                       {} },
    };

    for (const auto& [names, expected] : cases)
        EXPECT_EQ (QuorPortNames::numberDuplicates (names), expected) << names.joinIntoString (",");
}
