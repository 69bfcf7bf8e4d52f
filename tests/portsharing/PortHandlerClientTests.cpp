/*
 * Drives QuorPortHandlerClient with the real program and a virtual instrument, in the pipe and the
 * child process mode. ConnectedClient holds the whole chain: the client, which starts the program,
 * the instrument at the far end, and a PluginSide that records what the client hands back. Tests
 * that hold for both modes take the mode as a parameter; the others cover the choice of mode,
 * restarts, altered program files, command lines and two instances at once. Many count programs
 * with runningPrograms(), which sees the children of this test process, so a test should leave
 * none behind.
 */
#include "PortHandlerTestSupport.h"

using namespace portsharing;
using Mode = QuorPortHandlerClient::Mode;

namespace
{
    // Becomes the last part of a parameterised test's name. Whatever is not pipeConnection gives
    // "ChildProcess", which fits only the two modes instantiated below.
    std::string modeName (const testing::TestParamInfo<Mode>& info)
    {
        return info.param == Mode::pipeConnection ? "Pipe" : "ChildProcess";
    }

    /** A client of the real program whose ports are open on the instrument. */
    struct ConnectedClient
    {
        explicit ConnectedClient (Mode mode)
            : client (QuorPortHandlerClient::create (mode, image.at (programFile()), plugin.callbacks()))
        {
            EXPECT_TRUE (client->isConnected());
            openPorts();
        }

        ~ConnectedClient()
        {
            // The client goes first, so that it can still tell its program to quit. What remains
            // is then killed, since a program in the pipe mode may live on until its next
            // keep-alive and would be counted by the next test.
            client.reset();
            endRunningPrograms();
        }

        void openPorts()
        {
            EXPECT_TRUE (client->rescanMidiPorts());
            EXPECT_TRUE (client->openMidiIn ("Quor Tembrel"));
            EXPECT_TRUE (client->openMidiOut ("Quor Tembrel"));
            // The instrument has to see both connections before MIDI is sent, or the first
            // messages could find no one.
            EXPECT_TRUE (instrument.waitForConnections (1, 1));
        }

        /** One message each way, and true when both arrived. */
        bool exchange (const Bytes& toInstrument, const Bytes& toPlugin)
        {
            // Counted before the sending, so that the waits below are for new messages. Comparing
            // with back() needs the line to be quiet: other MIDI still on its way could arrive
            // last.
            auto sent = instrument.received.size(), heard = plugin.midi.size();
            EXPECT_TRUE (client->sendMidiMessage (midiOf (toInstrument)));
            instrument.device.send (midiOf (toPlugin));

            return instrument.received.waitFor (sent + 1) && plugin.midi.waitFor (heard + 1)
                    && instrument.received.get().back() == toInstrument && plugin.midi.get().back() == toPlugin;
        }

        Instrument instrument;
        ProgramImage image;
        PluginSide plugin;
        // Initialised from image and plugin, with callbacks that point into plugin, so it has to
        // stay the last member.
        std::unique_ptr<QuorPortHandlerClient> client;
    };

    // The instantiated tests run under the suite name BothModes/PortHandlerClient, so the plain
    // tests can use the same name without mixing two fixture classes in one suite, which the test
    // library reports as a failure.
    class PortHandlerClient  : public testing::TestWithParam<Mode> {};
}

//==============================================================================
TEST (PortHandlerClient, ModeComesFromTheSettingComparedExactly)
{
    // Only the two exact spellings select a program; other texts mean directAccess. A host that
    // needs the pipe turns childProcess into pipeConnection but leaves directAccess as it is.
    struct Case { const char* setting; bool hostNeedsPipe; Mode expected; };

    const Case cases[] {
        { "pipeConnection", false, Mode::pipeConnection },
        { "pipeConnection", true,  Mode::pipeConnection },
        { "childProcess",   false, Mode::childProcess },
        { "childProcess",   true,  Mode::pipeConnection },
        { "directAccess",   false, Mode::directAccess },
        { "ChildProcess",   false, Mode::directAccess },
        { "pipeconnection", false, Mode::directAccess },
        { "",               true,  Mode::directAccess },
    };

    for (const auto& c : cases)
        EXPECT_EQ (QuorPortHandlerClient::getMode (c.setting, c.hostNeedsPipe), c.expected) << c.setting << " " << c.hostNeedsPipe;

    // Direct access needs no program, so there is no client either, and a caller has to expect
    // null.
    EXPECT_EQ (QuorPortHandlerClient::create (Mode::directAccess, {}, {}), nullptr);
}

TEST_P (PortHandlerClient, CarriesShortMessagesPanelRequestsAndBankDumpsBothWays)
{
    ConnectedClient c (GetParam());

    const auto controlChange = Bytes { 0xb2, 0x07, 0x64 }, dump = sysex (6472);
    EXPECT_FALSE (c.client->sendMidiMessage (midiOf ({ 0xf0, 0x04, 0x06 })));   // no end: not sent
    EXPECT_TRUE (c.client->sendMidiMessage (midiOf (controlChange)));
    EXPECT_TRUE (c.client->sendMidiMessage (midiOf (panelRequest)));
    EXPECT_TRUE (c.client->sendMidiMessage (midiOf (dump)));

    ASSERT_TRUE (c.instrument.received.waitFor (3));
    EXPECT_EQ (c.instrument.received.get(), (std::vector<Bytes> { controlChange, panelRequest, dump }));

    const auto noteOn = Bytes { 0x90, 0x3c, 0x7f };
    c.instrument.device.send (midiOf (noteOn));
    c.instrument.device.send (midiOf (dump));

    ASSERT_TRUE (c.plugin.midi.waitFor (2));
    EXPECT_EQ (c.plugin.midi.get(), (std::vector<Bytes> { noteOn, dump }));

    // The dump's progress came through as counts, rising, below its whole size.
    auto partials = c.plugin.partials.get();
    ASSERT_FALSE (partials.empty());
    EXPECT_TRUE (std::is_sorted (partials.begin(), partials.end()));
    EXPECT_LT (partials.back(), 6472);
}

TEST_P (PortHandlerClient, BurstOfSendsArrivesWholeInOrderWithThePortOpenedAfterIt)
{
    ConnectedClient c (GetParam());
    std::vector<Bytes> burst;

    // i = 200 gives b8 01 48: channel bits 200 % 16 = 8, controller 200 / 128 = 1, value 200 % 128
    // = 72. As i / 128 gets no higher than 23 here, no pair of controller and value repeats, and a
    // lost, doubled or swapped message shows in the comparison.
    for (int i = 0; i < 3000; ++i)
        burst.push_back ({ (juce::uint8) (0xb0 | (i % 16)), (juce::uint8) ((i / 128) % 120), (juce::uint8) (i % 128) });

    for (const auto& m : burst)
        ASSERT_TRUE (c.client->sendMidiMessage (midiOf (m)));

    // Opening waits for the MIDI queued before it, so the program still sends the burst to this output.
    EXPECT_TRUE (c.client->openMidiOut ("Quor Tembrel"));
    ASSERT_TRUE (c.instrument.received.waitFor (burst.size(), 30000));
    EXPECT_EQ (c.instrument.received.get(), burst);
}

TEST_P (PortHandlerClient, ProgramEndsWhenItsPluginCloses)
{
    ConnectedClient c (GetParam());
    ASSERT_TRUE (c.exchange ({ 0xb0, 0x07, 0x64 }, { 0xb0, 0x07, 0x65 }));

    auto programs = runningPrograms();
    ASSERT_EQ (programs.size(), 1u);

    c.client.reset();   // sends "quit", then closes the pipe or ends the child

    // In the pipe mode the next keep-alive, 3 s after "quit", finds no one; the bound leaves room for a loaded machine.
    auto took = millisecondsUntilExit (programs[0], 20000);
    // The exit is seen through waitpid, which fails once a child has been reaped, so this also
    // needs the client to leave the reaping to the test.
    EXPECT_GE (took, 0);
    EXPECT_TRUE (c.instrument.waitForConnections (0, 0));
}

INSTANTIATE_TEST_SUITE_P (BothModes, PortHandlerClient, testing::Values (Mode::pipeConnection, Mode::childProcess), modeName);

//==============================================================================
TEST (PortHandlerClient, KilledChildIsStartedAgainOnceAndTheClientGoesOn)
{
    ConnectedClient c (Mode::childProcess);
    ASSERT_TRUE (c.exchange ({ 0xb0, 0x07, 0x64 }, { 0xb0, 0x07, 0x65 }));

    auto before = runningPrograms();
    ASSERT_EQ (before.size(), 1u);
    ASSERT_EQ (kill (before[0], SIGKILL), 0);

    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return c.plugin.restarts.load() > 0; }, 20000));
    // Goes on for 1.5 s after the first restart, so that a second one would be counted.
    testsupport::runMessageLoopFor (1500);
    EXPECT_EQ (c.plugin.restarts.load(), 1);
    EXPECT_TRUE (c.client->isConnected());

    auto after = runningPrograms();
    // runningPrograms() passes over zombies, so the killed child does not count even if it has not
    // been reaped.
    ASSERT_EQ (after.size(), 1u);
    EXPECT_NE (after[0], before[0]);

    c.openPorts();   // what the processor does when told of the restart
    EXPECT_TRUE (c.exchange (panelRequest, sysex (6472)));
}

TEST (PortHandlerClient, StartsOnlyAnIntactProgramAndNeverThroughAShell)
{
    ProgramImage image;
    // A folder name that a shell would run as a command.
    auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("a $(touch pwned) b");
    ASSERT_TRUE (folder.createDirectory());

    auto copyOf = [&] (const char* name, std::function<void (juce::MemoryBlock&)> change, bool executable)
    {
        // A copy, so that each change starts from the intact bytes, which image.at() later hands
        // to the client unchanged.
        auto bytes = image.bytes;
        change (bytes);
        auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        EXPECT_TRUE (file.setExecutePermission (executable));
        return file;
    };

    auto unchanged = [] (juce::MemoryBlock&) {};
    // One altered copy keeps its size and differs in a single bit, the other keeps its bytes and
    // has one more at the end. Comparing only the size, or only the leading bytes, would let one
    // of them start.
    const struct { juce::File file; bool shouldStart; } cases[] {
        { copyOf ("intact", unchanged, true), true },
        { copyOf ("one byte changed", [] (juce::MemoryBlock& b) { b[1000] = (char) (b[1000] ^ 1); }, true), false },
        { copyOf ("one byte more", [] (juce::MemoryBlock& b) { b.append ("x", 1); }, true), false },
        { copyOf ("not executable", unchanged, false), false },
        { folder.getChildFile ("missing"), false },
    };

    for (auto mode : { Mode::pipeConnection, Mode::childProcess })
    {
        for (const auto& c : cases)
        {
            auto client = QuorPortHandlerClient::create (mode, image.at (c.file), {});
            // Both modes give a client even when its program was not started; isConnected() tells
            // the difference, not a null pointer.
            EXPECT_EQ (client->isConnected(), c.shouldStart) << c.file.getFileName();

            auto started = runningPrograms (c.file);
            EXPECT_EQ (started.size(), c.shouldStart ? 1u : 0u) << c.file.getFileName();
            client.reset();

            // Reaped so that the next case counts only its own program.
            for (auto pid : started)
                EXPECT_GE (millisecondsUntilExit (pid, 20000), 0);
        }
    }

    // A shell would run touch in its working directory, so the file is looked for there and in the
    // home folder.
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("pwned").exists());
    EXPECT_FALSE (folder.getParentDirectory().getChildFile ("pwned").exists());
}

TEST (PortHandlerClient, ChildConnectionFilesAreTheUsersAlone)
{
    // The framework makes them in /tmp; its name for them is on the child's command line.
    ConnectedClient c (Mode::childProcess);
    auto programs = runningPrograms();
    ASSERT_EQ (programs.size(), 1u);

    std::ifstream commandLineFile ("/proc/" + std::to_string (programs[0]) + "/cmdline");
    // The extra brackets around the first iterator are needed: without them this line would
    // declare a function.
    std::string commandLine ((std::istreambuf_iterator<char> (commandLineFile)), std::istreambuf_iterator<char>());
    const auto prefix = "--" + tembrelPortHandlerNames().childProcessId.toStdString() + ":";
    const auto start = commandLine.find (prefix);
    ASSERT_NE (start, std::string::npos);
    // The command line in /proc has a zero byte after each argument, and the C string stops at the
    // first one.
    const juce::String pipeName (commandLine.substr (start + prefix.size()).c_str());   // up to the argument's end

    for (auto* suffix : { "_in", "_out" })
    {
        // The word struct is needed here, because stat alone names the function.
        struct stat info {};
        ASSERT_EQ (stat (("/tmp/" + pipeName + suffix).toRawUTF8(), &info), 0) << suffix;
        EXPECT_TRUE (S_ISFIFO (info.st_mode));
        EXPECT_EQ (info.st_mode & 0777, 0600u) << suffix;
    }
}

TEST (PortHandlerClient, StartsTheProgramWithTheProductsFixedTexts)
{
    // Written out here, not taken from the product's header: plug-ins and programs of other builds meet by them.
    const std::pair<Mode, std::string> cases[] { { Mode::pipeConnection, std::string ("--pipe=Tembrel MidiPorthandler pipe ") },
                                                 { Mode::childProcess, std::string ("--TembrelEditorUID:") } };

    for (const auto& [mode, argumentStart] : cases)
    {
        ConnectedClient c (mode);
        auto programs = runningPrograms();
        ASSERT_EQ (programs.size(), 1u);

        std::ifstream commandLineFile ("/proc/" + std::to_string (programs[0]) + "/cmdline");
        std::string commandLine ((std::istreambuf_iterator<char> (commandLineFile)), std::istreambuf_iterator<char>());
        // The zero byte ends the argument before, so the text has to stand at the start of an
        // argument and not somewhere inside one. It is built by count because a literal "\0" would
        // be taken as an empty string.
        EXPECT_NE (commandLine.find (std::string (1, '\0') + argumentStart), std::string::npos) << argumentStart;
    }
}

TEST (PortHandlerClient, EachInstanceHasItsOwnProgramAndClosingOneEndsOnlyThatOne)
{
    Instrument instrument;
    ProgramImage image;
    PluginSide first, second;

    auto firstClient = QuorPortHandlerClient::create (Mode::pipeConnection, image.at (programFile()), first.callbacks());
    // Taken between the two creations, while the first instance's program is the only one running,
    // so that its id is known later.
    auto firstProgram = runningPrograms();
    // The second program starts while the first instance's pipe is open in this process.
    auto secondClient = QuorPortHandlerClient::create (Mode::pipeConnection, image.at (programFile()), second.callbacks());
    ASSERT_TRUE (firstClient->isConnected() && secondClient->isConnected());
    ASSERT_EQ (firstProgram.size(), 1u);
    ASSERT_EQ (runningPrograms().size(), 2u);

    for (auto* client : { firstClient.get(), secondClient.get() })
        ASSERT_TRUE (client->openMidiIn ("Quor Tembrel") && client->openMidiOut ("Quor Tembrel"));

    ASSERT_TRUE (instrument.waitForConnections (2, 2));
    ASSERT_TRUE (firstClient->sendMidiMessage (midiOf ({ 0xb0, 0x01, 0x01 })));
    ASSERT_TRUE (secondClient->sendMidiMessage (midiOf ({ 0xb0, 0x02, 0x02 })));
    // Sent once, it has to reach both programs and so both plug-in sides.
    instrument.device.send (midiOf ({ 0x90, 0x3c, 0x7f }));
    ASSERT_TRUE (instrument.received.waitFor (2) && first.midi.waitFor (1) && second.midi.waitFor (1));

    firstClient.reset();
    EXPECT_GE (millisecondsUntilExit (firstProgram[0], 6000), 0);   // nothing else holds its pipe open

    ASSERT_EQ (runningPrograms().size(), 1u);
    instrument.device.send (midiOf (panelRequest));
    // Two: the note-on that both instances heard, then this request, which only the second is left
    // to hear.
    ASSERT_TRUE (second.midi.waitFor (2));
    EXPECT_EQ (second.midi.get().back(), panelRequest);

    secondClient.reset();
    endRunningPrograms();
}
