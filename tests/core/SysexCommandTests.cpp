/*
 * Exercises the sysex traffic in both directions with a running processor: requests and edits are
 * compared with the bytes that reach the fake output, and received dumps with the parameters,
 * settings and dialogs they change. The processor is made before each test body, and what its
 * start sent is cleared, so an expected message list holds just the test's own messages. Incoming
 * messages are handed over directly or from a second thread. The message loop must then run before
 * effects that are passed on to it can be checked.
 */
#include "ProcessorFixture.h"

#include <thread>

namespace
{
    struct SysexCommands : ProcessorFixture
    {
        // Made after the fixture base has set up the ports and before the constructor body clears
        // the messages of the start.
        std::unique_ptr<PluginAudioProcessor> p = make();

        SysexCommands()    { ports->clearSent(); }

        int id (const char* name) const    { return p->getParameterTable().getParameterIDFromName (name); }

        // Delivers and then runs the message loop for a moment, so work that the handler posted is
        // finished when this returns.
        void receive (const juce::MemoryBlock& bytes)
        {
            ports->deliver (juce::MidiMessage (bytes.getData(), (int) bytes.getSize()));
            testsupport::runMessageLoopFor (20);
        }

        /** A 420-byte dump with the given command byte and the byte after it. */
        static juce::MemoryBlock presetDump (juce::uint8 command, juce::uint8 fifthByte, int transpose = 24)
        {
            // The words have to be set before fillMemoryFromPreset packs them, and the header
            // bytes changed after it, or the packing would overwrite them. Word 97 lies at byte 23
            // + 97 * 3 = 314; a value of 24 is packed there as 40 00 18.
            SysexReader r;
            r.setPresetName ("Incoming");
            r.setWord (97, (juce::uint16) transpose);     // KeyboardTranspose
            r.setWord (18, 16383);                        // VolumeEGAttack
            r.fillMemoryFromPreset();
            auto dump = r.getDump();
            dump[3] = (char) command;
            dump[5] = (char) fifthByte;
            return dump;
        }

        /** A global-settings dump of `size` bytes whose words are `word(i)`. */
        static juce::MemoryBlock globalDump (size_t size, juce::uint8 countByte, std::function<int (int)> word)
        {
            juce::MemoryBlock dump (23, true);
            const juce::uint8 header[] = { 0xf0, 0x04, 0x06, 0x07, countByte, 0x00 };
            dump.copyFrom (header, 0, sizeof (header));

            // Adds three-byte groups while the closing F7 still fits behind them. A size of 522
            // gives words 0 to 165, and 525 adds word 166. A size of 524 also ends at 166 words
            // and is filled up with two zero bytes, so it fits no whole number of words.
            for (int i = 0; dump.getSize() + 3 < size; ++i)
            {
                auto w = (juce::uint16) word (i);
                const juce::uint8 packed[3] = { (juce::uint8) ((w >> 12) | 0x40), (juce::uint8) ((w >> 6) & 0x3f), (juce::uint8) (w & 0x3f) };
                dump.append (packed, 3);
            }

            while (dump.getSize() + 1 < size)
                dump.append ("\x00", 1);

            dump.append ("\xf7", 1);
            return dump;
        }
    };
}

TEST_F (SysexCommands, RequestsAndCancel)
{
    p->requestPanelSound();
    p->requestPreset (10);
    p->requestAllPresets();
    p->requestGlobal();
    p->cancellGet();

    // The requests differ in the fifth byte, and the preset number follows it: preset 10 is sent
    // as 0A. The literals are split there to make the number stand out; they are joined again when
    // compiled.
    const std::vector<juce::String> expected {
        "F0040606000000000000000000000000F7", "F004060601" "0A" "00000000000000000000F7",
        "F0040606020000000000000000000000F7", "F0040606040000000000000000000000F7", "F0040628F7",
    };
    EXPECT_EQ (sentHex(), expected);
}

TEST_F (SysexCommands, AnEditBufferDumpSetsTheParametersWithoutEcho)
{
    receive (presetDump (0x04, 0x00));
    // Both words carry the top of their parameter's range, 24 and 16383, so both host values
    // become 1.
    EXPECT_EQ (p->getParameterTable().getHostValue (id ("KeyboardTranspose")), 1.0f);
    EXPECT_EQ (p->getParameterTable().getHostValue (id ("VolumeEGAttack")), 1.0f);
    EXPECT_EQ (p->getCurrentPreset().getPresetName(), "Incoming");
    // An echo would send the instrument its own values back as controller messages.
    EXPECT_TRUE (ports->allSent().empty());
}

TEST_F (SysexCommands, DumpsThatDoNotFitAreRefused)
{
    auto wrongFifth = presetDump (0x04, 0x01);
    auto truncated = presetDump (0x04, 0x00);
    truncated.setSize (300);
    truncated.append ("\xf7", 1);
    auto badData = presetDump (0x04, 0x00);
    // A byte of 0x80 or more is not allowed inside a sysex message. This one sits in the packed
    // data, so checking the header alone would miss it.
    badData[100] = (char) 0x85;
    auto otherMaker = presetDump (0x04, 0x00);
    otherMaker[1] = 0x05;

    for (const auto& dump : { wrongFifth, truncated, badData, otherMaker })
        receive (dump);

    EXPECT_EQ (p->getParameterTable().getHostValue (id ("KeyboardTranspose")), 0.0f);
    EXPECT_TRUE (ports->allSent().empty());
}

TEST_F (SysexCommands, LoadingAPresetSendsOnlyWhatChanged)
{
    SysexReader record;
    record.setWord (97, 12);
    p->loadPreset (record, true);
    // The record differs from the starting state in word 97 alone, so one controller goes out.
    // After that the state matches, and loading the same record again finds nothing to send.
    EXPECT_EQ (sentControllers(), (std::vector<std::tuple<int, int, int>> { { 1, 119, 12 } }));

    ports->clearSent();
    p->loadPreset (record, true);
    EXPECT_TRUE (ports->allSent().empty());
}

TEST_F (SysexCommands, LoadingAPresetFile)
{
    auto file = p->getFolders().getUserFolder().getChildFile ("Lead.syx");
    SysexReader record;
    record.setWord (97, 6);
    ASSERT_TRUE (record.writePresetToFile (file));

    p->loadPreset (file, false);
    // The range is 0 to 24, so 6 / 24 = 0.25.
    EXPECT_FLOAT_EQ (p->getParameterTable().getHostValue (id ("KeyboardTranspose")), 0.25f);
    EXPECT_EQ (p->getSettings().getValue ("PresetSelectorFolder"), p->getFolders().getUserFolder().getFullPathName());
    EXPECT_EQ (p->getFolders().getPresetSelectorFolder(), p->getFolders().getUserFolder());

    // A file that cannot be found leaves the parameters as the last load set them.
    p->loadPreset (p->getFolders().getUserFolder().getChildFile ("missing.syx"), false);
    EXPECT_FLOAT_EQ (p->getParameterTable().getHostValue (id ("KeyboardTranspose")), 0.25f);
}

TEST_F (SysexCommands, TheEditBufferSendRewritesTheHeader)
{
    SysexReader record;
    record.setPresetName ("Out");
    record.fillMemoryFromPreset();
    p->sendToPanelSound (record);

    auto sent = ports->allSent();
    ASSERT_EQ (sent.size(), 1u);
    ASSERT_EQ (sent[0].getRawDataSize(), 420);
    auto hex = sentHex()[0];
    EXPECT_TRUE (hex.startsWith ("F004060405000000000000000000600000000000000001"));
    EXPECT_TRUE (hex.endsWith ("F7"));

    ports->clearSent();
    SysexReader empty;
    // An empty dump has no header to rewrite, so the send must stop before touching any byte.
    empty.setDump ({});
    p->sendToPanelSound (empty);
    EXPECT_TRUE (ports->allSent().empty());
}

TEST_F (SysexCommands, GlobalSettingsDumps)
{
    // Words 23, 24 and 25 make the version "1.2.7", word 5 the receive channel, word 4 the program
    // and word 166 the local control setting. The channel is stored from zero, so 3 is reported as
    // MIDI channel 4.
    auto words = [] (int i) { return i == 23 ? 1 : i == 24 ? 2 : i == 25 ? 7 : i == 5 ? 3 : i == 4 ? 9 : i == 166 ? 1 : 0; };
    p->getSettings().setValue ("LocalControl", "5");

    receive (globalDump (522, 0x00, words));
    EXPECT_EQ (p->getSettings().getValue ("FirmwareVersion"), "1.2.7");
    EXPECT_TRUE (p->getSettings().getBoolValue ("HardwareIsConnected"));
    EXPECT_EQ (p->getSettings().getValue ("MIDI_CH_IN"), "3");
    EXPECT_EQ (p->getFlags().getInstrumentProgram(), 9);
    EXPECT_EQ (p->getSettings().getValue ("LocalControl"), "5") << "a 522-byte dump does not carry word 166";
    EXPECT_EQ (p->getMidiChannel(), 4) << "later control messages use the received channel";

    receive (globalDump (525, 0x01, words));
    EXPECT_EQ (p->getSettings().getValue ("LocalControl"), "1");
}

TEST_F (SysexCommands, AGlobalDumpOfAnotherSizeOnlyReportsItsSize)
{
    p->getSettings().setValue ("MIDI_CH_IN", "2");
    // Cleared first, so that a refused dump which still marked the parameters as changed would be
    // noticed.
    p->getFlags().setParametersChanged (false);
    receive (globalDump (524, 0x00, [] (int) { return 5; }));
    EXPECT_EQ (p->getSettings().getValue ("FirmwareVersion"), "Invalid sysex: 524");
    EXPECT_TRUE (p->getSettings().getBoolValue ("HardwareIsConnected"));
    EXPECT_EQ (p->getSettings().getValue ("MIDI_CH_IN"), "2");
    EXPECT_FALSE (p->getFlags().haveParametersChanged());
}

TEST_F (SysexCommands, TheFirmwareNoticeIsShownOnceHoweverOftenItComes)
{
    const juce::MidiMessage notice ("\xf0\x04\x06\x0a\xf7", 5);

    // The pass without a display comes first: notices that could not be shown must not leave a
    // pending mark behind that would block the box in the second pass.
    for (bool display : { false, true })
    {
        SCOPED_TRACE (display ? "display" : "no display");
        dialogs->display = display;
        std::thread input ([&] { for (int i = 0; i < 1000; ++i) ports->deliver (notice); });
        // Joined before the message loop runs, so all 1000 notices have arrived before the first
        // can be handled there, and they must collapse into one box.
        input.join();
        testsupport::runMessageLoopFor (50);
        EXPECT_EQ (dialogs->shown.size(), display ? 1 : 0);
    }

    EXPECT_EQ (dialogs->shown, juce::StringArray { " |Firmware successefully updated" });
    dialogs->closeAll();
    receive (juce::MemoryBlock (notice.getRawData(), 5));
    EXPECT_EQ (dialogs->shown.size(), 2) << "the next notice after the box was closed";
}

TEST_F (SysexCommands, AGlobalDumpWritesTheSettingsFileOnceOffTheInputThread)
{
    auto words = [] (int i) { return i == 23 ? 1 : i == 24 ? 2 : i == 25 ? 7 : i == 5 ? 3 : 0; };
    auto file = p->getSettings().getFile();
    auto saved = [&] (const char* text) { return file.loadFileAsString().contains (text); };
    ASSERT_FALSE (saved ("1.2.7"));

    auto dump = globalDump (522, 0x00, words);
    std::thread input ([&] { ports->deliver (juce::MidiMessage (dump.getData(), (int) dump.getSize())); });
    input.join();
    // The value is in memory as soon as the input thread is done, while the file still has the old
    // text. Writing to disk there would hold up incoming MIDI.
    EXPECT_EQ (p->getSettings().getValue ("FirmwareVersion"), "1.2.7");
    EXPECT_FALSE (saved ("1.2.7")) << "nothing written on the input thread";

    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return saved ("1.2.7"); }, 15000));
    EXPECT_TRUE (saved ("MidiPathUSBMerge")) << "every setting in the one write";
}

TEST_F (SysexCommands, RandomSysexNeverCrashesNorSends)
{
    juce::Random random (7);

    for (int round = 0; round < 300; ++round)
    {
        // Lengths run from 6 to 699. With at least 6 bytes the command at index 3 and the closing
        // F7 never share a byte. The fixed seed makes a failing round repeatable.
        juce::MemoryBlock bytes ((size_t) random.nextInt ({ 6, 700 }));
        random.fillBitsRandomly (bytes.getData(), bytes.getSize());
        auto* data = static_cast<juce::uint8*> (bytes.getData());
        for (size_t i = 0; i < bytes.getSize(); ++i)
            data[i] &= 0x7f;
        data[0] = 0xf0;
        data[1] = 0x04;
        data[2] = 0x06;
        // Gives commands 0 to 11, which include the dumps and the notice tested above, so the
        // random bytes get past the header check.
        data[3] = (juce::uint8) random.nextInt ({ 0, 12 });
        data[bytes.getSize() - 1] = 0xf7;
        // In about half of the rounds one byte gets its top bit set. The index runs from 1 to size
        // - 2, so the F0 and the F7 stay in place.
        if (random.nextBool())
            data[random.nextInt ((int) bytes.getSize() - 2) + 1] = 0x80;
        ports->deliver (juce::MidiMessage (data, (int) bytes.getSize()));
    }

    testsupport::runMessageLoopFor (50);
    EXPECT_TRUE (ports->allSent().empty());
}
