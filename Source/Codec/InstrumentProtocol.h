#pragma once

#include <juce_core/juce_core.h>
#include <optional>

/** Every SysEx message of the instrument, named once: F0 04 06 <command> ... F7. Builds the
    messages the editor sends and sorts the ones that arrive, with no MIDI ports or GUI involved. */
class InstrumentProtocol
{
public:
    static constexpr juce::uint8 sysexStart = 0xf0, sysexEnd = 0xf7;
    static constexpr juce::uint8 makerId = 0x04, productId = 0x06;

    /** The command byte after the maker and product ids. */
    enum class Command : juce::uint8
    {
        bankDump = 0x01,
        presetDump = 0x04,
        slotDump = 0x05,
        request = 0x06,
        globalDump = 0x07,
        firmwareUpdated = 0x0a,
        globalSetting = 0x23,
        cancel = 0x28
    };

    /** What a request asks for: its byte after the command. */
    enum class Request : juce::uint8 { editBuffer = 0x00, slot = 0x01, bank = 0x02, globals = 0x04 };

    static constexpr int requestSize = 17;
    static constexpr int presetDumpSize = 420;
    static constexpr int dumpHeaderSize = 23;
    static constexpr int bankDumpSize = 6472;
    static constexpr int globalDumpSize = 522;
    static constexpr int extendedGlobalDumpSize = 525;

    /** What an incoming message is. A slot dump the instrument answers with has 05 after its
        command; one in the form written to a slot (01 there) is a slot upload. */
    enum class Kind { foreign, presetDump, slotDump, slotUpload, globalDump, bankDump, firmwareUpdated };

    /** Sorts a message by its header and, for dumps of fixed length, its size. Says nothing of
        the data bytes: see `isWellFormed`. */
    static Kind classify (const juce::uint8* bytes, size_t size);
    /** Starts F0 04 06 with this command and goes on past it. */
    static bool hasCommand (const juce::uint8* bytes, size_t size, Command command);
    /** Ends in F7 and carries only 7-bit bytes between its first and last. */
    static bool isWellFormed (const juce::uint8* bytes, size_t size);
    /** A complete 420-byte dump of the instrument, well formed. */
    static bool isPresetDump (const juce::uint8* bytes, size_t size);
    /** A global dump of the older (522) or the current (525) firmware. */
    static bool isGlobalDumpSize (int size)    { return size == globalDumpSize || size == extendedGlobalDumpSize; }
    /** The slot of a slot dump or upload (byte 5); only meaningful for those kinds. */
    static int slotOf (const juce::uint8* bytes)    { return (int) bytes[5]; }

    static juce::MemoryBlock request (Request what, int slot = 0);
    static juce::MemoryBlock cancel();
    /** Sets one global setting; nothing when a byte would not fit in 7 bits and so break the message. */
    static std::optional<juce::MemoryBlock> globalSetting (int sysexId, int value, bool withLowByte, int lowByte);

    /** Header of a preset sent into the instrument's edit buffer. */
    static juce::MemoryBlock editBufferHeader();
    /** Header of a preset written into slot 0..15 of the instrument's bank. */
    static juce::MemoryBlock slotUploadHeader (int slot);
    /** Header of a preset as preset files and the slots of a bank dump hold it. */
    static juce::MemoryBlock presetFileHeader();
    /** Header of a whole bank as bank files hold it. */
    static juce::MemoryBlock bankFileHeader();
};
