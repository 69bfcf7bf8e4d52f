#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <array>

#include "InstrumentProtocol.h"

/** One sound of the instrument: 132 16-bit words, with the 420-byte SysEx dump that carries
    them, the preset file they came from, and the words of the last global-settings dump. */
class SysexReader
{
public:
    static constexpr int numWords = 132;
    static constexpr int numGlobalWords = 168;
    static constexpr int dumpSize = InstrumentProtocol::presetDumpSize;
    static constexpr int headerSize = InstrumentProtocol::dumpHeaderSize;
    static constexpr int checksumWord = 131;
    static constexpr int nameLength = 16;
    /** Far above a preset's 420 bytes: a larger file is no preset and is never read into memory. */
    static constexpr juce::int64 largestPresetFile = 65536;

    SysexReader();
    explicit SysexReader (const juce::File& presetFile);

    void fillPresetFromFile();
    void fillPresetFromMemory (const juce::MemoryBlock& bytes);
    void fillPresetFromSysex (const juce::MidiMessage& message);
    /** Returns how many global words the dump carried. */
    int fillGlobalsFromMemory (const juce::MemoryBlock& bytes);
    void fillGlobalsFromSysex (const juce::MidiMessage& message);
    void fillMemoryFromPreset();
    void ComputePresetChecksum();

    bool writePresetToFile (const juce::File& target);
    bool writePresetToFile();

    void setPresetName (const juce::String& name);
    juce::String getPresetName() const;
    void setPresetCategory (int category);
    int getPresetCategory() const;

    using Words = std::array<juce::uint16, numWords>;
    using GlobalWords = std::array<juce::uint16, numGlobalWords>;

    const Words& getWords() const noexcept                   { return words; }
    juce::uint16 getWord (size_t index) const                { return words[index]; }
    /** Leaves the checksum as it was: parameter changes write their word alone. */
    void setWord (size_t index, juce::uint16 value)          { words[index] = value; }
    void setWords (const Words& newWords) noexcept           { words = newWords; }
    void fillWords (juce::uint16 value) noexcept             { words.fill (value); }

    const GlobalWords& getGlobals() const noexcept           { return globals; }
    juce::uint16 getGlobal (size_t index) const              { return globals[index]; }
    void fillGlobals (juce::uint16 value) noexcept           { globals.fill (value); }

    const juce::File& getFile() const noexcept               { return file; }
    void setFile (const juce::File& presetFile)              { file = presetFile; }

    const juce::MemoryBlock& getDump() const noexcept        { return dump; }
    void setDump (const juce::MemoryBlock& bytes)            { dump = bytes; }

private:
    /** The 3-byte group decoder: yields a decoded byte into `decoded` when a group step completes one. */
    bool sx_decode (juce::uint8 byte, juce::uint8& decoded);

    /** Decodes packed words from `bytes` into `target` until `maxWords` are stored, an F7 or the end;
        returns how many were stored. */
    template <size_t N>
    size_t unpackWords (const juce::MemoryBlock& bytes, std::array<juce::uint16, N>& target, size_t maxWords);

    Words words {};
    GlobalWords globals {};
    juce::File file;
    juce::MemoryBlock dump;
    juce::uint8 decodePhase = 0;
    juce::uint8 decodeFirst = 0;
};
