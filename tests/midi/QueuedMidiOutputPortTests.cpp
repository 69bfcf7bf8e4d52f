/*
 * Drives a QueuedMidiOutputPort against a fake device whose writer records the units it is given.
 * The test steers that writer through the flags of FakeDevice, which share one mutex and one
 * condition variable with the recorded units. Holding a write back lets the queue build up behind
 * it, so order, grouping, closing and marks can be checked without depending on timing. Marking
 * the device as gone makes writes fail, which is how the port learns of the loss.
 */
#include "MidiTestSupport.h"
#include "QueuedMidiOutputPort.h"

using namespace miditest;

namespace
{
    using Unit = std::pair<Bytes, bool>;   // its bytes, and whether it is a raw packet

    /** A device end that records each unit it is handed; it can hold writes back, like a device
        that does not read, or find the device gone. Outlives the port that owns its writer. */
    struct FakeDevice
    {
        struct Writer final : QueuedMidiOutputPort::Writer
        {
            explicit Writer (FakeDevice& d) : device (d) {}

            bool write (const juce::uint8* bytes, const std::vector<QueuedMidiOutputPort::Unit>& units) override
            {
                std::unique_lock<std::mutex> guard (device.lock);
                // A held write blocks here until the test lets go or the port interrupts it.
                // Without the second condition, closing a port on a device that takes nothing
                // could not end this call.
                device.changed.wait (guard, [this] { return ! device.holding || device.interrupted; });

                // Tested after the wait, so a device that goes while a write is held fails that
                // same write, with nothing recorded.
                if (device.gone || device.interrupted)
                    return false;

                // The units lie back to back in one buffer and their sizes alone separate them:
                // sizes 3 and 12 put the units at offsets 0 and 3.
                for (auto& unit : units)
                {
                    device.units.emplace_back (Bytes (bytes, bytes + unit.size), unit.isRawPacket);
                    bytes += unit.size;
                }

                device.changed.notify_all();
                return true;
            }

            void interrupt() override
            {
                const std::lock_guard<std::mutex> guard (device.lock);
                // Stays set, so later writes fail as well.
                device.interrupted = true;
                device.changed.notify_all();
            }

            FakeDevice& device;
        };

        std::unique_ptr<QueuedMidiOutputPort> openPort()
        {
            return std::make_unique<QueuedMidiOutputPort> ("Fake", std::make_unique<Writer> (*this));
        }

        // The flag has to be one of this device's own, since its lock is the one taken. Once a
        // port is open, flags are changed through here, so that a waiting writer sees the change
        // and wakes. Before openPort() there is no writer, and tests assign them directly.
        void set (bool& flag, bool value)
        {
            const std::lock_guard<std::mutex> guard (lock);
            flag = value;
            changed.notify_all();
        }

        bool waitForUnits (size_t count)
        {
            std::unique_lock<std::mutex> guard (lock);
            return changed.wait_for (guard, std::chrono::seconds (10), [&] { return units.size() >= count; });
        }

        std::vector<Unit> getUnits()
        {
            const std::lock_guard<std::mutex> guard (lock);
            return units;
        }

        std::mutex lock;
        std::condition_variable changed;
        std::vector<Unit> units;
        bool holding = false, gone = false, interrupted = false;
    };

    juce::MidiMessage cc (int controller, int value)    { return juce::MidiMessage::controllerEvent (1, controller, value); }
}

TEST (QueuedMidiOutputPort, KeepsEachSendOneUnitInOrderAndRawPacketsAsTheyAre)
{
    FakeDevice device;
    device.holding = true;   // everything queues up behind the first write
    auto port = device.openPort();

    // These four belong together: controllers 99 and 98 choose a parameter, 6 and 38 set its
    // value. They must arrive as one unit of 12 bytes, with nothing between them.
    const juce::MidiMessage nrpn[] { cc (99, 0), cc (98, 7), cc (6, 127), cc (38, 127) };
    const juce::MidiMessage withAMetaEvent[] { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100),
                                               juce::MidiMessage::endOfTrack(),
                                               juce::MidiMessage::noteOff (1, 60, (juce::uint8) 0) };
    // Neither half is a whole message, so raw packets must go out without being checked or joined.
    const auto firstPacket = hex ("F0 01 02"), secondPacket = hex ("03 F7");

    port->sendMessageNow (cc (7, 1));
    port->sendMessagesNow (nrpn, 4);
    port->sendRawBytes (firstPacket.data(), firstPacket.size());
    port->sendRawBytes (secondPacket.data(), secondPacket.size());
    port->sendMessageNow (juce::MidiMessage::endOfTrack());   // no MIDI: dropped
    port->sendMessagesNow (withAMetaEvent, 3);                // the meta event alone is dropped
    device.set (device.holding, false);

    // Six units: the control change, the four NRPN messages as one, the two raw packets, and the
    // notes on either side of the dropped meta event as one each.
    ASSERT_TRUE (device.waitForUnits (6));
    EXPECT_EQ (device.getUnits(), (std::vector<Unit> {
        { hex ("B0 07 01"), false },
        { hex ("B0 63 00 B0 62 07 B0 06 7F B0 26 7F"), false },
        { firstPacket, true },
        { secondPacket, true },
        { hex ("90 3C 64"), false },
        { hex ("80 3C 00"), false } }));
}

TEST (QueuedMidiOutputPort, ClosingLetsWhatIsQueuedOutOrGivesUpInBoundedTime)
{
    {
        FakeDevice device;
        auto port = device.openPort();

        for (int i = 0; i < 100; ++i)
            port->sendMessageNow (cc (7, i));

        port.reset();
        // No wait is needed before counting: the reset above returns only after the queue has gone
        // out.
        EXPECT_EQ (device.getUnits().size(), 100u) << "a port sends what it was given before it closes";
    }

    FakeDevice device;
    device.holding = true;   // a device that never takes anything
    auto port = device.openPort();
    port->sendMessageNow (cc (7, 1));

    auto before = juce::Time::getMillisecondCounterHiRes();
    port.reset();
    auto took = juce::Time::getMillisecondCounterHiRes() - before;
    // The lower bound shows that the port really gives the device its time, with 50 ms allowed for
    // timer error; the upper one leaves 2 seconds for a busy machine.
    EXPECT_GE (took, QueuedMidiOutputPort::closeTimeoutMs - 50.0);
    EXPECT_LT (took, QueuedMidiOutputPort::closeTimeoutMs + 2000.0);
    // holding is still true, so nothing but interrupt() could have ended the write.
    EXPECT_TRUE (device.interrupted);
}

TEST (QueuedMidiOutputPort, OnceTheDeviceIsGoneEverythingDrops)
{
    FakeDevice device;
    device.gone = true;
    auto port = device.openPort();
    EXPECT_FALSE (port->isDeviceGone()) << "gone only once a write has found it so";

    port->sendMessageNow (cc (7, 1));
    // The write happens apart from the send, so its failure has to be waited for.
    ASSERT_TRUE (eventually ([&] { return port->isDeviceGone(); }));

    device.set (device.gone, false);   // too late: only opening the port again brings it back
    port->sendMessageNow (cc (7, 2));
    port.reset();
    // Value 1 was refused by the device. Value 2 was dropped by the port, although the device
    // would have taken it by then.
    EXPECT_TRUE (device.getUnits().empty());
}

TEST (QueuedMidiOutputPort, AMarkTellsWithoutWaitingWhetherWhatCameBeforeItHasLeft)
{
    FakeDevice device;
    device.holding = true;
    auto port = device.openPort();
    port->sendMessageNow (cc (7, 1));
    // Covers value 1 but not value 2, which is sent after it.
    const auto mark = port->markSent();

    // The sends after the mark do not push it back: a steady stream of them never hides the dump before.
    port->sendMessageNow (cc (7, 2));
    EXPECT_FALSE (port->hasSent (mark));
    EXPECT_FALSE (port->waitUntilSent (10)) << "the waiting call, on the same count";

    device.set (device.holding, false);
    ASSERT_TRUE (eventually ([&] { return port->hasSent (mark); }));
    EXPECT_FALSE (port->isDeviceGone());

    // A device gone drops what is queued: done, and the port says why.
    device.set (device.holding, true);
    port->sendMessageNow (cc (7, 3));
    const auto lostMark = port->markSent();
    // gone has to be set before the hold ends. The other way round, the writer could wake, find
    // the device present and record value 3 as delivered.
    device.set (device.gone, true);
    device.set (device.holding, false);
    // hasSent() turns true for dropped messages too, so isDeviceGone() must be asked as well to
    // tell a delivery from a loss.
    ASSERT_TRUE (eventually ([&] { return port->hasSent (lostMark); }));
    EXPECT_TRUE (port->isDeviceGone());
}
