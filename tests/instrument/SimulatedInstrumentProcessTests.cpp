/*
 * Runs the simulated instrument as a real process and talks to it from outside: over its virtual
 * MIDI ports, through its standard input, and by its exit code and log. A test starts the process,
 * waits until the device appears, connects port clients and only then exchanges messages, since a
 * port cannot be used before the process has opened it. Log contents are read after the process
 * has ended. The device name is shared by the tests, so one instrument has to be gone before the
 * next one takes the same name.
 */
#include <gtest/gtest.h>

#include "InstrumentProcess.h"
#include "SimulatedTembrel.h"

using namespace instrumenttest;

namespace
{
    juce::MidiMessage request (int kind, int slot = 0)
    {
        const juce::uint8 bytes[] = { 0xf0, 0x04, 0x06, 0x06, (juce::uint8) kind, (juce::uint8) slot, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xf7 };
        return juce::MidiMessage (bytes, (int) sizeof (bytes));
    }

    juce::String hexOf (const juce::MidiMessage& m)
    {
        // Groups of one byte put a space between the bytes, which together with upper case matches
        // the way the log writes them.
        return juce::String::toHexString (m.getRawData(), m.getRawDataSize(), 1).toUpperCase();
    }

    juce::File temporaryFile (const char* name)
    {
        // The test runner gives every test its own HOME; the temporary folder is shared.
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (name);
    }

    /** The log's lines for one device and direction, as "<hex>\t<description>". */
    juce::StringArray logged (const juce::File& log, const juce::String& device, const juce::String& direction)
    {
        juce::StringArray result;

        for (auto& line : juce::StringArray::fromLines (log.loadFileAsString()))
        {
            auto fields = juce::StringArray::fromTokens (line, "\t", {});

            // Lines that do not have five fields are passed over, as is the empty text when there
            // is no log.
            if (fields.size() == 5 && fields[1] == device && fields[2] == direction)
                result.add (fields[3] + "\t" + fields[4]);
        }

        return result;
    }
}

TEST (SimulatedInstrumentProcess, AnswersOnItsVirtualPortAndLogsWhatItReceived)
{
    auto log = temporaryFile ("instrument log.txt");
    InstrumentProcess instrument ({ "--log", log.getFullPathName(), "--run", "firmware 1.2.7" });
    ASSERT_TRUE (waitForDevice ("Quor Tembrel"));

    // The directions are seen from the client: "input" receives what the instrument sends,
    // "output" carries messages to it.
    PortClient fromInstrument ("Quor Tembrel", "input"), toInstrument ("Quor Tembrel", "output");
    ASSERT_TRUE (fromInstrument.isConnected() && toInstrument.isConnected());

    toInstrument.send (request (0x00));
    auto panel = fromInstrument.next (5000);
    ASSERT_TRUE (panel.has_value());
    EXPECT_EQ (panel->getRawDataSize(), 420);
    // The fifth byte is 05 for the panel sound, where the dump of a stored slot has 04.
    EXPECT_TRUE (hexOf (*panel).startsWith ("F0 04 06 04 05 00"));

    toInstrument.send (request (0x04));
    auto globals = fromInstrument.next (5000);
    ASSERT_TRUE (globals.has_value());
    EXPECT_EQ (globals->getRawDataSize(), 525);
    // Word 24 is a group of three bytes starting at 23 + 3 * 24 = 95, and its last byte, at offset
    // 97, holds the low six bits: the 2 of 1.2.7.
    EXPECT_EQ (globals->getRawData()[23 + 3 * 24 + 2], 2) << "firmware 1.2.7 set from the command line";

    // Changes the parameter from outside. The next message to arrive is the one from the "turn"
    // command, so this controller message must draw no reply.
    toInstrument.send (juce::MidiMessage::controllerEvent (1, 28, 100));
    instrument.writeLine ("turn VolumeEGAttack 1");
    auto knob = fromInstrument.next (5000);
    ASSERT_TRUE (knob.has_value());
    EXPECT_EQ (hexOf (*knob), "B0 1C 7F");

    instrument.writeLine ("quit");
    // The process has to be finished before its port file and its log are checked.
    EXPECT_EQ (instrument.waitForExit (5000), std::optional<int> (0));
    EXPECT_FALSE (virtualFolder().getChildFile ("Quor Tembrel.midi").exists());

    auto received = logged (log, "Quor Tembrel", "in");
    ASSERT_EQ (received.size(), 3);
    EXPECT_EQ (received[0], hexOf (request (0)) + "\trequest panel sound");
    EXPECT_EQ (received[1], hexOf (request (4)) + "\trequest global settings");
    // 100 / 127 = 0.787.
    EXPECT_EQ (received[2], "B0 1C 64\tCC 28 = 100: VolumeEGAttack = 0.787");

    auto sent = logged (log, "Quor Tembrel", "out");
    // Panel, globals and knob make three; a reply to the incoming controller message would be a
    // fourth.
    ASSERT_EQ (sent.size(), 3);
    EXPECT_EQ (sent[0], hexOf (*panel) + "\tpanel sound 'Fat Saw Bass'");
    EXPECT_EQ (sent[2], "B0 1C 7F\tCC 28 = 127");
}

TEST (SimulatedInstrumentProcess, StartsFromABankFileAndServesSeveralDevices)
{
    auto bank = SimulatedTembrel::factoryBank();
    // Swapping two slots makes the file differ from the factory bank, so an instrument that
    // ignored --state would be found out.
    std::swap (bank[0], bank[15]);
    auto bankDump = TembrelSysex::bankDumpOf (bank);
    auto bankFile = temporaryFile ("my bank.syx");
    ASSERT_TRUE (bankFile.replaceWithData (bankDump.getData(), bankDump.getSize()));

    InstrumentProcess instrument ({ "--state", bankFile.getFullPathName(), "--name", "Quor Tembrel", "--name", "Quor Tembrel 2" });
    ASSERT_TRUE (waitForDevice ("Quor Tembrel") && waitForDevice ("Quor Tembrel 2"));

    PortClient fromFirst ("Quor Tembrel", "input"), fromSecond ("Quor Tembrel 2", "input"), toSecond ("Quor Tembrel 2", "output");
    ASSERT_TRUE (fromFirst.waitUntilServed (5000)) << "before the instrument is told to send by itself";
    toSecond.send (request (0x02));
    auto received = fromSecond.next (5000);
    ASSERT_TRUE (received.has_value());
    EXPECT_EQ (juce::MemoryBlock (received->getRawData(), (size_t) received->getRawDataSize()), bankDump);

    // The number after @ picks a device by the order of the --name options, counting from 1.
    instrument.writeLine ("@1 program 3");
    instrument.writeLine ("@2 program 5");
    // If nothing arrives, an empty message takes its place and the comparison fails with readable
    // text.
    EXPECT_EQ (hexOf (fromFirst.next (5000).value_or (juce::MidiMessage())), "C0 03");
    EXPECT_EQ (hexOf (fromSecond.next (5000).value_or (juce::MidiMessage())), "C0 05");

    instrument.writeLine ("quit");
    EXPECT_EQ (instrument.waitForExit (5000), std::optional<int> (0));
}

TEST (SimulatedInstrumentProcess, EndsOnSigtermAndAtTheEndOfInputOnlyWhenAsked)
{
    {
        // The inner block ends the first process and its clients before the second instrument
        // claims the same device name.
        InstrumentProcess instrument ({});
        ASSERT_TRUE (waitForDevice ("Quor Tembrel"));
        // Without --quit-on-eof the end of input must not stop the instrument, which the answered
        // request below shows.
        instrument.closeInput();

        PortClient fromInstrument ("Quor Tembrel", "input"), toInstrument ("Quor Tembrel", "output");
        toInstrument.send (request (0x00));
        EXPECT_TRUE (fromInstrument.next (5000).has_value()) << "still serving after its input ended";

        instrument.terminate();
        EXPECT_EQ (instrument.waitForExit (5000), std::optional<int> (0));
        EXPECT_FALSE (virtualFolder().getChildFile ("Quor Tembrel.midi").exists());
    }

    InstrumentProcess instrument ({ "--quit-on-eof" });
    ASSERT_TRUE (waitForDevice ("Quor Tembrel"));
    instrument.closeInput();
    EXPECT_EQ (instrument.waitForExit (5000), std::optional<int> (0));
}

TEST (SimulatedInstrumentProcess, RefusesABadStart)
{
    auto shortBank = temporaryFile ("short bank.syx");
    auto dump = TembrelSysex::bankDumpOf (SimulatedTembrel::factoryBank());
    // One byte short of a full bank dump, so the size alone makes the file unusable.
    shortBank.replaceWithData (dump.getData(), dump.getSize() - 1);

    // Each of these is well-formed on the command line but cannot be carried out, which gives exit
    // code 1. The device name also names the port file, so it cannot contain a slash.
    const juce::StringArray cases[] = {
        { "--state", shortBank.getFullPathName() },
        { "--state", temporaryFile ("no such bank.syx").getFullPathName() },
        { "--log", "/no/such/folder/log.txt" },
        { "--name", "a/b" },
    };

    for (const auto& arguments : cases)
    {
        InstrumentProcess instrument (arguments);
        EXPECT_EQ (instrument.waitForExit (5000), std::optional<int> (1)) << arguments.joinIntoString (" ");
    }

    // An option that does not exist ends with code 2 instead. Pacing is a console command and is
    // given with --run.
    InstrumentProcess badOption ({ "--pace" });
    EXPECT_EQ (badOption.waitForExit (5000), std::optional<int> (2));
    EXPECT_FALSE (virtualFolder().getChildFile ("Quor Tembrel.midi").exists());
}

TEST (SimulatedInstrumentProcess, HelpPrintsTheUsageAloneWithoutAFolder)
{
    // A newcomer's shell has no virtual MIDI folder set.
    juce::ChildProcess help;
    // env -u removes the variable for the child alone and leaves this process's environment as it
    // is.
    ASSERT_TRUE (help.start (juce::StringArray { "env", "-u", "TEMBREL_VIRTUAL_MIDI_DIR", TEMBREL_SIMULATED_INSTRUMENT, "--help" }));
    const auto output = help.readAllProcessOutput();
    // Nothing may be printed ahead of the usage.
    EXPECT_TRUE (output.startsWith ("usage: tembrel-simulated-instrument")) << output;
    EXPECT_EQ (help.getExitCode(), 0u);
}

TEST (SimulatedInstrumentProcess, PacedOutputArrivesInPiecesAtTheDinRate)
{
    InstrumentProcess instrument ({ "--run", "pace on" });
    ASSERT_TRUE (waitForDevice ("Quor Tembrel"));
    PortClient fromInstrument ("Quor Tembrel", "input"), toInstrument ("Quor Tembrel", "output");

    // The clock starts before the request is sent, so the measured time covers the whole transfer.
    auto start = juce::Time::getMillisecondCounterHiRes();
    toInstrument.send (request (0x02));
    auto bank = fromInstrument.next (10000);
    auto elapsedMs = juce::Time::getMillisecondCounterHiRes() - start;

    ASSERT_TRUE (bank.has_value());
    EXPECT_EQ (bank->getRawDataSize(), 6472);
    EXPECT_GT (fromInstrument.partialSysexBytes(), 0) << "progress was reported while the dump came in";
    // MIDI runs at 31250 baud with 10 bits per byte, which is 3.125 bytes per millisecond. 6472 /
    // 3.125 is about 2071 ms, and the factor 0.8 lowers the limit to about 1657 ms. There is no
    // upper limit here apart from the 10 seconds allowed for the bank to arrive.
    EXPECT_GT (elapsedMs, 6472 / 3.125 * 0.8) << "6472 bytes at 3125 bytes/s take about 2 s";
}
