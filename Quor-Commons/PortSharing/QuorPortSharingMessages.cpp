/*
 * Turns messages into bytes for the other process and reads them back under strict checks. Writers
 * build a one-level ValueTree, with MIDI as base-64 text, and valueTreeToMemoryBlock() serialises
 * it. On the way in, FlatTreeReader first checks the binary layout, then readMidiMessage() or
 * readBytesSoFar() checks the property it needs. Sizes and counts are tested against the bytes at
 * hand before they are used, and a failed test gives an invalid tree or an empty optional.
 */
#include "QuorPortSharingMessages.h"

#include "MidiStreamParser.h"

#include <algorithm>
#include <climits>

namespace
{
    /** Reads the flat trees that ValueTree::writeToStream makes, and nothing else. The framework's
        own reader trusts the counts and sizes in the data: garbage could make it allocate gigabytes
        or recurse until the stack ends. */
    class FlatTreeReader
    {
    public:
        // Keeps a pointer into the block without copying it, so the block must outlive the reader.
        explicit FlatTreeReader (const juce::MemoryBlock& block)
            : data (static_cast<const juce::uint8*> (block.getData())), size (block.getSize())
        {
        }

        juce::ValueTree read()
        {
            // The layout is type, property count, name and value pairs, child count. An "init"
            // message takes 7 bytes: four letters and their zero, then two zero counts of one byte
            // each.
            auto type = readText();
            auto numProperties = readCount();

            if (! type || ! numProperties || *numProperties > maxProperties)
                return {};

            juce::ValueTree tree { juce::Identifier (*type) };

            for (int i = 0; i < *numProperties; ++i)
            {
                auto propertyName = readText();
                // Without a name no value is read, so one test below covers both failures.
                auto value = propertyName ? readValue() : std::nullopt;

                if (! value)
                    return {};

                tree.setProperty (*propertyName, *value, nullptr);
            }

            auto numChildren = readCount();
            // A child, or a byte left over after the child count, makes the whole payload invalid.
            return numChildren == 0 && position == size ? tree : juce::ValueTree();
        }

    private:
        static constexpr int maxProperties = 8;
        static constexpr size_t maxTextSize = 64;
        static constexpr juce::uint8 intMarker = 1, stringMarker = 5;   // the framework's var markers

        /** Zero-terminated, non-empty, UTF-8: a type or a property name. */
        std::optional<juce::String> readText()
        {
            auto start = data + position;
            // The search stops at the block's end; reaching it means the terminating zero is
            // missing.
            auto end = std::find (start, data + size, 0);
            auto length = (size_t) (end - start);

            if (end == data + size || length == 0 || length > maxTextSize || ! isUtf8 (start, length))
                return {};

            position += length + 1;
            return juce::String::fromUTF8 (reinterpret_cast<const char*> (start), (int) length);
        }

        /** The framework's compressed integer, here never negative. */
        std::optional<int> readCount()
        {
            if (position >= size)
                return {};

            // The first byte tells how many value bytes follow, lowest first: 2, 0x2C, 0x01 reads
            // as 300, and a lone 0 as zero.
            auto numBytes = (size_t) data[position++];

            // position never exceeds size, so the subtraction cannot wrap.
            if (numBytes > 4 || size - position < numBytes)   // also refuses the sign bit
                return {};

            juce::uint32 value = 0;

            for (size_t i = 0; i < numBytes; ++i)
                value |= (juce::uint32) data[position++] << (8 * i);

            // Four value bytes can hold more than an int, and the cast below would turn such a
            // count negative.
            if (value > (juce::uint32) INT_MAX)
                return {};

            return (int) value;
        }

        /** An integer or a text var; the messages use no other kind. */
        std::optional<juce::var> readValue()
        {
            auto numBytes = readCount();

            // The size counts the marker byte too, so it is at least 1; an integer has size 5, one
            // marker and four bytes.
            if (! numBytes || *numBytes < 1 || (size_t) *numBytes > size - position)
                return {};

            auto marker = data[position];
            auto body = data + position + 1;
            auto bodySize = (size_t) *numBytes - 1;
            // Steps over the whole value before its kind is known; marker and body were taken from
            // the old position.
            position += (size_t) *numBytes;

            if (marker == intMarker && bodySize == 4)
                return juce::var ((int) juce::ByteOrder::littleEndianInt (body));

            // The first zero must be the last byte, since an earlier one would end the text early.
            // Testing bodySize first keeps bodySize - 1 from wrapping.
            if (marker == stringMarker && bodySize > 0 && std::find (body, body + bodySize, 0) == body + bodySize - 1
                 && isUtf8 (body, bodySize - 1))
                return juce::var (juce::String::fromUTF8 (reinterpret_cast<const char*> (body), (int) bodySize - 1));

            return {};
        }

        static bool isUtf8 (const juce::uint8* text, size_t length)
        {
            return juce::CharPointer_UTF8::isValidString (reinterpret_cast<const char*> (text), (int) length);
        }

        const juce::uint8* data;
        size_t size, position = 0;
    };

    juce::String toBase64 (const juce::MidiMessage& midi)
    {
        // The form is the byte count, a dot and six-bit characters: three MIDI bytes give "3." and
        // four characters.
        return juce::MemoryBlock (midi.getRawData(), (size_t) midi.getRawDataSize()).toBase64Encoding();
    }

    // The dot is also a digit here, the one for zero, so it can occur again after the separator.
    const juce::String base64Alphabet (".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+");

    /** The bytes, when the text is the framework's base-64 form of at most maxBytes bytes. Checked
        before decoding, since the framework's decoder trusts the count in front (and allocates it). */
    std::optional<juce::MemoryBlock> decodeBase64 (const juce::String& text, size_t maxBytes)
    {
        // The first dot is the separator; later ones belong to the data.
        auto dot = text.indexOfChar ('.');
        auto count = text.substring (0, dot);
        auto groups = text.substring (dot + 1);

        // At least one digit and at most nine, so the number read below cannot overflow.
        if (dot < 1 || dot > 9 || ! count.containsOnly ("0123456789") || ! groups.containsOnly (base64Alphabet))
            return {};

        auto numBytes = (size_t) count.getLargeIntValue();

        // The character count is the bits divided by six, rounded up: 1 byte needs (8 + 5) / 6 = 2
        // characters, 3 bytes need 29 / 6 = 4.
        if (numBytes > maxBytes || (size_t) groups.length() != (numBytes * 8 + 5) / 6)
            return {};

        juce::MemoryBlock bytes;

        if (! bytes.fromBase64Encoding (text))
            return {};

        return bytes;
    }
}

//==============================================================================
juce::MemoryBlock QuorPortSharingMessages::valueTreeToMemoryBlock (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream stream (256);
    tree.writeToStream (stream);
    return stream.getMemoryBlock();
}

juce::ValueTree QuorPortSharingMessages::memoryBlockToValueTree (const juce::MemoryBlock& payload)
{
    return FlatTreeReader (payload).read();
}

juce::MemoryBlock QuorPortSharingMessages::createKeepAlive (const juce::String& text)
{
    // With no zero byte in it, readText() finds no end and the receiver gets an invalid tree.
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

//==============================================================================
juce::ValueTree QuorPortSharingMessages::createMidiMessage (const juce::MidiMessage& midi)
{
    return juce::ValueTree (midiMessage).setProperty (midiData, toBase64 (midi), nullptr);
}

juce::ValueTree QuorPortSharingMessages::createMidiMessageWithChannel (const juce::MidiMessage& midi)
{
    juce::ValueTree tree (midiMessage);

    // getChannel() is 0 for system messages, which therefore travel without the property.
    if (midi.getChannel() > 0)
        tree.setProperty (channel, midi.getChannel(), nullptr);

    return tree.setProperty (midiData, toBase64 (midi), nullptr);
}

juce::ValueTree QuorPortSharingMessages::createMidiMessagePartial (int bytesSoFar)
{
    return juce::ValueTree (midiMessagePartial).setProperty (numBytesSoFar, bytesSoFar, nullptr);
}

juce::ValueTree QuorPortSharingMessages::createOpenPort (const juce::Identifier& openType, const juce::String& portName)
{
    return juce::ValueTree (openType).setProperty (name, portName, nullptr);
}

juce::ValueTree QuorPortSharingMessages::createString (const juce::String& text)
{
    return juce::ValueTree (stringMessage).setProperty (message, text, nullptr);
}

juce::ValueTree QuorPortSharingMessages::createEmpty (const juce::Identifier& type)
{
    return juce::ValueTree (type);
}

//==============================================================================
std::optional<juce::MidiMessage> QuorPortSharingMessages::readMidiMessage (const juce::ValueTree& tree)
{
    // A missing property reads as a void var, which is no string and so ends as nothing.
    const auto& text = tree[midiData];
    auto bytes = text.isString() ? decodeBase64 (text.toString(), MidiStreamParser::maxSysexSize) : std::nullopt;

    // Checked before the MidiMessage is built from these raw bytes.
    if (! bytes || ! MidiStreamParser::isWholeMessage (bytes->getData(), bytes->getSize()))
        return {};

    juce::MidiMessage midi (bytes->getData(), (int) bytes->getSize(), 0.0);

    // Without the property the channel in the status byte stands.
    if (! tree.hasProperty (channel))
        return midi;

    const auto& wanted = tree[channel];

    if (! wanted.isInt() || (int) wanted < 1 || (int) wanted > 16)
        return {};

    // Channels count from 1 here: 3 turns a status byte of 0x90 into 0x92.
    midi.setChannel ((int) wanted);   // leaves system messages as they are
    return midi;
}

std::optional<int> QuorPortSharingMessages::readBytesSoFar (const juce::ValueTree& tree)
{
    const auto& count = tree[numBytesSoFar];

    if (! count.isInt() || (int) count < 0)
        return {};

    return (int) count;
}
