/*
 * Builds MIDI messages byte by byte, feeds them to a simulated instrument and checks the outcome:
 * a text description, the reply messages, and the panel, slot and global words held afterwards.
 * The byte helpers turn a list of ints into a juce::MidiMessage for receive(), while turnKnob(),
 * selectProgram() and moveWheel() go the other way and yield what the instrument would send. Dumps
 * also pass through SysexReader, the editor's own record, so both sides must agree on the format.
 * Several tests send a series to one instrument, and there later steps rest on the state that
 * earlier ones left.
 */
#include <gtest/gtest.h>

#include "FactoryData.h"
#include "FactoryPresetTable.h"
#include "SimulatedTembrel.h"
#include "SysexReader.h"

namespace
{
    using Bytes = std::vector<int>;

    // The message takes its own copy of the bytes, so the block may be a temporary, as it is in
    // sysexOf().
    juce::MidiMessage sysex (const juce::MemoryBlock& bytes)
    {
        return juce::MidiMessage (bytes.getData(), (int) bytes.getSize());
    }

    juce::MemoryBlock block (const Bytes& bytes)
    {
        juce::MemoryBlock result;
        for (auto b : bytes)
        {
            // Narrowed to one byte first, because append() copies raw memory from the address it
            // is given and an int would put its own layout in the way.
            auto byte = (juce::uint8) b;
            result.append (&byte, 1);
        }
        return result;
    }

    juce::MidiMessage sysexOf (const Bytes& bytes)
    {
        return sysex (block (bytes));
    }

    /** The 17-byte request the editor sends: F0 04 06 06 kind slot, ten 00, F7. */
    juce::MidiMessage request (int kind, int slot = 0)
    {
        Bytes bytes { 0xf0, 0x04, 0x06, 0x06, kind, slot };
        // Six bytes are set so far; filling up to 16 adds the ten zeros, and F7 becomes the 17th
        // byte. The instrument checks this length before it answers.
        bytes.resize (16, 0);
        bytes.push_back (0xf7);
        return sysexOf (bytes);
    }

    // The pointer belongs to the message's own block, so it must not outlive the message.
    const juce::uint8* data (const InstrumentMessage& m)    { return static_cast<const juce::uint8*> (m.bytes.getData()); }

    Bytes head (const InstrumentMessage& m, size_t count)
    {
        // Clamped to the reply's size: a reply that is too short gives a shorter list, which fails
        // the comparison instead of reading past the end.
        return Bytes (data (m), data (m) + std::min (count, m.bytes.getSize()));
    }

    /** A recognisable preset in the editor's own record form. */
    SysexReader editorPreset (const juce::String& name, juce::uint16 seed)
    {
        SysexReader r;
        // Gives each word from 18 to 114 a value that depends on seed and position, kept within 14
        // bits. With seed 1, word 18 is 131 + 18 * 17 = 437; with seed 2 it is 568, so presets of
        // different seeds can be told apart.
        for (size_t i = 18; i < 115; ++i)
            r.setWord (i, (juce::uint16) ((seed * 131 + i * 17) % 16384));
        r.setWord (130, 3);
        r.setPresetName (name);
        // Comes last, since the dump bytes are written from the words and the name as they stand
        // at this moment.
        r.fillMemoryFromPreset();
        return r;
    }

    /** The editor's dump with the header it puts in front for the edit buffer or a bank slot. */
    juce::MemoryBlock withHeader (SysexReader record, const Bytes& header)
    {
        // The record is a copy, so the caller's preset stays as it was. The dump is refreshed
        // first and the header laid over it afterwards; in the other order the refresh could write
        // over the header.
        record.fillMemoryFromPreset();
        auto dump = record.getDump();
        for (size_t i = 0; i < header.size(); ++i)
            dump[i] = (char) header[i];
        return dump;
    }

    Bytes editBufferHeader()
    {
        return { 0xf0, 0x04, 0x06, 0x04, 0x05, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x60, 0, 0, 0, 0, 0, 0, 0, 0x01 };
    }

    Bytes slotHeader (int slot)
    {
        // The slot number is not checked here, which lets a test address slot 16, one past the
        // bank. Padding to 22 and adding 01 makes 23 bytes, so the header ends exactly where the
        // packed words begin, at offset 23.
        Bytes h { 0xf0, 0x04, 0x06, 0x05, 0x01, slot };
        h.resize (22, 0);
        h.push_back (0x01);
        return h;
    }

    TembrelSysex::Preset wordsOf (const SysexReader& r)
    {
        TembrelSysex::Preset p;
        // Brings the editor's words into the simulator's type for comparison. std::copy checks no
        // bounds, so Preset must hold at least as many words as the editor's record.
        std::copy (r.getWords().begin(), r.getWords().end(), p.begin());
        return p;
    }

    /** The editor's reading of a dump, as the processor and librarian do it. */
    SysexReader readByEditor (const juce::MemoryBlock& dump)
    {
        SysexReader r;
        r.fillPresetFromMemory (dump);
        return r;
    }

    class SimulatedTembrelTest  : public ::testing::Test
    {
    protected:
        // GoogleTest builds a new fixture for each test, so every test starts with a fresh factory
        // bank and no setting carries over from another one.
        SimulatedTembrel tembrel { SimulatedTembrel::factoryBank() };

        int wordOf (const char* parameter)
        {
            // Goes from name to parameter ID and from there to the structure ID, which is the
            // word's index in a preset. The panel is read anew on each call, so calls before and
            // after a message can be compared.
            auto& table = tembrel.getValues().getTable();
            return tembrel.getPanel()[(size_t) table.getStructureID (table.getParameterIDFromName (parameter))];
        }

        int parameter (const char* name)    { return tembrel.getValues().getTable().getParameterIDFromName (name); }

        void setGlobal (int sysexId, int value)
        {
            // The value takes a single data byte and must therefore stay within 0 to 127. The
            // outcome is dropped: a refused setting shows up only in the checks that follow.
            tembrel.receive (sysexOf ({ 0xf0, 0x04, 0x06, 0x23, sysexId, 0, value, 0, 0xf7 }));
        }

        InstrumentOutcome controller (int channel, int cc, int value)
        {
            // JUCE counts channels from 1, while the instrument's channel settings count from 0.
            return tembrel.receive (juce::MidiMessage::controllerEvent (channel, cc, value));
        }
    };
}

TEST_F (SimulatedTembrelTest, AnswersEachRequestWithTheDumpOfItsSizeAndHeader)
{
    struct Case
    {
        juce::MidiMessage request;
        size_t size;
        Bytes header;
        const char* description;
    };

    // The sizes follow from the layout: 23 header bytes, 3 bytes for each word, then F7. A preset
    // of 132 words gives 23 + 396 + 1 = 420, the global settings with 167 words give 23 + 501 + 1
    // = 525, and the bank with 16 records of 403 bytes gives 23 + 6448 + 1 = 6472. Slot 10 is
    // shown as 3-3 because 10 / 4 = 2 and 10 % 4 = 2, each counted from 1.
    const Case cases[] = {
        { request (0x00), 420, { 0xf0, 0x04, 0x06, 0x04, 0x05, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0x60 }, "request panel sound" },
        { request (0x01, 10), 420, { 0xf0, 0x04, 0x06, 0x05, 0x05, 0x0a, 0, 0, 0, 0, 0, 0, 0, 0, 0x60 }, "request slot 3-3" },
        { request (0x02), 6472, { 0xf0, 0x04, 0x06, 0x01, 0x06, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0x60 }, "request bank" },
        { request (0x04), 525, { 0xf0, 0x04, 0x06, 0x07, 0x01, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0x60 }, "request global settings" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        auto outcome = tembrel.receive (c.request);
        EXPECT_EQ (outcome.description, c.description);
        // Must stop the test on failure, since the next line indexes the first message.
        ASSERT_EQ (outcome.messages.size(), 1u);
        const auto& reply = outcome.messages[0];
        EXPECT_EQ (reply.bytes.getSize(), c.size);
        EXPECT_EQ (head (reply, c.header.size()), c.header);
        EXPECT_EQ (data (reply)[22], 0x01);
        EXPECT_EQ (data (reply)[c.size - 1], 0xf7);
        // Minus one means that nothing between F0 and F7 has its top bit set, as MIDI demands of
        // SysEx data.
        EXPECT_EQ (TembrelSysex::findNonDataByte (data (reply), c.size), -1);
    }

    // One word fewer shortens the dump by three bytes, from 525 to 522, and byte 4 of the header
    // changes from 01 to 00 along with it.
    tembrel.getGlobals().setDumpWordCount (166);
    auto short522 = tembrel.receive (request (0x04));
    ASSERT_EQ (short522.messages.size(), 1u);
    EXPECT_EQ (short522.messages[0].bytes.getSize(), 522u);
    EXPECT_EQ (data (short522.messages[0])[4], 0x00);
}

TEST_F (SimulatedTembrelTest, RefusesMalformedRequestsWithoutAnswering)
{
    Bytes longRequest { 0xf0, 0x04, 0x06, 0x06, 0x00 };
    // Five bytes filled up to 17, with F7 as the 18th: a known request that fails on its length
    // alone.
    longRequest.resize (17, 0);
    longRequest.push_back (0xf7);

    const std::pair<juce::MidiMessage, const char*> cases[] = {
        { request (0x01, 16), "request of slot 16 refused: no such slot" },
        { request (0x03), "unknown request 3" },
        { sysexOf (longRequest), "request refused: 18 bytes instead of 17" },
        { sysexOf ({ 0xf0, 0x04, 0x06, 0x28, 0x00, 0xf7 }), "cancel refused: 6 bytes instead of 5" },
        { sysexOf ({ 0xf0, 0x7e, 0x7f, 0x06, 0x01, 0xf7 }), "SysEx not for this instrument" },
    };

    for (const auto& [message, description] : cases)
    {
        auto outcome = tembrel.receive (message);
        EXPECT_EQ (outcome.description, description);
        EXPECT_TRUE (outcome.messages.empty()) << description;
    }

    // The same cancel command with the right five bytes is accepted, so the refusal in the table
    // came from the extra byte.
    EXPECT_EQ (tembrel.receive (sysexOf ({ 0xf0, 0x04, 0x06, 0x28, 0xf7 })).description, "cancel");
}

TEST_F (SimulatedTembrelTest, ItsDumpsReadBackThroughTheEditorsPresetRecord)
{
    // at() throws when there is no reply, which fails the test instead of reading from an empty
    // list. The message is copied out, so its bytes outlive the temporary outcome.
    auto panel = tembrel.receive (request (0x00)).messages.at (0);
    EXPECT_TRUE (readByEditor (panel.bytes).getWords() == tembrel.getPanel());
    EXPECT_EQ (readByEditor (panel.bytes).getPresetName(), "Fat Saw Bass");

    auto slot = tembrel.receive (request (0x01, 15)).messages.at (0);
    EXPECT_TRUE (readByEditor (slot.bytes).getWords() == tembrel.getSlot (15));

    // The librarian splits a bank dump at 23 + 403 i into preset files.
    auto bank = tembrel.receive (request (0x02)).messages.at (0);
    // A bank record holds 396 bytes of words and 7 zero bytes, 403 in all. For slot 1 the words
    // start at 23 + 403 = 426 and the zeros at 419 + 403 = 822. Wrapping the 396 bytes in a header
    // and F7 makes a single preset that the editor's record can read.
    for (int i = 0; i < TembrelSysex::numSlots; ++i)
    {
        auto slotFile = block ({ 0xf0, 0x04, 0x06, 0x04, 0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x60, 0, 0, 0, 0, 0, 0, 0, 0x01 });
        slotFile.append (data (bank) + 23 + 403 * i, 396);
        slotFile.append (block ({ 0xf7 }).getData(), 1);
        EXPECT_TRUE (readByEditor (slotFile).getWords() == tembrel.getSlot (i)) << i;
        EXPECT_EQ (Bytes (data (bank) + 419 + 403 * i, data (bank) + 426 + 403 * i), Bytes (7, 0));
    }

    tembrel.getGlobals().setFirmwareVersion (1, 2, 7);
    // The SysEx id is not the word's index: id 3 is stored in word 5, which is where the editor
    // must find the 9.
    setGlobal (3, 9);
    SysexReader globals;
    globals.fillGlobalsFromMemory (tembrel.receive (request (0x04)).messages.at (0).bytes);
    // Runs over the instrument's words, so the editor's list must be at least as long. The
    // firmware version lands in words 23 to 25.
    EXPECT_TRUE (std::equal (tembrel.getGlobals().getWords().begin(), tembrel.getGlobals().getWords().end(), globals.getGlobals().begin()));
    EXPECT_EQ (globals.getGlobal (5), 9);
    EXPECT_EQ (Bytes (globals.getGlobals().begin() + 23, globals.getGlobals().begin() + 26), (Bytes { 1, 2, 7 }));
}

TEST_F (SimulatedTembrelTest, StartsFromTheFactoryBank)
{
    // Reads the presets straight from the table file, apart from factoryBank(), so the two ways of
    // loading are checked against each other slot by slot.
    FactoryPresetTable table (juce::File (TEMBREL_FACTORY_PRESET_TABLE).loadFileAsString(),
                              FactoryPresetTable::readCategoryNames (juce::String::fromUTF8 (FactoryData::PresetCategories_xml,
                                                                                             FactoryData::PresetCategories_xmlSize)),
                              "table");

    for (int slot = 0; slot < TembrelSysex::numSlots; ++slot)
        EXPECT_TRUE (tembrel.getSlot (slot) == table.getPreset (slot).getWords()) << slot;

    // Before any program change the panel holds what slot 0 holds.
    EXPECT_TRUE (tembrel.getPanel() == tembrel.getSlot (0));
}

TEST_F (SimulatedTembrelTest, TakesPresetsIntoTheEditBufferAndBankSlots)
{
    // Different seeds give different words, so a preset that landed in the wrong place would be
    // noticed.
    auto a = editorPreset ("Edit Me", 1), b = editorPreset ("Slot Twelve", 2);

    EXPECT_EQ (tembrel.receive (sysex (withHeader (a, editBufferHeader()))).description, "preset to edit buffer 'Edit Me'");
    EXPECT_EQ (tembrel.receive (sysex (withHeader (b, slotHeader (11)))).description, "preset to slot 3-4 'Slot Twelve'");

    EXPECT_TRUE (tembrel.getPanel() == wordsOf (a));
    EXPECT_TRUE (tembrel.getSlot (11) == wordsOf (b));
    // Asks for both presets back, so storing and dumping have to agree as well. Slot 11 is shown
    // as 3-4, from 11 / 4 = 2 and 11 % 4 = 3.
    EXPECT_TRUE (readByEditor (tembrel.receive (request (0x00)).messages.at (0).bytes).getWords() == wordsOf (a));
    EXPECT_TRUE (readByEditor (tembrel.receive (request (0x01, 11)).messages.at (0).bytes).getWords() == wordsOf (b));
}

TEST_F (SimulatedTembrelTest, RefusesFaultyPresetsAndKeepsWhatItHad)
{
    auto good = withHeader (editorPreset ("Good", 3), slotHeader (4));
    auto staleChecksum = good;
    // Offset 145 is the third byte of word 40. Flipping its lowest bit keeps it a valid data byte
    // and the packing intact, but the word changes and no longer matches the checksum.
    staleChecksum[23 + 3 * 40 + 2] = (char) (staleChecksum[23 + 3 * 40 + 2] ^ 0x01);
    auto badPacking = good;
    // The first byte of the same word gets a value the 3-byte form does not allow, so the packing
    // has to be refused before any checksum counts.
    badPacking[23 + 3 * 40] = 0x10;
    auto shortDump = good;
    // Takes one byte from the middle, so the dump still ends in F7 and only its length is wrong.
    shortDump.removeSection (400, 1);
    auto toSlot16 = withHeader (editorPreset ("Good", 3), slotHeader (16));

    const std::pair<juce::MemoryBlock, const char*> cases[] = {
        { staleChecksum, "preset to slot 2-1 refused: wrong checksum" },
        { badPacking, "preset to slot 2-1 refused: a word is not packed in the 3-byte form" },
        { shortDump, "preset to slot 2-1 refused: 419 bytes instead of 420" },
        { toSlot16, "preset to slot number 16 refused: no such slot" },
    };

    auto before = tembrel.getSlot (4);

    for (const auto& [dump, description] : cases)
    {
        EXPECT_EQ (tembrel.receive (sysex (dump)).description, description);
        EXPECT_TRUE (tembrel.getSlot (4) == before) << description;
    }

    auto highBit = good;
    // A byte with its top bit set is refused for the message as a whole, so the description names
    // the byte and its offset, not a slot.
    highBit[100] = (char) 0x85;
    EXPECT_EQ (tembrel.receive (sysex (highBit)).description, "SysEx refused: byte 85 at offset 100 is no data byte");
    EXPECT_TRUE (tembrel.getSlot (4) == before);
}

TEST_F (SimulatedTembrelTest, TakesAWholeBankOrNoneOfIt)
{
    auto original = tembrel.receive (request (0x02)).messages.at (0).bytes;
    auto changed = original;

    // Rotate the slots: slot i takes what slot i + 1 had.
    for (int i = 0; i < 16; ++i)
        std::memcpy (static_cast<char*> (changed.getData()) + 23 + 403 * i, static_cast<const char*> (original.getData()) + 23 + 403 * ((i + 1) % 16), 396);

    // Copies the slots before any bank is sent, as the reference for both the refused and the
    // accepted one.
    auto previousSlots = [this] { std::vector<TembrelSysex::Preset> v; for (int i = 0; i < 16; ++i) v.push_back (tembrel.getSlot (i)); return v; }();

    auto spoiled = changed;
    // Spoils word 50 of slot 9. The records before it are valid, yet slot 0 must keep its preset:
    // the whole bank has to be checked before anything is stored.
    spoiled[23 + 403 * 9 + 3 * 50 + 2] = (char) (spoiled[23 + 403 * 9 + 3 * 50 + 2] ^ 0x02);
    EXPECT_EQ (tembrel.receive (sysex (spoiled)).description, "bank refused: slot 9: wrong checksum");
    EXPECT_TRUE (tembrel.getSlot (0) == previousSlots[0]);

    EXPECT_EQ (tembrel.receive (sysex (changed)).description, "bank of 16 presets, slot 1-1 'Sub Rumble'");

    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE (tembrel.getSlot (i) == previousSlots[(size_t) (i + 1) % 16]) << i;
}

TEST_F (SimulatedTembrelTest, SingleGlobalSettingsChangeTheDumpAndTheChannels)
{
    struct Case
    {
        Bytes message;
        const char* description;
        size_t word;
        int expected;
    };

    // The order matters: the first row sets word 5 to 5, and the three refused rows at the end
    // check that it still holds 5.
    const Case cases[] = {
        { { 0xf0, 0x04, 0x06, 0x23, 0x03, 0x00, 0x05, 0x00, 0xf7 }, "global setting MIDI_CH_IN = 5", 5, 5 },
        { { 0xf0, 0x04, 0x06, 0x23, 0x04, 0x00, 0x02, 0x00, 0xf7 }, "global setting midi_channel_out = 2", 6, 2 },
        { { 0xf0, 0x04, 0x06, 0x23, 0x1a, 0x00, 0x01, 0x00, 0xf7 }, "global setting LocalControl = 1", 166, 1 },
        { { 0xf0, 0x04, 0x06, 0x23, 0x18, 0x01, 0x00, 0x64, 0xf7 }, "global setting PressureScale = 100", 163, 100 },
        { { 0xf0, 0x04, 0x06, 0x23, 0x03, 0x00, 0x10, 0x00, 0xf7 }, "global setting MIDI_CH_IN = 16 refused: above 15", 5, 5 },
        { { 0xf0, 0x04, 0x06, 0x23, 0x07, 0x00, 0x01, 0x00, 0xf7 }, "global setting with unknown id 7 refused", 5, 5 },
        { { 0xf0, 0x04, 0x06, 0x23, 0x03, 0x00, 0x01, 0xf7 }, "global setting refused: 8 bytes instead of 9", 5, 5 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (tembrel.receive (sysexOf (c.message)).description, c.description);
        EXPECT_EQ (tembrel.getGlobals().getWords()[c.word], c.expected) << c.description;
    }

    // It now listens on channel 6 and plays on channel 3.
    auto before = wordOf ("VCO2HardSync");
    // The controller carries the opposite of the current switch position, so it would show on the
    // panel if the instrument took it. A stored 5 means channel 6.
    EXPECT_TRUE (controller (1, 77, before != 0 ? 0 : 64).description.contains ("ignored: the instrument listens on channel 6"));
    EXPECT_EQ (wordOf ("VCO2HardSync"), before);
    controller (6, 77, before != 0 ? 0 : 64);
    EXPECT_NE (wordOf ("VCO2HardSync"), before);
    // B2 is a controller status byte with channel nibble 2, which is channel 3.
    EXPECT_EQ (tembrel.turnKnob (parameter ("Glide"), 1).messages.at (0).bytes[0], (char) 0xb2);
}

TEST_F (SimulatedTembrelTest, TurnedKnobsSendWhatTheEditorReadsInTheInstrumentsOrder)
{
    struct Case
    {
        const char* parameter;
        const char* value;
        bool fourteenBit;
        std::vector<std::pair<int, int>> controllers;
    };

    // A value of 0.5 is word 8191 = 63 * 128 + 127, sent as 63 alone or, with 14 bits, followed by
    // 127 on the controller 32 higher. OutputLevel goes out as NRPN 7, low data byte (38) before
    // high (6), and with both halves even when 14-bit sending is off. FilterEGVelocityToAmplitude
    // sends one controller in either mode.
    const Case cases[] = {
        { "VolumeEGAttack", "0.5", false, { { 28, 63 } } },
        { "VolumeEGAttack", "0.5", true, { { 28, 63 }, { 60, 127 } } },
        { "ModulationWheel", "1", true, { { 1, 127 }, { 33, 127 } } },
        { "OutputLevel", "1", false, { { 99, 0 }, { 98, 7 }, { 38, 127 }, { 6, 127 } } },
        { "OutputLevel", "0.25", true, { { 99, 0 }, { 98, 7 }, { 38, 127 }, { 6, 31 } } },
        { "VCO2HardSync", "On", false, { { 77, 64 } } },
        { "VCO2HardSync", "Off", false, { { 77, 0 } } },
        { "VCO1Octave", "8'", false, { { 74, 32 } } },
        { "VCO1Octave", "2'", false, { { 74, 64 } } },
        { "GlideType", "Exponential", false, { { 85, 86 } } },
        { "KeyboardTranspose", "+12", false, { { 119, 24 } } },
        { "PitchBendUPAmount", "12", false, { { 107, 12 } } },
        { "FilterEGVelocityToAmplitude", "1", false, { { 110, 127 } } },
        { "FilterEGVelocityToAmplitude", "0.5", true, { { 110, 63 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.parameter) + " " + c.value + (c.fourteenBit ? " 14-bit" : ""));
        // Set for each row, because one instrument serves the whole table and would otherwise keep
        // the mode of the row before.
        setGlobal (15, c.fourteenBit ? 1 : 0);
        auto k = parameter (c.parameter);
        auto word = tembrel.getValues().parse (k, c.value).word;
        auto outcome = tembrel.turnKnob (k, word);

        std::vector<std::pair<int, int>> sent;
        for (auto& m : outcome.messages)
        {
            juce::MidiMessage message (m.bytes.getData(), (int) m.bytes.getSize());
            ASSERT_TRUE (message.isController());
            EXPECT_EQ (message.getChannel(), 1);
            sent.emplace_back (message.getControllerNumber(), message.getControllerValue());
        }

        // Compares the messages as a sequence, so the right controllers in the wrong order fail
        // too.
        EXPECT_EQ (sent, c.controllers);
        EXPECT_EQ (wordOf (c.parameter), word);
    }
}

TEST_F (SimulatedTembrelTest, ItsNrpnOrderGivesTheFrameworksDetectorFourteenBits)
{
    auto outcome = tembrel.turnKnob (parameter ("OutputLevel"), 100 * 128 + 5);
    juce::MidiRPNDetector detector;
    juce::MidiRPNMessage rpn {};
    bool complete = false;

    for (auto& m : outcome.messages)
    {
        juce::MidiMessage message (m.bytes.getData(), (int) m.bytes.getSize());
        // JUCE's detector reports a value when the high data byte (6) arrives, and has 14 bits
        // only if the low byte (38) came before it. The result is overwritten on each turn, so the
        // last message has to be the one that completes the NRPN, here with 12805.
        complete = detector.parseControllerMessage (1, message.getControllerNumber(), message.getControllerValue(), rpn);
    }

    ASSERT_TRUE (complete);
    EXPECT_TRUE (rpn.isNRPN);
    EXPECT_TRUE (rpn.is14BitValue);
    EXPECT_EQ (rpn.parameterNumber, 7);
    EXPECT_EQ (rpn.value, 100 * 128 + 5);
}

TEST_F (SimulatedTembrelTest, AppliesTheEditorsControllersToItsPanel)
{
    struct Case
    {
        std::vector<std::pair<int, int>> controllers;
        const char* parameter;
        int word;
    };

    // The rows share one instrument and run in order. The OutputLevel row sends 6 before 38, the
    // reverse of what a turned knob sends, and must still give 12805. Controller values between
    // two choices fall back to the lower one: 40 gives octave 1, just as 32 does. A pitch bend of
    // 30 ends up as 24.
    const Case cases[] = {
        { { { 28, 63 }, { 60, 127 } }, "VolumeEGAttack", 8191 },
        { { { 28, 127 } }, "VolumeEGAttack", 16383 },
        { { { 99, 0 }, { 98, 7 }, { 6, 100 }, { 38, 5 } }, "OutputLevel", 100 * 128 + 5 },
        { { { 77, 64 } }, "VCO2HardSync", 1 },
        { { { 77, 0 } }, "VCO2HardSync", 0 },
        { { { 77, 127 } }, "VCO2HardSync", 1 },
        { { { 74, 32 } }, "VCO1Octave", 1 },
        { { { 74, 40 } }, "VCO1Octave", 1 },
        { { { 74, 0 } }, "VCO1Octave", 0 },
        { { { 85, 34 } }, "GlideType", 0 },
        { { { 85, 127 } }, "GlideType", 2 },
        { { { 110, 127 } }, "FilterEGVelocityToAmplitude", 16383 },
        { { { 107, 30 } }, "PitchBendUPAmount", 24 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.parameter);

        for (auto [cc, value] : c.controllers)
            controller (1, cc, value);

        EXPECT_EQ (wordOf (c.parameter), c.word);
        // Every change to a word must be balanced in the checksum, or the next dump of this panel
        // would be refused by a reader that checks it.
        EXPECT_EQ (TembrelSysex::sumOf (tembrel.getPanel()), 0) << "checksum kept current";
    }

    // Controller 123 belongs to no parameter: it is described and leaves the panel alone.
    auto panel = tembrel.getPanel();
    EXPECT_EQ (controller (1, 123, 0).description, "CC 123 = 0 (" + juce::MidiMessage::allNotesOff (1).getDescription() + ")");
    EXPECT_TRUE (tembrel.getPanel() == panel);
}

TEST_F (SimulatedTembrelTest, EveryKnobTurnedOnOneInstrumentLandsOnAnother)
{
    SimulatedTembrel other { SimulatedTembrel::factoryBank() };
    // Switches only the sender to 14 bits; the receiver must take both halves without having been
    // told.
    setGlobal (15, 1);
    auto& table = tembrel.getValues().getTable();

    for (int k = 0; k < table.getNumParameters(); ++k)
    {
        auto isFloat = tembrel.getValues().isFloat (k);
        auto max = isFloat ? 16383 : (int) table.getMax (k);

        // Both ends of the range and its middle, where rounding between 7 and 14 bits would show.
        for (auto word : { 0, max / 2, max })
        {
            // Passes the messages on in the order sent, which paired controllers and NRPNs depend
            // on. The loop binds to a member of the returned temporary, which keeps the whole
            // outcome alive until it ends.
            for (auto& m : tembrel.turnKnob (k, (juce::uint16) word).messages)
                other.receive (juce::MidiMessage (m.bytes.getData(), (int) m.bytes.getSize()));

            auto received = (int) other.getPanel()[(size_t) table.getStructureID (k)];
            // A float without a second controller or an NRPN travels in 7 bits, so it may land up
            // to one step of 16383 / 127 = 129 away. Everything else has to arrive exactly.
            auto sevenBitFloat = isFloat && table.getMidiCCLSB (k) <= 0 && table.getNRPN (k) <= 0;
            EXPECT_NEAR (received, word, sevenBitFloat ? 16383 / 127 : 0) << table.getParameterName (k) << " " << word;
        }
    }
}

TEST_F (SimulatedTembrelTest, ProgramChangesSelectABankSlot)
{
    auto outcome = tembrel.receive (juce::MidiMessage::programChange (1, 6));
    EXPECT_EQ (outcome.description, "program change 6: slot 2-3 'Square Lead' on the panel");
    EXPECT_TRUE (outcome.messages.empty());
    EXPECT_TRUE (tembrel.getPanel() == tembrel.getSlot (6));
    EXPECT_EQ (tembrel.getCurrentSlot(), 6);
    // Word 4 of the global settings follows the current slot. A program number without a slot
    // leaves both the slot and the panel as they are.
    EXPECT_EQ (tembrel.getGlobals().getWords()[4], 6);

    EXPECT_EQ (tembrel.receive (juce::MidiMessage::programChange (1, 20)).description, "program change 20: no such slot");
    EXPECT_EQ (tembrel.getCurrentSlot(), 6);

    // Id 4 is the output channel: a stored 3 gives status C3. Input stays on channel 1, which is
    // why the pitch wheel message at the end is still taken.
    setGlobal (4, 3);
    auto played = tembrel.selectProgram (9);
    ASSERT_EQ (played.messages.size(), 1u);
    EXPECT_EQ (head (played.messages[0], 2), (Bytes { 0xc3, 9 }));
    EXPECT_TRUE (tembrel.getPanel() == tembrel.getSlot (9));

    // 20000 lies beyond the 14-bit range and is held at 16383.
    auto wheel = tembrel.moveWheel (20000);
    EXPECT_EQ (juce::MidiMessage (wheel.messages.at (0).bytes.getData(), 3).getPitchWheelValue(), 16383);
    EXPECT_EQ (tembrel.receive (juce::MidiMessage::pitchWheel (1, 8192)).description, "pitch wheel 8192");
}

TEST_F (SimulatedTembrelTest, SpoilsTheNextAnswersAsTold)
{
    // The count covers two requests of different kinds; the third one is answered again.
    tembrel.staySilentOnNextRequests (2);
    EXPECT_EQ (tembrel.receive (request (0x00)).description, "request panel sound (no answer, as told)");
    EXPECT_TRUE (tembrel.receive (request (0x02)).messages.empty());
    EXPECT_EQ (tembrel.receive (request (0x00)).messages.size(), 1u);

    // One byte is taken out, yet F7 stays last, so the reply is still a complete SysEx message and
    // only its length gives it away.
    tembrel.spoilNextDump (SimulatedTembrel::DumpFault::truncate, 1);
    auto bank = tembrel.receive (request (0x02)).messages.at (0);
    EXPECT_EQ (bank.bytes.getSize(), 6471u);
    EXPECT_EQ (data (bank)[6470], 0xf7);
    EXPECT_EQ (tembrel.receive (request (0x02)).messages.at (0).bytes.getSize(), 6472u) << "only the next dump";

    // Three bytes are one word, so this shortened dump is as long as a genuine one of 166 words,
    // 522 bytes.
    tembrel.spoilNextDump (SimulatedTembrel::DumpFault::truncate, 3);
    EXPECT_EQ (tembrel.receive (request (0x04)).messages.at (0).bytes.getSize(), 522u);

    tembrel.spoilNextDump (SimulatedTembrel::DumpFault::corrupt, 0);
    auto corrupt = tembrel.receive (request (0x00)).messages.at (0);
    // The corrupt byte sits in the middle of the dump, at 420 / 2 = 210.
    EXPECT_EQ (TembrelSysex::findNonDataByte (data (corrupt), 420), 210);

    // A wrong checksum waits for a dump that has one.
    tembrel.spoilNextDump (SimulatedTembrel::DumpFault::wrongChecksum, 0);
    // The global settings dump passes unchanged at its full size, and the fault stays armed for
    // the slot dump that follows.
    EXPECT_EQ (tembrel.receive (request (0x04)).messages.at (0).bytes.getSize(), 525u);
    auto wrong = tembrel.receive (request (0x01, 2)).messages.at (0);
    juce::String error;
    EXPECT_FALSE (TembrelSysex::readPresetDump (data (wrong), 420, error));
    EXPECT_EQ (error, "wrong checksum");
    EXPECT_EQ (TembrelSysex::findNonDataByte (data (wrong), 420), -1);
    EXPECT_TRUE (TembrelSysex::readPresetDump (data (tembrel.receive (request (0x01, 2)).messages.at (0)), 420, error));
}

TEST_F (SimulatedTembrelTest, ExtensionsSeeMessagesFirst)
{
    struct IdentityExtension  : public InstrumentExtension
    {
        bool receive (SimulatedTembrel&, const juce::MidiMessage& message, InstrumentOutcome& outcome) override
        {
            const juce::uint8 identityRequest[] = { 0xf0, 0x7e, 0x7f, 0x06, 0x01, 0xf7 };

            // Returning false hands the message on to the instrument. Without that, the panel
            // request at the end of this test would get no answer.
            if (! message.isSysEx() || juce::MemoryBlock (message.getRawData(), (size_t) message.getRawDataSize()) != juce::MemoryBlock (identityRequest, 6))
                return false;

            outcome = { "identity request", { { juce::MemoryBlock (identityRequest, 6), "identity reply" } } };
            return true;
        }
    };

    // The instrument takes ownership. The same bytes without this extension are answered with
    // "SysEx not for this instrument".
    tembrel.addExtension (std::make_unique<IdentityExtension>());
    auto identity = tembrel.receive (sysexOf ({ 0xf0, 0x7e, 0x7f, 0x06, 0x01, 0xf7 }));
    EXPECT_EQ (identity.description, "identity request");
    EXPECT_EQ (identity.messages.size(), 1u);
    EXPECT_EQ (tembrel.receive (request (0x00)).messages.size(), 1u) << "the instrument still answers its own messages";
}
