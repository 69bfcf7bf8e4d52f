/*
 * Drives the simulated instrument through its text console without any MIDI port, and checks the
 * option parser and the message log beside it. A command line goes into InstrumentConsole::execute
 * together with an instrument; what comes back is an outcome with messages and a description, plus
 * flags for pacing and quitting that are left to the caller. Commands change the instrument they
 * are given, so within a test the order of the calls matters, and later requests reveal what
 * earlier commands have set up. The option and log tests stand apart and share nothing with the
 * console.
 */
#include <gtest/gtest.h>

#include "InstrumentConsole.h"
#include "InstrumentOptions.h"
#include "MessageLog.h"

namespace
{
    using Bytes = std::vector<int>;

    // Joins the bytes of all messages in order, so a command that sends several messages can be
    // compared with one flat list.
    Bytes bytesOf (const InstrumentOutcome& outcome)
    {
        Bytes all;
        for (auto& m : outcome.messages)
            for (size_t i = 0; i < m.bytes.getSize(); ++i)
                all.push_back ((juce::uint8) m.bytes[i]);
        return all;
    }

    juce::MidiMessage request (int kind)
    {
        // The fifth byte selects what is asked for: 0 the panel sound, 2 the whole bank, 4 the
        // global settings.
        const juce::uint8 bytes[] = { 0xf0, 0x04, 0x06, 0x06, (juce::uint8) kind, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xf7 };
        return juce::MidiMessage (bytes, (int) sizeof (bytes));
    }
}

TEST (InstrumentConsole, RunsTheCommandsItKnows)
{
    struct Case
    {
        const char* line;
        Bytes sent;
        const char* description;
    };

    // All cases run on one instrument, one after the other. A parameter can be named or given by
    // its CC number, extra blanks and tabs are ignored, and a value may consist of several words.
    // 0.5 * 127 = 63.5 is sent as 63. OutputLevel goes out as an NRPN: CC 99 and 98 select number
    // 7, then CC 38 brings the low part of the value before CC 6 brings the high part. Slot 2-3
    // becomes program (2 - 1) * 4 + (3 - 1) = 6.
    const Case cases[] = {
        { "turn VolumeEGAttack 1", { 0xb0, 28, 127 }, "player turns VolumeEGAttack to 1.000" },
        { "  turn\t28   0.5 ", { 0xb0, 28, 63 }, "player turns VolumeEGAttack to 0.500" },
        { "turn GlideType Linear Constant Time", { 0xb0, 85, 43 }, "player turns GlideType to Linear Constant Time" },
        { "turn OutputLevel 0", { 0xb0, 99, 0, 0xb0, 98, 7, 0xb0, 38, 0, 0xb0, 6, 0 }, "player turns OutputLevel to 0.000" },
        { "program 2-3", { 0xc0, 6 }, "player selects a preset: slot 2-3 'Square Lead' on the panel" },
        { "program 15", { 0xc0, 15 }, "player selects a preset: slot 4-4 'Noise Snare' on the panel" },
        { "wheel 0", { 0xe0, 0, 0 }, "player moves the pitch wheel" },
        { "cc 95 64", { 0xb0, 95, 64 }, "player sends CC 95 = 64" },
        { "send F0 7e 7F 06 01 f7", { 0xf0, 0x7e, 0x7f, 0x06, 0x01, 0xf7 }, "player sends raw bytes" },
        { "send 90 3C", { 0x90, 0x3c }, "player sends raw bytes" },
        { "silent 2", {}, "no answer to the next 2 request(s)" },
        { "firmware 1.2.7", {}, "firmware version 1.2.7" },
        { "# a note", {}, "" },
        { "", {}, "" },
    };

    SimulatedTembrel tembrel { SimulatedTembrel::factoryBank() };

    for (const auto& c : cases)
    {
        auto result = InstrumentConsole::execute (tembrel, c.line);
        EXPECT_TRUE (result.ok) << c.line << ": " << result.outcome.description;
        EXPECT_EQ (result.outcome.description, c.description) << c.line;
        EXPECT_EQ (bytesOf (result.outcome), c.sent) << c.line;
        // None of these commands touches pacing or quitting, so pacing must stay unset, which is
        // different from being switched off.
        EXPECT_FALSE (result.quit || result.pacing.has_value()) << c.line;
    }

    // The three numbers of the firmware version sit in global words 23, 24 and 25.
    EXPECT_EQ (tembrel.getGlobals().getWords()[23], 1);
    EXPECT_EQ (tembrel.getGlobals().getWords()[25], 7);
    // The silence was set several commands earlier and is still pending, as commands do not use it
    // up; requests do.
    EXPECT_TRUE (tembrel.receive (request (0)).messages.empty()) << "silent 2";
}

TEST (InstrumentConsole, SetsFaultsPacingAndQuit)
{
    SimulatedTembrel tembrel { SimulatedTembrel::factoryBank() };
    // at() throws when there is no answer, so a silent instrument fails the test instead of
    // causing a read past the end.
    auto sizeOfNext = [&] (int kind) { return tembrel.receive (request (kind)).messages.at (0).bytes.getSize(); };

    InstrumentConsole::execute (tembrel, "truncate 5");
    // 420 - 5 = 415 bytes.
    EXPECT_EQ (sizeOfNext (0), 415u);
    InstrumentConsole::execute (tembrel, "truncate");
    // Without a number one byte is cut: 6472 - 1 = 6471 for the bank.
    EXPECT_EQ (sizeOfNext (2), 6471u);
    InstrumentConsole::execute (tembrel, "globals 522");
    // Exactly 522 also shows that the truncation was spent on the previous answer; otherwise 521
    // would arrive. The short form lacks one three-byte group of the usual 525.
    EXPECT_EQ (sizeOfNext (4), 522u);
    InstrumentConsole::execute (tembrel, "corrupt 30");
    // The corrupted byte has its top bit set, which is not allowed inside a SysEx message.
    EXPECT_EQ ((juce::uint8) tembrel.receive (request (0)).messages.at (0).bytes[30] & 0x80, 0x80);
    InstrumentConsole::execute (tembrel, "checksum");
    EXPECT_TRUE (tembrel.receive (request (0)).messages.at (0).description.endsWith ("with a wrong checksum"));

    auto on = InstrumentConsole::execute (tembrel, "pace on");
    // Pacing has three states: unset when the command does not concern it, otherwise true or
    // false.
    EXPECT_EQ (on.pacing, std::optional<bool> (true));
    EXPECT_EQ (InstrumentConsole::execute (tembrel, "pace off").pacing, std::optional<bool> (false));
    EXPECT_TRUE (InstrumentConsole::execute (tembrel, "quit").quit);
}

TEST (InstrumentConsole, RefusesWhatItCannotRunAndChangesNothing)
{
    // Limits are tested one step outside the range: slot 16 of 0 to 15, wheel 16384 where 14 bits
    // end at 16383, controller 128 of 0 to 127. The text "100" is hexadecimal 256 and does not fit
    // in a byte.
    const std::pair<const char*, const char*> cases[] = {
        { "turn Nope 1", "no parameter 'Nope'" },
        { "turn 0 1", "no parameter '0'" },
        { "turn VolumeEGAttack 2", "VolumeEGAttack: '2' is not a number from 0 to 1" },
        { "turn VCO1Octave 3'", "VCO1Octave: '3'' is none of 16', 8', 4', 2'" },
        { "turn VolumeEGAttack", "usage: turn <parameter> <value>" },
        { "program 5-1", "usage: program <0..15 or 1-1..4-4>" },
        { "program 16", "usage: program <0..15 or 1-1..4-4>" },
        { "wheel 16384", "usage: wheel <0..16383>" },
        { "cc 128 0", "usage: cc <0..127> <0..127>" },
        { "send F0 100", "send: '100' is no hexadecimal byte" },
        { "send", "usage: send <hex bytes>" },
        { "silent x", "usage: silent [count]" },
        { "truncate -1", "usage: truncate [bytes], corrupt [offset] or checksum" },
        { "checksum 3", "usage: truncate [bytes], corrupt [offset] or checksum" },
        { "globals 600", "usage: globals 522|525" },
        { "firmware 1.2", "usage: firmware <a.b.c>, each number 0..127" },
        { "pace maybe", "usage: pace on|off" },
        { "dance", "unknown command 'dance'" },
    };

    SimulatedTembrel tembrel { SimulatedTembrel::factoryBank() };
    // A copy taken before the commands, to compare with the panel afterwards.
    auto panel = tembrel.getPanel();

    for (const auto& [line, error] : cases)
    {
        auto result = InstrumentConsole::execute (tembrel, line);
        EXPECT_FALSE (result.ok) << line;
        EXPECT_EQ (result.outcome.description, error) << line;
        EXPECT_TRUE (result.outcome.messages.empty()) << line;
    }

    EXPECT_TRUE (tembrel.getPanel() == panel);
    // A full-length answer shows that the refused "silent", "truncate" and "checksum 3" lines left
    // no pending silence or truncation behind.
    EXPECT_EQ (tembrel.receive (request (0)).messages.at (0).bytes.getSize(), 420u);
}

TEST (InstrumentConsole, PassesUnknownCommandsToExtensions)
{
    // A minimal extension with one command of its own. Returning false from perform declines the
    // command, and the console then reports it as unknown.
    struct Bootloader  : public InstrumentExtension
    {
        bool receive (SimulatedTembrel&, const juce::MidiMessage&, InstrumentOutcome&) override    { return false; }

        bool perform (SimulatedTembrel&, const juce::StringArray& words, InstrumentOutcome& outcome) override
        {
            if (words[0] != "bootloader")
                return false;

            outcome.description = "bootloader " + words[1];
            return true;
        }
    };

    SimulatedTembrel tembrel { SimulatedTembrel::factoryBank() };
    // The instrument takes ownership of the extension.
    tembrel.addExtension (std::make_unique<Bootloader>());

    EXPECT_EQ (InstrumentConsole::execute (tembrel, "bootloader on").outcome.description, "bootloader on");
    EXPECT_FALSE (InstrumentConsole::execute (tembrel, "dance").ok);
}

TEST (InstrumentOptions, ReadsTheCommandLine)
{
    auto base = juce::File ("/base");
    auto options = InstrumentOptions::parse ({ "--name", "Quor Tembrel", "--name", "Quor Tembrel 2", "--state", "bank.syx",
                                               "--log", "/tmp/log.txt", "--run", "pace on", "--run", "silent", "--quit-on-eof" },
                                             base, "midi");
    EXPECT_TRUE (options.error.isEmpty());
    // Repeated names add up in order, and the first one given replaces the default name instead of
    // joining it.
    EXPECT_EQ (options.names, juce::StringArray ({ "Quor Tembrel", "Quor Tembrel 2" }));
    EXPECT_EQ (options.stateFile, juce::File ("/base/bank.syx"));
    EXPECT_EQ (options.logFile, juce::File ("/tmp/log.txt"));
    EXPECT_EQ (options.folder, juce::File ("/base/midi"));
    EXPECT_EQ (options.commands, juce::StringArray ({ "pace on", "silent" }));
    EXPECT_TRUE (options.quitOnEndOfInput);

    // An explicit --folder makes up for the empty third argument, which otherwise supplies the
    // folder.
    auto defaults = InstrumentOptions::parse ({ "--folder", "/f" }, base, {});
    EXPECT_EQ (defaults.names, juce::StringArray ("Quor Tembrel"));
    EXPECT_EQ (defaults.folder, juce::File ("/f"));
    // An empty File means that no log was asked for.
    EXPECT_EQ (defaults.logFile, juce::File());

    EXPECT_EQ (InstrumentOptions::parse ({ "--name" }, base, "m").error, "--name needs a value");
    EXPECT_EQ (InstrumentOptions::parse ({ "--frobnicate" }, base, "m").error, "unknown option '--frobnicate'");
    EXPECT_EQ (InstrumentOptions::parse ({}, base, {}).error, "no virtual MIDI folder: set TEMBREL_VIRTUAL_MIDI_DIR or give --folder");

    // The usage is there without a folder; a wrong option still says what is wrong.
    auto help = InstrumentOptions::parse ({ "--help" }, base, {});
    EXPECT_TRUE (help.helpWanted);
    EXPECT_EQ (help.error, "");
    EXPECT_EQ (InstrumentOptions::parse ({ "--help", "--frobnicate" }, base, {}).error, "unknown option '--frobnicate'");
}

TEST (MessageLog, WritesOneFlushedLineOfFiveFieldsPerEntry)
{
    auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("instrument.log");
    // Old content must be gone once the log is opened, which the count of two lines below
    // confirms.
    file.replaceWithText ("an older run\n");
    MessageLog log (file);
    ASSERT_TRUE (log.isOpen());

    const juce::uint8 bytes[] = { 0xf0, 0x04, 0x06, 0x28, 0xf7 };
    // The tab and the line break inside these texts would split the entry into extra fields or
    // lines, so the log has to turn them into spaces.
    log.write ("Quor\tTembrel", "in", juce::MemoryBlock (bytes, 5), "cancel\nnow");
    log.note ("Quor Tembrel", "listening");

    // The file is read while the log is still open, so this finds both entries only if each has
    // been flushed.
    auto lines = juce::StringArray::fromLines (file.loadFileAsString().trimEnd());
    ASSERT_EQ (lines.size(), 2);

    auto fields = juce::StringArray::fromTokens (lines[0], "\t", {});
    ASSERT_EQ (fields.size(), 5);
    // Text that is no valid time parses to 0 milliseconds, so a positive value proves a real time
    // stamp.
    EXPECT_TRUE (juce::Time::fromISO8601 (fields[0]).toMilliseconds() > 0) << fields[0];
    EXPECT_EQ (fields[1], "Quor Tembrel");
    EXPECT_EQ (fields[2], "in");
    EXPECT_EQ (fields[3], "F0 04 06 28 F7");
    EXPECT_EQ (fields[4], "cancel now");
    // A note has no bytes, but its empty fourth field is kept so that each line has five.
    EXPECT_TRUE (lines[1].endsWith ("\tQuor Tembrel\tnote\t\tlistening"));
}
