// The real-port layer in this process, on the sequencer stand-in (tools/sequencer-standin): the
// program links the stand-in ahead of libasound, so that every sequencer call reaches the stand-in,
// which behaves as the kernel does when a USB instrument is unplugged and plugged in again.
#include "AlsaMidiOutputWriter.h"
#include "JuceMidiPortSystem.h"
#include "LibasoundSequencerOutput.h"
#include "MidiTestSupport.h"
#include "QuorMidiConnection.h"
#include "SteadyMidiPacerClock.h"
#include "VirtualMidiDevice.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>

using namespace miditest;

namespace
{
    std::atomic<bool> encoderAllocationFails { false };
}

// alsa-lib's own, unless a test makes it fail as it does when memory runs out.
extern "C" int snd_midi_event_new (size_t bufferSize, snd_midi_event_t** encoder)
{
    if (encoderAllocationFails)
        return -ENOMEM;

    using Allocate = int (*) (size_t, snd_midi_event_t**);
    static const auto allocate = reinterpret_cast<Allocate> (dlsym (RTLD_NEXT, "snd_midi_event_new"));
    return allocate (bufferSize, encoder);
}

namespace
{
    // The stand-in names the device's port as a USB instrument's driver does.
    const juce::String devicePortName ("Quor Tembrel MIDI 1");

    /** One folder for the whole program: the stand-in reads where its device is at its first call. */
    juce::File standInFolder()
    {
        static const auto folder = []
        {
            auto f = juce::File (juce::SystemStats::getEnvironmentVariable ("TEMBREL_VIRTUAL_MIDI_DIR", {})).getChildFile ("sequencer-standin");
            EXPECT_TRUE (f.createDirectory()) << "run through tests/support/run-isolated.sh";
            ::setenv ("TEMBREL_SEQUENCER_STANDIN_DEVICE", f.getChildFile ("Quor Tembrel.midi").getFullPathName().toRawUTF8(), 1);
            ::setenv ("TEMBREL_SEQUENCER_STANDIN_PLUG", f.getChildFile ("plug").getFullPathName().toRawUTF8(), 1);
            return f;
        }();

        return folder;
    }

    juce::MidiMessage controlChange (int value)    { return juce::MidiMessage::controllerEvent (1, 7, value); }

    struct RealPortTest  : ::testing::Test
    {
        RealPortTest()
        {
            plugIn();   // a plugging of its own: nothing a test before made is connected

            // The stand-in starts with the first listing, before any test makes allocations fail.
            const auto outputs = juce::MidiOutput::getAvailableDevices();
            EXPECT_EQ (outputs.size(), 1);

            for (auto& output : outputs)
                deviceIdentifier = output.identifier;
        }

        void unplug()    { folder.getChildFile ("plug").replaceWithText ("unplugged"); }

        void plugIn()
        {
            static int pluggings = 0;
            folder.getChildFile ("plug").replaceWithText ("plugged in " + juce::String (++pluggings));
        }

        std::unique_ptr<QuorMidiOutputPort> openOutput()
        {
            return ports.openOutput (ports.getOutputNames().indexOf (devicePortName));
        }

        const juce::File folder = standInFolder();
        MessageLog atDevice;
        VirtualMidiDevice device { folder, "Quor Tembrel", atDevice.handler() };
        JuceMidiPortSystem ports;
        juce::String deviceIdentifier;
    };

    /** A connection as the processor holds it, its output open on the device's port. */
    struct OpenConnection
    {
        explicit OpenConnection (const juce::File& folder) : settings (folder.getChildFile ("settings.xml"), {}) {}

        bool open()
        {
            connection.rescan();
            return connection.open (QuorMidiConnection::Direction::output, devicePortName);
        }

        juce::PropertiesFile settings;
        MessageLog atInput;
        QuorMidiConnection connection { std::make_shared<JuceMidiPortSystem>(), settings, atInput, false };
    };

    /** Slot dumps sent one after the other, each followed by a mark, as SEND sends a bank. */
    struct SlotDumps
    {
        void send (QuorMidiConnection& connection)
        {
            for (int slot = 0; slot < 16; ++slot)
            {
                dumps.push_back (sysex (420, slot));
                const auto message = messageOf (dumps.back());
                connection.send (&message, 1);
                marks.push_back (connection.markSent());
            }
        }

        std::vector<QuorMidiConnection::Delivery> deliveries (const QuorMidiConnection& connection) const
        {
            std::vector<QuorMidiConnection::Delivery> result;

            for (auto& mark : marks)
                result.push_back (connection.getDelivery (mark));

            return result;
        }

        bool allSettled (const QuorMidiConnection& connection) const
        {
            const auto all = deliveries (connection);
            return std::find (all.begin(), all.end(), QuorMidiConnection::Delivery::pending) == all.end();
        }

        /** Every dump reported sent is one the device took, whole and in its place. */
        void expectSentOnlyWhatArrived (const QuorMidiConnection& connection, const std::vector<Bytes>& arrived) const
        {
            const auto all = deliveries (connection);

            for (size_t slot = 0; slot < all.size(); ++slot)
            {
                if (all[slot] == QuorMidiConnection::Delivery::sent)
                {
                    EXPECT_TRUE (slot < arrived.size() && arrived[slot] == dumps[slot]) << "slot " << slot << " reported sent, never arrived";
                }
            }
        }

        std::vector<Bytes> dumps;
        std::vector<QuorMidiConnection::SentMark> marks;
    };
}

//==============================================================================
struct CablePull
{
    const char* name;
    bool pluggedInAgain;
    int error;   // what the kernel answers an event addressed to the device
};

void PrintTo (const CablePull& pull, std::ostream* os)    { *os << pull.name; }

class RealPortCablePullTest  : public RealPortTest, public ::testing::WithParamInterface<CablePull> {};

TEST_P (RealPortCablePullTest, AnOutputFindsTheDeviceGoneAndAReopenedOneDelivers)
{
    auto sequencer = LibasoundSequencerOutput::open (deviceIdentifier, devicePortName);
    auto port = openOutput();
    ASSERT_NE (sequencer, nullptr);
    ASSERT_NE (port, nullptr);

    port->sendMessageNow (controlChange (1));
    ASSERT_TRUE (port->waitUntilSent (5000));
    ASSERT_TRUE (atDevice.waitForMessages (1));

    unplug();

    if (GetParam().pluggedInAgain)
        plugIn();

    snd_seq_event_t event;
    snd_seq_ev_clear (&event);
    snd_seq_ev_set_controller (&event, 0, 7, 2);
    EXPECT_EQ (sequencer->output (event), GetParam().error);

    port->sendMessageNow (controlChange (3));
    ASSERT_TRUE (port->waitUntilSent (5000));
    EXPECT_TRUE (port->isDeviceGone());

    // As the device watch does once the instrument is listed again.
    plugIn();
    auto reopened = openOutput();
    ASSERT_NE (reopened, nullptr);
    reopened->sendMessageNow (controlChange (4));
    ASSERT_TRUE (reopened->waitUntilSent (5000));
    EXPECT_FALSE (reopened->isDeviceGone());
    ASSERT_TRUE (atDevice.waitForMessages (2));
    EXPECT_EQ (atDevice.getMessages(), (std::vector<Bytes> { bytesOf (controlChange (1)), bytesOf (controlChange (4)) }));
}

INSTANTIATE_TEST_SUITE_P (Pulls, RealPortCablePullTest, ::testing::Values (
    CablePull { "Unplugged", false, -ENOENT },
    CablePull { "UnpluggedAndPluggedInAgain", true, -ENODEV }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST_F (RealPortTest, UnpluggedMidTransferNoDumpThatDidNotArriveCountsAsSent)
{
    OpenConnection open (folder);
    ASSERT_TRUE (open.open());
    SlotDumps slots;
    slots.send (open.connection);

    // The first kilobyte leaves at once, the rest at the wire rate: the cable goes while it drains.
    ASSERT_TRUE (atDevice.waitForMessages (3));
    unplug();

    ASSERT_TRUE (eventually ([&] { return slots.allSettled (open.connection); }, 10000));
    const auto arrived = atDevice.getMessages();
    ASSERT_LT (arrived.size(), 16u) << "the transfer ended before the cable went";
    slots.expectSentOnlyWhatArrived (open.connection, arrived);
    EXPECT_EQ (slots.deliveries (open.connection).back(), QuorMidiConnection::Delivery::lost);

    // Plugged in again and reopened, as the device watch does: the dump goes out.
    plugIn();
    ASSERT_TRUE (open.open());
    const auto message = messageOf (slots.dumps.back());
    open.connection.send (&message, 1);
    const auto mark = open.connection.markSent();
    ASSERT_TRUE (eventually ([&] { return open.connection.getDelivery (mark) != QuorMidiConnection::Delivery::pending; }));
    EXPECT_EQ (open.connection.getDelivery (mark), QuorMidiConnection::Delivery::sent);
    ASSERT_TRUE (atDevice.waitForMessages (arrived.size() + 1));
    EXPECT_EQ (atDevice.getMessages().back(), slots.dumps.back());
}

TEST_F (RealPortTest, UnpluggedAndPluggedInAgainBeforeSendingNothingCountsAsSentUntilReopened)
{
    OpenConnection open (folder);
    ASSERT_TRUE (open.open());
    unplug();
    plugIn();

    SlotDumps lost;
    lost.send (open.connection);
    ASSERT_TRUE (eventually ([&] { return lost.allSettled (open.connection); }));
    EXPECT_EQ (lost.deliveries (open.connection), std::vector<QuorMidiConnection::Delivery> (16, QuorMidiConnection::Delivery::lost));

    ASSERT_TRUE (open.open());
    SlotDumps delivered;
    delivered.send (open.connection);
    ASSERT_TRUE (eventually ([&] { return delivered.allSettled (open.connection); }, 10000));
    EXPECT_EQ (delivered.deliveries (open.connection), std::vector<QuorMidiConnection::Delivery> (16, QuorMidiConnection::Delivery::sent));
    ASSERT_TRUE (atDevice.waitForMessages (16));
    EXPECT_EQ (atDevice.getMessages(), delivered.dumps);
}

//==============================================================================
TEST_F (RealPortTest, ClosingInTheMiddleOfASysexEndsItWithF7)
{
    const auto bank = sysex (6472);
    auto port = openOutput();
    ASSERT_NE (port, nullptr);
    port->sendMessageNow (messageOf (bank));

    // Closing lets the bank leave for a second, some 4 KB at the wire rate, then cuts it.
    port.reset();

    ASSERT_TRUE (atDevice.waitForMessages (1)) << "the device still waits on the end of the bank";
    const auto cut = atDevice.getMessages().front();
    ASSERT_LT (cut.size(), bank.size());
    EXPECT_EQ (cut.back(), 0xf7);
    EXPECT_TRUE (std::equal (cut.begin(), cut.end() - 1, bank.begin())) << "the bytes before the F7 are the bank's";
}

TEST_F (RealPortTest, AnEncoderThatCannotBeAllocatedFailsTheOpeningAndEveryWrite)
{
    OpenConnection open (folder);
    auto sequencer = LibasoundSequencerOutput::open (deviceIdentifier, devicePortName);
    ASSERT_NE (sequencer, nullptr);

    encoderAllocationFails = true;
    const auto port = openOutput();
    const auto opened = open.open();
    auto writer = std::make_unique<AlsaMidiOutputWriter> (std::move (sequencer), std::make_unique<SteadyMidiPacerClock>());
    encoderAllocationFails = false;

    EXPECT_EQ (port, nullptr);
    EXPECT_FALSE (opened);
    EXPECT_FALSE (open.connection.hasOwnOutput());

    // A writer made all the same refuses every write: the port counts its device as gone.
    EXPECT_FALSE (writer->isReady());
    QueuedMidiOutputPort queued ("Tembrel", std::move (writer));
    queued.sendMessageNow (controlChange (1));
    queued.sendMessageNow (messageOf (sysex (420)));
    ASSERT_TRUE (queued.waitUntilSent (5000));
    EXPECT_TRUE (queued.isDeviceGone());
    EXPECT_TRUE (atDevice.getMessages().empty());
}
