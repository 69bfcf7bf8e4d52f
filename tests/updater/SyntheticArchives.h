#pragma once

#include <juce_cryptography/juce_cryptography.h>
#include <vector>

/** Synthetic firmware archives for the tests: no real firmware is ever used. */
namespace synthetic
{
    struct Entry
    {
        juce::String name;
        juce::MemoryBlock bytes;
    };

    inline juce::MemoryBlock textBytes (const juce::String& text)
    {
        return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    /** A zip of the entries, stored (level 0) or deflated (1 to 9). */
    inline juce::MemoryBlock zip (const std::vector<Entry>& entries, int compressionLevel = 0)
    {
        juce::ZipFile::Builder builder;

        for (auto& entry : entries)
            builder.addEntry (new juce::MemoryInputStream (entry.bytes, true), compressionLevel, entry.name,
                              juce::Time (2024, 0, 1, 0, 0));

        juce::MemoryOutputStream out;
        builder.writeToStream (out, nullptr);
        return out.getMemoryBlock();
    }

    /** One line of the checksum list, as sha256sum writes it. */
    inline juce::String checksumLine (const juce::MemoryBlock& image, const juce::String& name)
    {
        return juce::SHA256 (image).toHexString() + " *" + name + "\n";
    }

    /** F0 04 06, data bytes that vary with `seed`, F7: a Tembrel firmware image of `size` bytes. */
    inline juce::MemoryBlock image (size_t size, int seed = 0)
    {
        juce::MemoryBlock bytes (size);
        auto* data = static_cast<juce::uint8*> (bytes.getData());

        for (size_t i = 0; i < size; ++i)
            data[i] = (juce::uint8) ((i * 5 + (size_t) seed) & 0x7F);

        data[0] = 0xF0;
        data[1] = 0x04;
        data[2] = 0x06;
        data[3] = 0x40;   // no command byte of the updater's
        data[size - 1] = 0xF7;
        return bytes;
    }

    /** tembrel-fw-<version>.syx and its .sha list, as a ".qfw" archive. */
    inline juce::MemoryBlock archive (const juce::String& version, const juce::MemoryBlock& firmware, int compressionLevel = 0)
    {
        auto name = "tembrel-fw-" + version;
        return zip ({ { name + ".syx", firmware }, { name + ".sha", textBytes (checksumLine (firmware, name + ".syx")) } },
                    compressionLevel);
    }

    //==============================================================================
    inline juce::uint32 readLE32 (const juce::MemoryBlock& bytes, size_t at)
    {
        return juce::ByteOrder::littleEndianInt (static_cast<const char*> (bytes.getData()) + at);
    }

    inline void writeLE32 (juce::MemoryBlock& bytes, size_t at, juce::uint32 value)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + (size_t) i] = (char) ((value >> (8 * i)) & 0xFF);
    }

    /** The offset of each central directory header of a zip without a comment. */
    inline std::vector<size_t> directoryHeaders (const juce::MemoryBlock& zipBytes)
    {
        auto end = zipBytes.getSize() - 22;
        std::vector<size_t> headers;

        for (auto at = (size_t) readLE32 (zipBytes, end + 16); at < end;
             at += 46 + (size_t) (readLE32 (zipBytes, at + 28) & 0xFFFF) + (readLE32 (zipBytes, at + 30) & 0xFFFF)
                  + (readLE32 (zipBytes, at + 32) & 0xFFFF))
            headers.push_back (at);

        return headers;
    }

    /** The zip with the size it claims for the entry `name` (uncompressed, in the directory) changed. */
    inline juce::MemoryBlock withClaimedSize (juce::MemoryBlock zipBytes, const juce::String& name, juce::uint32 claimed)
    {
        for (auto header : directoryHeaders (zipBytes))
        {
            auto nameLength = (int) (readLE32 (zipBytes, header + 28) & 0xFFFF);

            if (juce::String::fromUTF8 (static_cast<const char*> (zipBytes.getData()) + header + 46, nameLength) == name)
                writeLE32 (zipBytes, header + 24, claimed);
        }

        return zipBytes;
    }

    /** A program with a zip appended, its offsets moved to count from the start of the program. */
    inline juce::MemoryBlock appendZip (const juce::MemoryBlock& program, juce::MemoryBlock zipBytes)
    {
        auto shift = (juce::uint32) program.getSize();

        for (auto header : directoryHeaders (zipBytes))
            writeLE32 (zipBytes, header + 42, readLE32 (zipBytes, header + 42) + shift);

        auto end = zipBytes.getSize() - 22;
        writeLE32 (zipBytes, end + 16, readLE32 (zipBytes, end + 16) + shift);

        juce::MemoryBlock joined (program);
        joined.append (zipBytes.getData(), zipBytes.getSize());
        return joined;
    }

    inline juce::File write (const juce::File& file, const juce::MemoryBlock& bytes)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    }
}
