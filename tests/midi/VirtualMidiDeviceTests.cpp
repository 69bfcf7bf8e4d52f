/*
 * Drives a virtual MIDI device through raw sockets on its socket file, so the tests decide exactly
 * which bytes reach it and where they are split. A peer first writes a role line: "input\n" to be
 * sent the device's output, "output\n" to feed it. Fed bytes come out as messages in the fixture's
 * log; sent bytes are read back from the peer's socket. The connection counts change some time
 * after a peer connects or hangs up, so tests poll them under a time limit before relying on them.
 */
#include "MidiStreamParser.h"
#include "MidiTestSupport.h"
#include "VirtualMidiDevice.h"

#include <unistd.h>

using namespace miditest;

namespace
{
    struct VirtualMidiDeviceTest  : ::testing::Test
    {
        // Devices are locals of the tests, so they are destroyed before this fixture's log, which
        // gives them their handler.
        juce::File folder = freshVirtualFolder();
        MessageLog received;

        std::unique_ptr<VirtualMidiDevice> makeDevice (const juce::String& name = "Quor Tembrel")
        {
            return std::make_unique<VirtualMidiDevice> (folder, name, received.handler());
        }

        // The wait matters: a send made before the device knows of the connection could miss it.
        // The count is taken before connecting, so the helper also works when other inputs are
        // already there, as long as none of them comes or goes meanwhile.
        static std::unique_ptr<VirtualMidiSocket> inputOf (VirtualMidiDevice& device)
        {
            auto before = device.getNumInputConnections();
            auto socket = rawConnection (device.getSocketFile(), "input\n");
            EXPECT_TRUE (eventually ([&] { return device.getNumInputConnections() == before + 1; }));
            return socket;
        }

        /** Everything a raw input connection reads until `size` bytes have come or the time is up. */
        static Bytes readFrom (VirtualMidiSocket& socket, size_t size, int timeoutMs = 5000)
        {
            Bytes bytes;
            auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

            // A result shorter than `size` means that the time ran out or the peer closed. It can
            // also be longer: with 10 bytes waiting, a request for 3 returns all 10, since one
            // read takes up to 4096.
            while (bytes.size() < size && juce::Time::getMillisecondCounterHiRes() < end)
            {
                juce::uint8 buffer[4096];

                if (socket.waitForData (10))
                {
                    auto count = socket.read (buffer, sizeof (buffer));

                    // A negative count is the end of the connection; zero adds nothing and the
                    // loop tries again.
                    if (count < 0)
                        break;

                    bytes.insert (bytes.end(), buffer, buffer + count);
                }
            }

            return bytes;
        }
    };
}

TEST_F (VirtualMidiDeviceTest, ListensOnItsSocketFileAndRemovesItWhenDestroyed)
{
    auto device = makeDevice();
    ASSERT_TRUE (device->isListening());
    EXPECT_EQ (device->getSocketFile(), folder.getChildFile ("Quor Tembrel.midi"));
    EXPECT_TRUE (VirtualMidiFolder::identifySocket (device->getSocketFile().getFullPathName().toStdString()).has_value());

    auto file = device->getSocketFile();
    device.reset();
    EXPECT_FALSE (file.exists());
}

TEST_F (VirtualMidiDeviceTest, TakesOnlyAFreeNameOrOneLeftBehindByADeadDevice)
{
    auto live = makeDevice ("Live");
    // The refused device is a temporary that is gone at the end of this statement, so the next
    // check also shows that its destruction leaves the live one listening.
    EXPECT_FALSE (makeDevice ("Live")->isListening()) << "a live device keeps its name";
    EXPECT_TRUE (live->isListening());

    {
        // A socket that was bound and closed without removing its file: what a crash leaves.
        auto abandoned = VirtualMidiSocket::listenAt (folder.getChildFile ("Crashed.midi").getFullPathName().toStdString());
        ASSERT_NE (abandoned, nullptr);
    }
    EXPECT_TRUE (makeDevice ("Crashed")->isListening());

    // An ordinary file under the right name is no leftover socket: it must block the device and
    // keep its contents.
    ASSERT_TRUE (folder.getChildFile ("Notes.midi").replaceWithText ("not a socket"));
    EXPECT_FALSE (makeDevice ("Notes")->isListening());
    EXPECT_EQ (folder.getChildFile ("Notes.midi").loadFileAsString(), "not a socket");

    for (auto* name : { "", "a/b" })
        EXPECT_FALSE (makeDevice (name)->isListening()) << name;

    // A Unix socket address holds about a hundred bytes of path, so 120 characters are too many
    // even before the folder and extension are added.
    EXPECT_FALSE (makeDevice (juce::String::repeatedString ("x", 120))->isListening()) << "longer than a socket address";
}

TEST_F (VirtualMidiDeviceTest, LeavesAFileThatReplacedItsOwnAlone)
{
    auto first = makeDevice();
    auto file = first->getSocketFile();
    // Unlinking takes away the name but leaves the first device's socket open, which frees the
    // path for the second. The first must then notice that the file at its path is no longer its
    // own, instead of deleting by name.
    ASSERT_EQ (::unlink (file.getFullPathName().toRawUTF8()), 0);
    auto second = makeDevice();
    ASSERT_TRUE (second->isListening());

    first.reset();
    EXPECT_TRUE (file.exists());
    second.reset();
    EXPECT_FALSE (file.exists());
}

TEST_F (VirtualMidiDeviceTest, LearnsEachConnectionsRoleFromItsFirstLineEvenWhenSplit)
{
    auto device = makeDevice();
    auto output = rawConnection (device->getSocketFile(), "outp");
    ASSERT_NE (output, nullptr);
    // The role line ends in the middle of this write. The three bytes after the newline already
    // belong to the MIDI stream and must not be lost with the line.
    auto rest = std::string ("ut\n") + "\x90\x3c\x64";
    output->writeAll (rest.data(), rest.size());

    ASSERT_TRUE (received.waitForMessages (1));
    EXPECT_EQ (received.getMessages()[0], hex ("90 3C 64"));
    EXPECT_EQ (device->getNumOutputConnections(), 1);
    EXPECT_EQ (device->getNumInputConnections(), 0);

    auto input = inputOf (*device);
    device->send (juce::MidiMessage::controllerEvent (1, 7, 100));
    EXPECT_EQ (readFrom (*input, 3), hex ("B0 07 64"));

    input.reset();
    output.reset();
    EXPECT_TRUE (eventually ([&] { return device->getNumInputConnections() + device->getNumOutputConnections() == 0; }));
}

TEST_F (VirtualMidiDeviceTest, ClosesConnectionsWithoutAKnownRole)
{
    auto device = makeDevice();

    // An unknown word with MIDI behind it, a known word in the wrong case, and 24 characters with
    // no newline, which must be refused without waiting for the line to end.
    for (auto* first : { "hello\n\x90\x3c\x64", "INPUT\n", "outputoutputoutputoutput" })
    {
        auto peer = rawConnection (device->getSocketFile(), first);
        ASSERT_NE (peer, nullptr);
        juce::uint8 byte;
        EXPECT_TRUE (eventually ([&] { return peer->read (&byte, 1) < 0; })) << first;
    }

    EXPECT_EQ (device->getNumInputConnections() + device->getNumOutputConnections(), 0);
    EXPECT_TRUE (received.getMessages().empty());
}

TEST_F (VirtualMidiDeviceTest, DropsAMessageCutOffByItsConnectionClosing)
{
    auto device = makeDevice();
    auto half = sysex (6472);
    // Cutting the dump to 3000 bytes removes its closing F7, so the device holds an unfinished
    // message when the peer hangs up.
    half.resize (3000);
    auto peer = rawConnection (device->getSocketFile(), "output\n");
    peer->writeAll (half.data(), half.size());
    peer.reset();
    ASSERT_TRUE (eventually ([&] { return device->getNumOutputConnections() == 0; }));

    // The rest of that SysEx, on a new connection, is no message of its own.
    auto next = rawConnection (device->getSocketFile(), "output\n");
    // 01 02 F7 has no F0 before it on this connection, so it yields nothing; C0 05 is a complete
    // program change and shows that the parser carries on.
    auto tail = Bytes { 0x01, 0x02, 0xf7, 0xc0, 0x05 };
    next->writeAll (tail.data(), tail.size());
    ASSERT_TRUE (received.waitForMessages (1));
    EXPECT_EQ (received.getMessages(), std::vector<Bytes> { hex ("C0 05") });
}

TEST_F (VirtualMidiDeviceTest, SendsOnlyWholeMessagesUnlessAskedForRawBytes)
{
    auto device = makeDevice();
    auto input = inputOf (*device);

    device->send (juce::MidiMessage::endOfTrack());                       // a meta event, no MIDI
    device->send (messageOf (hex ("F0 01 02")));                          // no end
    device->sendRaw (hex ("F0 01").data(), 2);
    device->send (juce::MidiMessage::noteOn (2, 60, (juce::uint8) 1));

    // The two refused messages were sent first, so their bytes would stand at the front here. What
    // remains is the raw F0 01 and then 91 3C 01, a note on for channel 2: five bytes.
    EXPECT_EQ (readFrom (*input, 5), hex ("F0 01 91 3C 01"));
}

TEST_F (VirtualMidiDeviceTest, PacesSendsAtTheDinRateInOrder)
{
    auto device = makeDevice();
    auto input = inputOf (*device);
    auto dump = sysex (640);   // 204.8 ms at 3125 bytes/s

    device->setDinPacing (true);
    auto start = juce::Time::getMillisecondCounterHiRes();
    device->sendRaw (dump.data(), dump.size());
    // Pacing ends while the dump may still be waiting. That must neither release the paced bytes
    // early nor let the next message overtake them.
    device->setDinPacing (false);
    device->send (juce::MidiMessage::programChange (1, 3));   // waits behind the paced bytes

    auto bytes = readFrom (*input, dump.size() + 2);
    auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;

    auto expected = dump;
    expected.insert (expected.end(), { 0xc0, 0x03 });
    EXPECT_EQ (bytes, expected);
    // Only a lower bound, about 25 ms under the computed 204.8 ms, so a busy machine that takes
    // longer does not fail the test.
    EXPECT_GE (elapsed, 180.0) << "the bytes must not leave faster than a DIN cable carries them";
}

TEST_F (VirtualMidiDeviceTest, AConnectionThatDoesNotReadLosesWholeMessagesWithoutHoldingUpOthers)
{
    auto device = makeDevice();
    auto deaf = inputOf (*device);
    auto listening = inputOf (*device);
    auto dump = sysex (6472);
    // 600 dumps of 6472 bytes make 3,883,200 bytes.
    const size_t count = 600;   // more than any socket buffer holds
    double slowest = 0;

    for (size_t i = 0; i < count; ++i)
    {
        auto start = juce::Time::getMillisecondCounterHiRes();
        device->send (messageOf (dump));
        slowest = std::max (slowest, juce::Time::getMillisecondCounterHiRes() - start);

        // Read in step, so that only the deaf connection ever falls behind.
        ASSERT_EQ (readFrom (*listening, dump.size()), dump) << i;
    }

    // Bounds the worst single send, not the average, so one long stall shows; the extra second
    // allows for a loaded machine.
    EXPECT_LT (slowest, VirtualMidiSocket::writeBoundMs + 1000.0);

    // What the slow reader finds later is whole dumps only, fewer than were sent: a dump cut off
    // by the end of its buffer ends its stream, and its own parser drops it.
    auto backlog = readFrom (*deaf, dump.size() * count, 500);
    MessageLog parsed;
    // One push of the whole backlog into a fresh parser: complete dumps reach the log as messages,
    // and a cut one at the end does not.
    MidiStreamParser().push (backlog.data(), backlog.size(), 0, parsed);
    auto messages = parsed.getMessages();

    EXPECT_GT (messages.size(), 0u);
    EXPECT_LT (messages.size(), count);
    EXPECT_TRUE (std::all_of (messages.begin(), messages.end(), [&] (auto& m) { return m == dump; }));
}
