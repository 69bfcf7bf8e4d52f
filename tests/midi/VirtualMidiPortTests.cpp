/*
 * Tests the port side against devices in the same process. Ports are found by listing the socket
 * files in a fresh folder and opened by their index in that listing. What an output port sends
 * ends up in a device's log, and what a device sends ends up in the port's log through a started
 * input. Delivery takes time in both directions, so tests wait for a message count or a connection
 * count before they compare. The later tests put output queues in front of slow, silent or
 * vanished readers and bound how long sending and closing may take.
 */
#include "JuceMidiPortSystem.h"
#include "MidiTestSupport.h"
#include "QueuedMidiOutputPort.h"
#include "SlowReadingDevice.h"
#include "VirtualMidiDevice.h"
#include "VirtualMidiPortSystem.h"

#include <cstdlib>
#include <unistd.h>

using namespace miditest;

namespace
{
    struct VirtualMidiPortTest  : ::testing::Test
    {
        juce::File folder = freshVirtualFolder();
        // Built from `folder`, so it has to stay declared after it.
        VirtualMidiPortSystem ports { folder };
        // `atDevice` gathers what devices receive unless a test gives them a log of their own;
        // `atPort` is shared by the input ports.
        MessageLog atDevice, atPort;

        // A null log stands for `atDevice`. EXPECT is used because ASSERT cannot return from a
        // function with a result, so a device that is not listening is still handed back.
        std::unique_ptr<VirtualMidiDevice> makeDevice (const juce::String& name = "Quor Tembrel", MessageLog* log = nullptr)
        {
            auto device = std::make_unique<VirtualMidiDevice> (folder, name, (log != nullptr ? log : &atDevice)->handler());
            EXPECT_TRUE (device->isListening()) << name;
            return device;
        }

        /** Opens and starts the input of that device, once the device knows of it. */
        std::unique_ptr<QuorMidiInputPort> openStartedInput (VirtualMidiDevice& device, const juce::String& name = "Quor Tembrel")
        {
            // The count is taken before opening, so the wait below sees exactly this connection
            // arrive. A name that is not listed gives index -1 and so a null port, which is
            // returned for the caller to check.
            auto before = device.getNumInputConnections();
            auto input = ports.openInput (ports.getInputNames().indexOf (name), atPort);

            if (input != nullptr)
            {
                input->start();
                EXPECT_TRUE (eventually ([&] { return device.getNumInputConnections() == before + 1; }));
            }

            return input;
        }

        // Returns without waiting for the device to count the connection. An unlisted name becomes
        // index -1 and gives a null port.
        std::unique_ptr<QuorMidiOutputPort> openOutput (const juce::String& name = "Quor Tembrel")
        {
            return ports.openOutput (ports.getOutputNames().indexOf (name));
        }

        // A failed ASSERT leaves just this function; the calling test goes on. The member hides
        // the system call of the same name, hence the `::` below.
        static void unlink (const juce::File& file)
        {
            ASSERT_EQ (::unlink (file.getFullPathName().toRawUTF8()), 0);
        }
    };

    std::vector<Bytes> messagesOfEveryKind()
    {
        // Channel messages on different channels (A1 is channel 2, E5 channel 6), system common
        // and real-time messages, then a long and a short SysEx. A lone FF is a system reset here,
        // not a meta event. The last controller change shows that ordinary messages still pass
        // after SysEx. That makes 18 in all.
        std::vector<Bytes> messages;

        for (auto* text : { "90 3C 64", "80 3C 00", "A1 3C 10", "B2 07 7F", "C3 05", "D4 20", "E5 00 40",
                            "F1 10", "F2 01 02", "F3 05", "F6", "F8", "FA", "FC", "FF" })
            messages.push_back (hex (text));

        messages.push_back (sysex (6472));
        messages.push_back (hex ("F0 04 06 28 F7"));
        messages.push_back (hex ("B0 7B 00"));
        return messages;
    }
}

TEST_F (VirtualMidiPortTest, ListsEveryDeviceSortedByBytesAfreshAtEachCall)
{
    std::vector<std::unique_ptr<VirtualMidiDevice>> devices;

    // Created out of order on purpose. By bytes, capitals (41 to 5A) come before small letters (61
    // to 7A), and "é", which is C3 A9 in UTF-8, comes after both.
    for (auto* name : { "b", "Quor Tembrel", "a", u8"\u00e9", "A", "Zz" })
        devices.push_back (makeDevice (juce::String::fromUTF8 (name)));

    // Files that are no device sockets are no devices.
    ASSERT_TRUE (folder.getChildFile ("Notes.midi").replaceWithText ("x"));
    ASSERT_TRUE (folder.getChildFile ("Folder.midi").createDirectory());
    ASSERT_TRUE (folder.getChildFile ("Other.txt").replaceWithText ("x"));

    const juce::StringArray sorted { "A", "Quor Tembrel", "Zz", "a", "b", juce::String::fromUTF8 (u8"\u00e9") };
    EXPECT_EQ (ports.getInputNames(), sorted);
    EXPECT_EQ (ports.getOutputNames(), sorted);

    // Destroying the device removes its socket file, so the next listing must no longer show it; a
    // listing kept from before would fail here.
    devices.erase (devices.begin());                 // "b" goes
    devices.push_back (makeDevice ("c"));            // "c" comes

    const juce::StringArray changed { "A", "Quor Tembrel", "Zz", "a", "c", juce::String::fromUTF8 (u8"\u00e9") };
    EXPECT_EQ (ports.getInputNames(), changed);
    EXPECT_EQ (ports.getOutputNames(), changed);
}

TEST_F (VirtualMidiPortTest, ListsAndOpensADeviceWhoseNameIsNoValidUtf8)
{
    // FF and FE cannot occur in UTF-8. A plain byte string carries them to the file system
    // unchanged, which a path rebuilt from the displayed name might not.
    auto path = folder.getFullPathName().toStdString() + "/\xff\xfe.midi";
    auto device = VirtualMidiSocket::listenAt (path);
    ASSERT_NE (device, nullptr);

    ASSERT_EQ (ports.getOutputNames().size(), 1);
    auto output = ports.openOutput (0);
    ASSERT_NE (output, nullptr);
    EXPECT_EQ (output->getName(), ports.getOutputNames()[0]);
    // A pending connection proves that the port reached this very socket.
    EXPECT_NE (device->accept(), nullptr);
}

TEST_F (VirtualMidiPortTest, ChoosesTheVirtualPortsOnlyWhenTheVariableNamesAFolder)
{
    // Puts the environment variable and the working folder back when the test ends, also when a
    // failed ASSERT returns early; both belong to the whole process and would leak into later
    // tests.
    struct Restore
    {
        juce::String variable = juce::SystemStats::getEnvironmentVariable ("TEMBREL_VIRTUAL_MIDI_DIR", {});
        juce::File workingFolder = juce::File::getCurrentWorkingDirectory();
        ~Restore()   { ::setenv ("TEMBREL_VIRTUAL_MIDI_DIR", variable.toRawUTF8(), 1); workingFolder.setAsCurrentWorkingDirectory(); }
    } restore;

    auto device = makeDevice();
    // Builds a new port system at each call, so the choice is made from the variable as it stands
    // then.
    auto listsDevice = [] { return QuorMidiPortSystem::createForThisMachine()->getInputNames().contains ("Quor Tembrel"); };

    ASSERT_EQ (::setenv ("TEMBREL_VIRTUAL_MIDI_DIR", folder.getFullPathName().toRawUTF8(), 1), 0);
    EXPECT_TRUE (listsDevice());

    ASSERT_TRUE (folder.getParentDirectory().setAsCurrentWorkingDirectory());
    ASSERT_EQ (::setenv ("TEMBREL_VIRTUAL_MIDI_DIR", folder.getFileName().toRawUTF8(), 1), 0);
    EXPECT_TRUE (listsDevice()) << "a name relative to the working folder";

    // The last of these does exist, but it is a socket and not a folder.
    for (auto* notAFolder : { "", "/nonexistent/midi", device->getSocketFile().getFullPathName().toRawUTF8() })
    {
        ASSERT_EQ (::setenv ("TEMBREL_VIRTUAL_MIDI_DIR", notAFolder, 1), 0);
        EXPECT_FALSE (listsDevice()) << notAFolder;
    }

    JuceMidiPortSystem juce;
    // The size of the list is one past its last index, so this holds however many real devices the
    // machine has.
    EXPECT_EQ (juce.openInput (juce.getInputNames().size(), atPort), nullptr);
    EXPECT_EQ (juce.openOutput (-1), nullptr);
}

TEST_F (VirtualMidiPortTest, OpensByIndexInTheListing)
{
    MessageLog atA, atB;
    auto a = makeDevice ("A", &atA);
    auto b = makeDevice ("B", &atB);

    // With two devices the valid indices are 0 and 1; these are their nearest neighbours outside.
    for (auto index : { -1, 2 })
    {
        EXPECT_EQ (ports.openInput (index, atPort), nullptr) << index;
        EXPECT_EQ (ports.openOutput (index), nullptr) << index;
    }

    auto toB = ports.openOutput (1);
    ASSERT_NE (toB, nullptr);
    EXPECT_EQ (toB->getName(), "B");
    toB->sendMessageNow (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    ASSERT_TRUE (atB.waitForMessages (1));
    // B has its message by now, so a connection made to A by mistake would have had time to show.
    EXPECT_EQ (a->getNumOutputConnections(), 0);

    auto fromA = ports.openInput (0, atPort);
    ASSERT_NE (fromA, nullptr);
    EXPECT_EQ (fromA->getName(), "A");

    // A socket file whose device has died cannot be opened.
    {
        // Closing the listener at the end of this block leaves its file behind. It is therefore
        // still listed, third after A and B, but nobody answers a connection to it.
        auto abandoned = VirtualMidiSocket::listenAt (folder.getChildFile ("C").getFullPathName().toStdString() + ".midi");
    }
    EXPECT_EQ (ports.getOutputNames()[2], "C");
    EXPECT_EQ (ports.openOutput (2), nullptr);
    EXPECT_EQ (ports.openInput (2, atPort), nullptr);
}

TEST_F (VirtualMidiPortTest, CarriesEveryKindOfMessageAndABankDumpBothWays)
{
    auto device = makeDevice();
    auto output = openOutput();
    auto input = openStartedInput (*device);
    ASSERT_NE (output, nullptr);
    ASSERT_NE (input, nullptr);

    auto messages = messagesOfEveryKind();

    // Both directions are in use at once, yet they are separate streams, so each log must match
    // the full list in its own order.
    for (auto& m : messages)
    {
        output->sendMessageNow (messageOf (m));
        device->send (messageOf (m));
    }

    ASSERT_TRUE (atDevice.waitForMessages (messages.size()));
    ASSERT_TRUE (atPort.waitForMessages (messages.size()));
    EXPECT_EQ (atDevice.getMessages(), messages);
    EXPECT_EQ (atPort.getMessages(), messages);
    EXPECT_EQ (atPort.getNonNullSources(), 0);
}

TEST_F (VirtualMidiPortTest, ReportsSysexProgressAsThePiecesArrive)
{
    auto device = makeDevice();
    auto input = openStartedInput (*device);
    auto dump = sysex (6472);

    // The first 3000 bytes hold the F0 but no F7, so they may be reported as progress and not as a
    // message. The other 3472 complete it.
    device->sendRaw (dump.data(), 3000);
    ASSERT_TRUE (atPort.waitForPartialOf (3000));
    EXPECT_TRUE (atPort.getMessages().empty());

    device->sendRaw (dump.data() + 3000, dump.size() - 3000);
    ASSERT_TRUE (atPort.waitForMessages (1));
    EXPECT_EQ (atPort.getMessages()[0], dump);

    size_t previous = 0;

    // Each report must hold the SysEx from its first byte, be longer than the one before and stay
    // short of the whole, which arrives as a message instead.
    for (auto& partial : atPort.getPartials())
    {
        EXPECT_GT (partial.size(), previous);
        EXPECT_LT (partial.size(), dump.size());
        EXPECT_TRUE (std::equal (partial.begin(), partial.end(), dump.begin()));
        previous = partial.size();
    }
}

TEST_F (VirtualMidiPortTest, ADeviceGoingAwayMidSysexDeliversNothingAndStopsTheInput)
{
    auto device = makeDevice();
    auto input = openStartedInput (*device);
    auto output = openOutput();
    auto dump = sysex (6472);

    device->sendRaw (dump.data(), 3000);
    ASSERT_TRUE (atPort.waitForPartialOf (3000));
    // The old device has to be gone before the new one is made: a plain assignment would construct
    // the new one first, while the name was still taken.
    device.reset();

    // A new device of the same name is not the old one: neither port reaches it.
    device = makeDevice();
    output->sendMessageNow (messageOf (dump));
    output->sendMessageNow (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1));
    // If the old input had reconnected, this F7 or the rest of the dump would reach it and could
    // complete the SysEx it had begun.
    device->send (messageOf (hex ("F7")));
    device->sendRaw (dump.data() + 3000, dump.size() - 3000);

    // Opened after those sends, so it gets none of them. Both inputs write to the same log, so a
    // single C0 09 there also shows that the old one did not receive it.
    auto settled = openStartedInput (*device);   // a new port gets the device's messages from now on
    device->send (juce::MidiMessage::programChange (1, 9));
    ASSERT_TRUE (atPort.waitForMessages (1));

    EXPECT_EQ (atPort.getMessages(), std::vector<Bytes> { hex ("C0 09") });
    EXPECT_EQ (device->getNumOutputConnections(), 0);
    EXPECT_TRUE (atDevice.getMessages().empty());
}

TEST_F (VirtualMidiPortTest, AVanishedSocketFileDisconnectsBothPorts)
{
    auto device = makeDevice();
    auto input = openStartedInput (*device);
    auto output = openOutput();
    // Waiting for one message first makes sure the device really has the output connection, so
    // that the later count of zero means a hang-up.
    output->sendMessageNow (juce::MidiMessage::programChange (1, 1));
    ASSERT_TRUE (atDevice.waitForMessages (1));

    unlink (device->getSocketFile());

    // Each port notices within its file check interval and hangs up: the input by itself, the
    // output while it sends.
    EXPECT_TRUE (eventually ([&] { return device->getNumInputConnections() == 0; }));
    // The output looks at the file as it sends, so the condition has to keep sending until the
    // connection is dropped.
    EXPECT_TRUE (eventually ([&]
    {
        output->sendMessageNow (juce::MidiMessage::programChange (1, 2));
        return device->getNumOutputConnections() == 0;
    }));

    // How many messages of that loop arrived is not fixed, so the count is taken now, after the
    // hang-up, and must not grow.
    auto receivedBefore = atDevice.getMessages().size();
    device->send (juce::MidiMessage::programChange (1, 3));
    output->sendMessageNow (juce::MidiMessage::programChange (1, 4));
    EXPECT_EQ (atDevice.getMessages().size(), receivedBefore);
    EXPECT_TRUE (atPort.getMessages().empty());
}

TEST_F (VirtualMidiPortTest, APeerThatNeverReadsHoldsUpNeitherTheSendersNorTheClosing)
{
    // Listens, but never accepts nor reads: the socket buffer fills and stays full.
    auto deaf = VirtualMidiSocket::listenAt (folder.getChildFile ("Deaf.midi").getFullPathName().toStdString());
    ASSERT_NE (deaf, nullptr);
    // Opening succeeds without an accept because the system completes the connection in the
    // listener's backlog.
    auto output = openOutput ("Deaf");
    ASSERT_NE (output, nullptr);

    auto dump = messageOf (sysex (6472));

    // Far more than any socket buffer holds: a send that waited for the peer would never return.
    for (int i = 0; i < 2000; ++i)
        output->sendMessageNow (i % 2 == 0 ? dump : juce::MidiMessage::controllerEvent (1, 7, i % 128));

    EXPECT_FALSE (output->isDeviceGone()) << "a device that is there but slow keeps its messages";

    auto before = juce::Time::getMillisecondCounterHiRes();
    output.reset();
    // Closing may wait for the queue to drain, but not beyond its time limit; two seconds are
    // added for a slow machine.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - before, QueuedMidiOutputPort::closeTimeoutMs + 2000.0);
}

TEST_F (VirtualMidiPortTest, ABurstIntoASlowReaderArrivesWholeAndInOrder)
{
    SlowReadingDevice device (folder, "Slow", {});
    ASSERT_TRUE (device.isListening());
    auto output = openOutput ("Slow");
    ASSERT_NE (output, nullptr);

    // 14-bit pairs, each change one unit, as a host's automation sends them.
    const int changes = 3000;

    for (int i = 0; i < changes; ++i)
    {
        // The value is split into a high and a low group of seven bits: 300 becomes 2 and 44, as 2
        // * 128 + 44 = 300. Controller 39 is the fine half of controller 7, so a lost or swapped
        // message would give a wrong value.
        const juce::MidiMessage pair[] = { juce::MidiMessage::controllerEvent (1, 7, (i >> 7) & 0x7f),
                                           juce::MidiMessage::controllerEvent (1, 39, i & 0x7f) };
        output->sendMessagesNow (pair, 2);
    }

    ASSERT_TRUE (device.waitForMessages (2 * changes));
    auto received = device.getMessages();
    ASSERT_EQ (received.size(), (size_t) (2 * changes));

    for (int i = 0; i < changes; ++i)
    {
        // Comparing by position catches a message that came too early or too late, even when the
        // total of 6000 is right.
        ASSERT_EQ (received[(size_t) (2 * i)], (Bytes { 0xb0, 7, (juce::uint8) ((i >> 7) & 0x7f) })) << i;
        ASSERT_EQ (received[(size_t) (2 * i + 1)], (Bytes { 0xb0, 39, (juce::uint8) (i & 0x7f) })) << i;
    }
}

TEST_F (VirtualMidiPortTest, ADeviceVanishingWithAFullQueueDropsItWithoutHanging)
{
    auto device = std::make_unique<SlowReadingDevice> (folder, "Slow", SlowReadingDevice::Pace { 600000, 64, 1 });
    auto output = openOutput ("Slow");
    ASSERT_NE (output, nullptr);
    auto dump = messageOf (sysex (6472));

    // Builds up a backlog, so that the device disappears while messages are still waiting.
    for (int i = 0; i < 1000; ++i)   // more than any socket buffer holds
        output->sendMessageNow (dump);

    device->vanish();
    EXPECT_TRUE (eventually ([&] { return output->isDeviceGone(); }));

    auto before = juce::Time::getMillisecondCounterHiRes();
    // Sending to a port that knows its device is gone must return too, and must not give the
    // closing below something to wait for.
    output->sendMessageNow (dump);
    output.reset();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - before, 500.0) << "nothing is left to wait for";
}

TEST_F (VirtualMidiPortTest, SendsFromSeveralThreadsArriveWhole)
{
    auto device = makeDevice();
    auto output = openOutput();
    const int threads = 4, perThread = 50;

    std::vector<std::thread> senders;

    // `t` is captured by value because the loop changes it while the threads run. It also seeds
    // the dump, so that each thread's SysEx can be told apart.
    for (int t = 0; t < threads; ++t)
        senders.emplace_back ([&, t]
        {
            auto mine = messageOf (sysex (300, t));

            for (int i = 0; i < perThread; ++i)
            {
                output->sendMessageNow (mine);
                output->sendMessageNow (juce::MidiMessage::noteOn (t + 1, i, (juce::uint8) 1));
            }
        });

    // Joined before the first ASSERT: returning with a thread still joinable would end the whole
    // program.
    for (auto& s : senders)
        s.join();

    ASSERT_TRUE (atDevice.waitForMessages (threads * perThread * 2));

    // Keyed by the full contents, so a dump with foreign bytes mixed in becomes an extra key and
    // breaks the count of four.
    std::map<Bytes, int> counts;

    for (auto& m : atDevice.getMessages())
        if (m[0] == 0xf0)
            ++counts[m];

    ASSERT_EQ (counts.size(), (size_t) threads);

    for (int t = 0; t < threads; ++t)
        EXPECT_EQ (counts[sysex (300, t)], perThread);
}

TEST_F (VirtualMidiPortTest, PassesOnOnlyTheWholeMessagesInGarbage)
{
    auto device = makeDevice();
    auto input = openStartedInput (*device);
    auto output = openOutput();

    // 3C is data without a status; 90 3C, B0 07 and F0 01 02 are each cut off by the next status
    // byte; 90 3C 64 is whole; F7 ends nothing; F8 is whole by itself; 40 is stray again. With the
    // program change sent next, that makes three messages.
    auto garbage = hex ("3C 90 3C B0 07 F0 01 02 90 3C 64 F7 F8 40");
    device->sendRaw (garbage.data(), garbage.size());
    device->send (juce::MidiMessage::programChange (1, 2));
    ASSERT_TRUE (atPort.waitForMessages (3));
    EXPECT_EQ (atPort.getMessages(), (std::vector<Bytes> { hex ("90 3C 64"), hex ("F8"), hex ("C0 02") }));

    // The output sends nothing that would leave the device's stream in the middle of a message.
    output->sendMessageNow (juce::MidiMessage::endOfTrack());
    output->sendMessageNow (messageOf (hex ("F0 01 02")));
    output->sendMessageNow (messageOf (hex ("90 3C")));
    // Sent last as a marker: the output keeps its order, so when this arrives alone the three
    // before it were dropped.
    output->sendMessageNow (juce::MidiMessage::programChange (1, 3));
    ASSERT_TRUE (atDevice.waitForMessages (1));
    EXPECT_EQ (atDevice.getMessages(), std::vector<Bytes> { hex ("C0 03") });
}
