/*
 * Converts between packed SysEx dumps and 16-bit words, and keeps a preset's words, its encoded
 * dump and its file together. Bytes from a file, a memory block or a MIDI message all end in
 * unpackWords(), after which the checksum is computed afresh. Edits touch the words alone, so
 * fillMemoryFromPreset() must run before the dump is read or sent; writePresetToFile() does that
 * itself. The decoder's phase and first byte are members, shared by the fast and the bytewise
 * decoding loops.
 */
#include "SysexReader.h"
#include "QuorConverters.h"
#include "QuorFileReader.h"
#include "QuorFileWriter.h"

#include <cstring>
#include <iostream>

SysexReader::SysexReader()
{
    setPresetName ({});
    // Zeros for now: the dump holds no encoded preset until fillMemoryFromPreset() runs.
    dump.setSize ((size_t) dumpSize, true);
}

SysexReader::SysexReader (const juce::File& presetFile)
    : file (presetFile)
{
    if (file.existsAsFile())
        fillPresetFromFile();
}

void SysexReader::fillPresetFromFile()
{
    juce::MemoryBlock bytes;

    if (! QuorFileReader::read (file, largestPresetFile, bytes))
    {
        std::cout << "Could not parse sysex file" << std::endl;
        return;
    }

    fillPresetFromMemory (bytes);
}

void SysexReader::fillPresetFromMemory (const juce::MemoryBlock& bytes)
{
    dump = bytes;

    // An empty block empties the dump but leaves the words as they were.
    if (bytes.isEmpty())
        return;

    unpackWords (bytes, words, (size_t) numWords);
    // The received checksum is replaced, not compared. A short dump leaves the words it does not
    // reach at their earlier values.
    ComputePresetChecksum();
}

void SysexReader::fillPresetFromSysex (const juce::MidiMessage& message)
{
    fillPresetFromMemory (juce::MemoryBlock (message.getRawData(), (size_t) message.getRawDataSize()));
}

int SysexReader::fillGlobalsFromMemory (const juce::MemoryBlock& bytes)
{
    dump = bytes;
    size_t stored = 0;

    if (bytes.getSize() >= 5)
    {
        // Byte 4 is a signed difference from 166 words: 2 gives 168, and 0xFE counts as -2 and
        // gives 164. The clamp keeps the count inside the globals array.
        auto count = 166 + (int) (juce::int8) bytes[4];
        stored = unpackWords (bytes, globals, (size_t) juce::jlimit (0, numGlobalWords, count));
    }

    ComputePresetChecksum();
    return (int) stored;
}

void SysexReader::fillGlobalsFromSysex (const juce::MidiMessage& message)
{
    fillGlobalsFromMemory (juce::MemoryBlock (message.getRawData(), (size_t) message.getRawDataSize()));
}

// The stores are unchecked, so callers must keep maxWords within N.
template <size_t N>
size_t SysexReader::unpackWords (const juce::MemoryBlock& bytes, std::array<juce::uint16, N>& target, size_t maxWords)
{
    auto* data = static_cast<const juce::uint8*> (bytes.getData());
    auto size = bytes.getSize();
    size_t decodedBytes = 0, storedWords = 0, p = 0;
    juce::uint8 high = 0;

    // Whole groups after a header that starts with F0 decode a word at a time, as long as no F0
    // or F7 interrupts them; the byte loop below takes over from there, with the same result.
    if (size > (size_t) headerSize && data[0] == 0xf0 && std::memchr (data + 1, 0xf0, headerSize - 1) == nullptr
        && std::memchr (data + 1, 0xf7, headerSize - 1) == nullptr)
    {
        for (p = headerSize; p + 3 <= size && storedWords < maxWords; p += 3)
        {
            auto b0 = data[p], b1 = data[p + 1], b2 = data[p + 2];

            if (b0 == 0xf0 || b0 == 0xf7 || b1 == 0xf0 || b1 == 0xf7 || b2 == 0xf0 || b2 == 0xf7)
                break;

            auto hi = (juce::uint8) ((b0 << 4) | ((b1 >> 2) & 0x3f));
            auto lo = (juce::uint8) (b2 | (b1 << 6));
            target[storedWords++] = (juce::uint16) ((hi << 8) | lo);
            // Leaves the member as sx_decode() would after the same group.
            decodeFirst = b1;
        }

        decodePhase = 0;

        if (p == (size_t) headerSize)
            p = 0;   // nothing decoded: let the byte loop see the header's F0 as usual
    }

    for (; p < size && storedWords < maxWords; ++p)
    {
        auto x = data[p];

        if (x == 0xf0)
            decodePhase = 0;

        juce::uint8 decoded = 0;

        if (p >= (size_t) headerSize && sx_decode (x, decoded))
        {
            // Two decoded bytes make a word, high byte first; a lone high byte at the end is not
            // stored.
            if ((decodedBytes++ & 1) == 0)
                high = decoded;
            else
                target[storedWords++] = (juce::uint16) ((high << 8) | decoded);
        }

        if (x == 0xf7)
            break;
    }

    return storedWords;
}

bool SysexReader::sx_decode (juce::uint8 byte, juce::uint8& decoded)
{
    // Three packed bytes give two: 4A 2F 0D yields AB, then CD. The cast to eight bits drops the
    // first byte's 0x40.
    auto phase = decodePhase;
    decodePhase = (juce::uint8) ((decodePhase + 1) % 3);

    switch (phase)
    {
        case 0:
            decodeFirst = byte;
            return false;
        case 1:
            decoded = (juce::uint8) ((decodeFirst << 4) | ((byte >> 2) & 0x3f));
            decodeFirst = byte;
            return true;
        default:
            decoded = (juce::uint8) (byte | (decodeFirst << 6));
            return true;
    }
}

void SysexReader::fillMemoryFromPreset()
{
    dump.setSize ((size_t) dumpSize);
    auto* d = static_cast<juce::uint8*> (dump.getData());
    const auto header = InstrumentProtocol::presetFileHeader();
    std::memcpy (d, header.getData(), header.getSize());
    // A SysEx data byte carries seven bits; the word itself travels whole in its own triple.
    d[4] = (juce::uint8) (words[130] & 0x7f);

    for (auto w : words)
    {
        // d moves on before the writes, hence the offsets of headerSize less 3. Word 0xABCD
        // becomes 4A 2F 0D.
        d += 3;
        d[headerSize - 3] = (juce::uint8) ((w >> 12) | 0x40);
        d[headerSize - 2] = (juce::uint8) ((w >> 6) & 0x3f);
        d[headerSize - 1] = (juce::uint8) (w & 0x3f);
    }

    // The 132 groups have moved d by 396 bytes, so this lands right after the last one.
    d[headerSize] = 0xf7;
}

void SysexReader::ComputePresetChecksum()
{
    // Zeroed first so that the old checksum does not count. Afterwards all words add up to 0
    // modulo 65536: a sum of 0x1234 stores 0xEDCC.
    words[checksumWord] = 0;
    juce::uint16 sum = 0;

    for (auto w : words)
        sum = (juce::uint16) (sum + w);

    words[checksumWord] = (juce::uint16) (0x10000 - sum);
}

bool SysexReader::writePresetToFile (const juce::File& target)
{
    // The checksum comes first because setWord() leaves it stale and the dump encodes it with the
    // other words.
    ComputePresetChecksum();
    fillMemoryFromPreset();
    return QuorFileWriter::replaceWithData (target, dump.getData(), dump.getSize());
}

bool SysexReader::writePresetToFile()
{
    return writePresetToFile (file);
}

void SysexReader::setPresetName (const juce::String& name)
{
    auto legal = QuorConverters::createLegalPresetName (name).paddedRight (' ', nameLength);

    // Words 1 to 16 take one character each; the padding overwrites what is left of a longer
    // earlier name.
    for (int i = 0; i < nameLength; ++i)
        words[(size_t) (1 + i)] = (juce::uint16) legal[i];

    ComputePresetChecksum();
}

juce::String SysexReader::getPresetName() const
{
    juce::String name;

    for (int i = 1; i <= nameLength; ++i)
        if (words[(size_t) i] != 0)
            name += (juce::juce_wchar) words[(size_t) i];

    return QuorConverters::createLegalPresetName (name).trimEnd();
}

void SysexReader::setPresetCategory (int category)
{
    words[17] = (juce::uint16) category;
    ComputePresetChecksum();
}

int SysexReader::getPresetCategory() const
{
    // The word is unsigned, so a category set as -1 is stored as 65535 and reads back as 128.
    return words[17] > 128 ? 128 : (int) words[17];
}
