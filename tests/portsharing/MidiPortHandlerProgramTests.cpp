/*
 * Runs the built program as a process of its own and talks to it as a plug-in would, over a named
 * pipe or as the master of a child process. PipePlugin starts a program on a pipe name of its own,
 * connects to it and picks the trees out of the received payloads, while an Instrument or a
 * SlowReadingDevice stands at the MIDI end. Several tests compare whole lists of what arrived, so
 * that an extra or missing message shows. Others check when the program ends and which pipe files
 * it refuses.
 */
#include "PortHandlerTestSupport.h"
#include "PortSharing/QuorMasterProcess.h"
#include "SlowReadingDevice.h"

using namespace portsharing;
using Messages = QuorPortSharingMessages;

namespace
{
    /** The program started by hand with the given arguments, as a plug-in would start it. */
    struct StartedProgram
    {
        explicit StartedProgram (juce::StringArray arguments = {})
        {
            arguments.insert (0, programFile().getFullPathName());
            // EXPECT and not ASSERT, since an ASSERT returns from its function and does not
            // compile in a constructor. The 0 asks for neither the program's output nor its
            // errors.
            EXPECT_TRUE (process.start (arguments, 0));
        }

        ~StartedProgram()
        {
            if (process.isRunning())   // not yet reaped, so the id is still this program's
                process.kill();

            process.waitForProcessToFinish (5000);
        }

        /** Milliseconds from the start until the program ended, or -1 when it still runs after timeoutMs. */
        int millisecondsUntilItEnds (int timeoutMs)
        {
            // The time runs from construction, not from this call, so for a program that ended
            // earlier it includes whatever the test did in between.
            return process.waitForProcessToFinish (timeoutMs) ? (int) (juce::Time::getMillisecondCounter() - startTime) : -1;
        }

        const juce::uint32 startTime = juce::Time::getMillisecondCounter();
        juce::ChildProcess process;
    };

    /** The test as the plug-in, on the pipe of a program of its own. */
    struct PipePlugin
    {
        PipePlugin()
        {
            // Tried repeatedly, because the program needs a moment after its start to set up the
            // pipe.
            EXPECT_TRUE (testsupport::runMessageLoopUntil ([this] { return connection.connectToPipe (pipeName); }));
        }

        bool send (const juce::ValueTree& message)
        {
            return connection.sendMessage (Messages::valueTreeToMemoryBlock (message));
        }

        /** The trees received so far; the keep-alive and anything else that is no tree left out. */
        std::vector<juce::ValueTree> trees() const
        {
            std::vector<juce::ValueTree> result;

            for (const auto& payload : connection.inbox.get())
                if (auto tree = Messages::memoryBlockToValueTree (payload); tree.isValid())
                    result.push_back (tree);

            return result;
        }

        bool waitForTrees (size_t count)
        {
            return testsupport::runMessageLoopUntil ([&] { return trees().size() >= count; }, 10000);
        }

        // The order of the members matters: program is started with pipeName, and connection is
        // destroyed first, so the pipe closes before the program's destructor kills what still
        // runs.
        const juce::String pipeName = uniquePipeName();
        StartedProgram program { juce::StringArray { Messages::pipeArgument + pipeName } };
        RecordingConnection connection;
    };

    juce::ValueTree midiTree (const Bytes& bytes, juce::var channel = {})
    {
        auto tree = Messages::createMidiMessage (midiOf (bytes));

        if (! channel.isVoid())
            tree.setProperty (Messages::channel, channel, nullptr);

        return tree;
    }

    juce::StringArray replies (const std::vector<juce::ValueTree>& trees)
    {
        juce::StringArray texts;

        for (const auto& tree : trees)
            if (tree.hasType (Messages::stringMessage))
                texts.add (tree[Messages::message]);

        return texts;
    }
}

//==============================================================================
TEST (MidiPortHandlerProgram, OpensPortsRepliesAndSendsOnlyGoodMidiWithItsChannel)
{
    Instrument instrument;
    PipePlugin plugin;

    ASSERT_TRUE (plugin.send (Messages::createEmpty (Messages::init)));
    ASSERT_TRUE (plugin.send (Messages::createOpenPort (Messages::openMidiIn, "Quor Tembrel")));
    ASSERT_TRUE (plugin.send (Messages::createOpenPort (Messages::openMidiOut, "Quor Tembrel")));
    ASSERT_TRUE (plugin.send (Messages::createOpenPort (Messages::openMidiIn, "Nobody")));
    ASSERT_TRUE (plugin.waitForTrees (3));
    // "init" brings no text of its own, so the replies to the three opens stand alone, in the
    // order of the requests.
    EXPECT_EQ (replies (plugin.trees()), juce::StringArray ({ "openMidiIn-OK", "openMidiOut-OK", "openMidiIn-FAIL" }));
    EXPECT_TRUE (instrument.waitForConnections (0, 1));   // the failed open left no input open

    ASSERT_TRUE (plugin.send (Messages::createOpenPort (Messages::openMidiIn, "Quor Tembrel")));
    EXPECT_TRUE (instrument.waitForConnections (1, 1));

    // These go out between good messages and must neither reach the instrument nor end the
    // connection. Among them are a channel of 17, one above the highest, and a note-on without its
    // velocity byte.
    const juce::MemoryBlock badPayloads[] {
        Messages::createKeepAlive (tembrelPortHandlerNames().keepAliveText),
        textBlock ("no tree at all"),
        Messages::valueTreeToMemoryBlock (midiTree ({ 0xb0, 0x07, 0x64 }, 17)),
        Messages::valueTreeToMemoryBlock (midiTree ({ 0x90, 0x3c })),
        Messages::valueTreeToMemoryBlock (juce::ValueTree (Messages::midiMessage).setProperty (Messages::midiData, "3.Pxy", nullptr)),
        Messages::valueTreeToMemoryBlock (juce::ValueTree (Messages::midiMessage).setProperty (Messages::midiData, "999999999.A", nullptr)),
    };

    // The channel property replaces the channel in the status byte: 5 turns 0xb0 into 0xb0 + (5 -
    // 1) = 0xb4. The 0xf8 sent next has no channel bits and must arrive unchanged.
    ASSERT_TRUE (plugin.send (midiTree ({ 0xb0, 0x07, 0x64 }, 5)));
    ASSERT_TRUE (plugin.send (midiTree ({ 0xf8 }, 5)));

    for (const auto& payload : badPayloads)
        ASSERT_TRUE (plugin.connection.sendMessage (payload));

    // Without the property the status byte goes out as it is.
    ASSERT_TRUE (plugin.send (midiTree ({ 0x90, 0x3c, 0x7f })));
    ASSERT_TRUE (plugin.send (midiTree (sysex (6472))));

    ASSERT_TRUE (instrument.received.waitFor (4));
    // The wait ends at the fourth message, and the pause gives a surplus one time to show up in
    // the exact comparison below.
    juce::Thread::sleep (200);
    EXPECT_EQ (instrument.received.get(), (std::vector<Bytes> { { 0xb4, 0x07, 0x64 }, { 0xf8 }, { 0x90, 0x3c, 0x7f }, sysex (6472) }));

    instrument.device.send (midiOf ({ 0xb3, 0x01, 0x02 }));
    // Five trees: three replies from the first opens, one from opening the input again, then this
    // MIDI message.
    ASSERT_TRUE (plugin.waitForTrees (5));
    auto fromProgram = plugin.trees().back();
    EXPECT_TRUE (fromProgram.hasType (Messages::midiMessage));
    EXPECT_EQ (fromProgram.getNumProperties(), 1);   // "MidiData" only
    ASSERT_TRUE (Messages::readMidiMessage (fromProgram).has_value());
    EXPECT_EQ (bytesOf (*Messages::readMidiMessage (fromProgram)), (Bytes { 0xb3, 0x01, 0x02 }));
}

TEST (MidiPortHandlerProgram, CarriesLargeSysexIntoASlowInstrumentAndWhatComesAfter)
{
    SlowReadingDevice slowInstrument (Instrument::folder(), "Quor Tembrel", { 500, 32768, 2 });
    ASSERT_TRUE (slowInstrument.isListening());
    PipePlugin plugin;

    ASSERT_TRUE (plugin.send (Messages::createOpenPort (Messages::openMidiOut, "Quor Tembrel")));
    ASSERT_TRUE (plugin.waitForTrees (1));
    ASSERT_EQ (replies (plugin.trees()), juce::StringArray ({ "openMidiOut-OK" }));

    // The largest SysEx a port takes, 30 times over, then a control change.
    const auto large = sysex (MidiStreamParser::maxSysexSize);
    // Encoded once before the loop, so the sends follow each other without that work in between.
    const auto largePayload = Messages::valueTreeToMemoryBlock (midiTree (large));
    const int count = 30;

    for (int i = 0; i < count; ++i)
        ASSERT_TRUE (plugin.connection.sendMessage (largePayload)) << i;

    ASSERT_TRUE (plugin.send (midiTree ({ 0xb0, 0x07, 0x64 })));

    ASSERT_TRUE (slowInstrument.waitForMessages (count + 1, 120000));
    auto received = slowInstrument.getMessages();
    ASSERT_EQ (received.size(), (size_t) count + 1);
    EXPECT_EQ (received.back(), (Bytes { 0xb0, 0x07, 0x64 })) << "the output lives on after the burst";

    for (int i = 0; i < count; ++i)
        EXPECT_TRUE (received[(size_t) i] == large) << i;

    EXPECT_EQ (replies (plugin.trees()).size(), 1) << "nothing failed";
}

TEST (MidiPortHandlerProgram, EndsByItselfWhenNoPluginComes)
{
    // The four programs start together and run side by side, so their lifetimes overlap instead of
    // adding up.
    StartedProgram defaultPipe, namedPipe (juce::StringArray { Messages::pipeArgument + uniquePipeName() }),
                   unreachableMaster (juce::StringArray { "--" + tembrelPortHandlerNames().childProcessId + ":no-such-pipe" }),
                   strangeCommandLine (juce::StringArray { "--what", "is this" });

    // A pipe server gives up at its first keep-alive, 5 s after the start (plus the bounded write).
    for (auto* program : { &defaultPipe, &namedPipe })
    {
        auto took = program->millisecondsUntilItEnds (15000);
        EXPECT_GE (took, 4500);
        EXPECT_LE (took, 5000 + QuorPipeConnection::writeTimeoutMs + 1500);
    }

    // A worker with no master to reach has nothing to wait for.
    for (auto* program : { &unreachableMaster, &strangeCommandLine })
    {
        auto took = program->millisecondsUntilItEnds (5000);
        // 0 or more only says that the program ended. Its clock has run on through the waits for
        // the pipe servers above, so an upper bound here would measure those as well.
        EXPECT_GE (took, 0);
    }
}

TEST (MidiPortHandlerProgram, WorkerRefusesAnythingButTheUsersOwnFifosAndLeavesItAlone)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("worker-pipes");
    ASSERT_TRUE (folder.createDirectory());
    const auto fifo = folder.getChildFile ("elsewhere").getFullPathName();
    ASSERT_EQ (mkfifo (fifo.toRawUTF8(), 0600), 0);

    const juce::String contents ("a file of the user's, not a pipe");
    const std::pair<const char*, const char*> plainFileAndLink[] { { "_in", "_out" }, { "_out", "_in" } };

    for (const auto& [plainSuffix, linkSuffix] : plainFileAndLink)
    {
        SCOPED_TRACE (plainSuffix);
        // The plain file's suffix is part of the pipe's name, so the two rounds use different
        // files: pipe_in_in with the link pipe_in_out, then pipe_out_out with the link
        // pipe_out_in.
        const auto pipe = folder.getChildFile (juce::String ("pipe") + plainSuffix).getFullPathName();
        const juce::File plainFile (pipe + plainSuffix), link (pipe + linkSuffix);
        ASSERT_TRUE (plainFile.replaceWithText (contents));
        // The link leads to a real FIFO with mode 0600, so the worker can refuse it only by
        // looking at the link itself and not at what it leads to.
        ASSERT_EQ (symlink (fifo.toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

        StartedProgram worker (juce::StringArray { "--" + tembrelPortHandlerNames().childProcessId + ":" + pipe });

        // The worker has to end within 3 s instead of waiting on a FIFO whose other end nobody
        // opens.
        EXPECT_GE (worker.millisecondsUntilItEnds (3000), 0);
        EXPECT_EQ (plainFile.loadFileAsString(), contents);
        EXPECT_TRUE (link.isSymbolicLink());
        EXPECT_EQ (link.getLinkedTarget().getFullPathName(), fifo);
    }
}

TEST (MidiPortHandlerProgram, WithoutArgumentsItServesTheFixedPipeAndSendsTheFixedKeepAlive)
{
    // Written out here, not taken from the product's header: plug-ins and programs of other builds meet by them.
    StartedProgram program;
    RecordingConnection connection;
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return connection.connectToPipe ("Tembrel MidiPorthandler pipe"); }));

    // The first keep-alive comes about 5 s after the program's start, so the wait has to be longer
    // than that.
    ASSERT_TRUE (connection.inbox.waitFor (1, 10000));
    EXPECT_EQ (connection.inbox.get()[0], textBlock ("TembrelMidiPortHandler : activeSense"));
}

TEST (MidiPortHandlerProgram, WorkerAnnouncesItselfAndIgnoresRescanAndQuit)
{
    Instrument instrument;
    Inbox<juce::ValueTree> received;
    // The callback writes to received, which is therefore declared first and outlives the master.
    // Payloads that are no tree are added too, unlike in PipePlugin::trees(), so a keep-alive
    // would count in the size checked below.
    QuorMasterProcess master (tembrelPortHandlerNames().childProcessId,
                              [&] (const juce::MemoryBlock& payload) { received.add (Messages::memoryBlockToValueTree (payload)); },
                              [] {});

    ASSERT_TRUE (master.launch (programFile()));
    ASSERT_TRUE (received.waitFor (1));
    EXPECT_TRUE (received.get()[0].hasType (Messages::slaveConnected));

    auto send = [&] (const juce::ValueTree& message) { return master.send (Messages::valueTreeToMemoryBlock (message)); };
    ASSERT_TRUE (send (Messages::createEmpty (Messages::rescanMidiPorts)));
    ASSERT_TRUE (send (Messages::createEmpty (Messages::quit)));
    ASSERT_TRUE (send (Messages::createOpenPort (Messages::openMidiOut, "Quor Tembrel")));
    ASSERT_TRUE (received.waitFor (2));
    // The second tree already answers the open, so neither the rescan nor "quit" got a reply.
    EXPECT_EQ (received.get()[1][Messages::message].toString(), "openMidiOut-OK");

    juce::Thread::sleep (3500);   // past the keep-alive period that follows "quit" in the pipe mode
    EXPECT_EQ (received.size(), 2u);   // no keep-alive in this mode
    // Shows that the worker lives on after "quit" with its output open. Channel 2 turns 0xc0 into
    // 0xc1.
    ASSERT_TRUE (send (midiTree ({ 0xc0, 0x05 }, 2)));
    ASSERT_TRUE (instrument.received.waitFor (1));
    EXPECT_EQ (instrument.received.get()[0], (Bytes { 0xc1, 0x05 }));
}
