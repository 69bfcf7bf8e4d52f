/*
 * Sends MIDI through a QueuedMidiOutputPort and an AlsaMidiOutputWriter into a fake sequencer,
 * then checks the bytes, the times and the endings of the recorded events. SequencerBench holds
 * the state its fakes share: the clock moves the time forward only when the output waits, and the
 * sequencer stamps each event with that time. Sending only queues, so a test calls waitUntilSent
 * or destroys the port before it reads the record. The fakes keep references to the bench, which
 * is therefore declared before the port.
 */
#include "AlsaMidiOutputWriter.h"
#include "MidiTestSupport.h"
#include "SteadyMidiPacerClock.h"

using namespace miditest;

namespace
{
    /** What the sequencer saw of an output to a real port, on a clock that only moves when the
        output waits. Outlives the port that owns its sequencer and clock. */
    struct SequencerBench
    {
        struct Event
        {
            snd_seq_event_t event;
            Bytes sysex;          // an event's variable data, copied before the port reuses it
            int64_t atMicroseconds;
        };

        struct Clock final : MidiPacerClock
        {
            explicit Clock (SequencerBench& b) : bench (b) {}

            int64_t nowMicroseconds() override          { return bench.now; }

            bool waitFor (int64_t microseconds) override
            {
                // A wait that would end after the stall time does not move the clock at all. With
                // a stall at 0 the first wait of any length blocks, so only what was sent before
                // it gets out.
                if (bench.now + microseconds <= bench.stallAtMicroseconds)
                {
                    bench.now += microseconds;
                    // False once interrupt() has been called, even though the time has moved on.
                    return ! bench.interrupted;
                }

                // The wire stalls here until the port closes: what is still queued is cut.
                std::unique_lock<std::mutex> guard (bench.clockLock);
                bench.clockInterrupted.wait (guard, [this] { return bench.interrupted.load(); });
                return false;
            }

            void interrupt() override
            {
                // The flag is set under the mutex that the stalled wait holds while testing it, so
                // the wake-up cannot fall between that test and the sleep and get lost.
                const std::lock_guard<std::mutex> guard (bench.clockLock);
                bench.interrupted = true;
                bench.clockInterrupted.notify_all();
            }

            SequencerBench& bench;
        };

        struct Sequencer final : AlsaSequencerOutput
        {
            explicit Sequencer (SequencerBench& b) : bench (b) {}

            int output (snd_seq_event_t& event) override
            {
                const std::lock_guard<std::mutex> guard (bench.lock);

                // Counts the events accepted so far: with a limit of 3, events 0, 1 and 2 are
                // recorded and each later one is refused with an error and leaves no record.
                if (bench.events.size() >= bench.failFromEvent)
                    return -ENODEV;

                Event recorded { event, {}, bench.now.load() };

                if (snd_seq_ev_is_variable (&event))
                {
                    // The copied event still points into the port's memory, so the bytes
                    // themselves have to be copied here.
                    auto data = static_cast<const juce::uint8*> (event.data.ext.ptr);
                    recorded.sysex.assign (data, data + event.data.ext.len);
                }

                bench.events.push_back (recorded);
                return 0;
            }

            SequencerBench& bench;
        };

        std::unique_ptr<QueuedMidiOutputPort> openPort()
        {
            return std::make_unique<QueuedMidiOutputPort> ("Tembrel", std::make_unique<AlsaMidiOutputWriter> (std::make_unique<Sequencer> (*this),
                                                                                                           std::make_unique<Clock> (*this)));
        }

        std::vector<Event> recorded()
        {
            // Gives back a copy, so a caller can go through the events without holding the lock.
            const std::lock_guard<std::mutex> guard (lock);
            return events;
        }

        /** The recorded events read back the way a receiving client reads them. */
        Bytes decoded()
        {
            snd_midi_event_t* decoder = nullptr;
            snd_midi_event_new (4096, &decoder);
            // With running status the decoder would leave out a repeated status byte: B3 63 01 and
            // B3 62 12 would come back as B3 63 01 62 12, and the comparison with the bytes sent
            // would fail.
            snd_midi_event_no_status (decoder, 1);   // every status byte as it was sent
            Bytes bytes;

            for (auto& e : recorded())
            {
                auto event = e.event;

                // The recorded pointer may be stale by now, so the event is aimed at the copied
                // bytes, which live as long as the vector this loop goes through.
                if (snd_seq_ev_is_variable (&event))
                    event.data.ext.ptr = e.sysex.data();

                juce::uint8 buffer[4096];
                const auto size = snd_midi_event_decode (decoder, buffer, sizeof (buffer), &event);
                EXPECT_GT (size, 0) << "event type " << (int) event.type;
                // The decoder returns a negative number on an error. Taking it as 0 keeps the
                // range valid after the expectation has reported the failure.
                bytes.insert (bytes.end(), buffer, buffer + std::max (0L, size));
            }

            snd_midi_event_free (decoder);
            return bytes;
        }

        std::atomic<int64_t> now { 0 };
        std::atomic<bool> interrupted { false };
        // This limit and the stall time below start at the largest value, so that no event fails
        // and the wire does not stall unless a test sets them. Both are plain fields, to be set
        // before the port is opened.
        size_t failFromEvent = std::numeric_limits<size_t>::max();
        int64_t stallAtMicroseconds = std::numeric_limits<int64_t>::max();
        std::mutex clockLock;
        std::condition_variable clockInterrupted;

    private:
        std::mutex lock;
        std::vector<Event> events;
    };

    using Send = std::function<void (QuorMidiOutputPort&)>;

    struct Handed
    {
        const char* name;
        std::vector<Bytes> messages;   // each sent alone, in order
        bool asRawPackets;             // the bytes of all of them in 256-byte packets, as the firmware sender hands them
    };

    // GoogleTest finds this overload by its name and prints the case's name instead of the raw
    // bytes of the struct.
    void PrintTo (const Handed& handed, std::ostream* os)    { *os << handed.name; }

    Bytes joined (const std::vector<Bytes>& messages)
    {
        Bytes bytes;

        for (auto& m : messages)
            bytes.insert (bytes.end(), m.begin(), m.end());

        return bytes;
    }

    void hand (QuorMidiOutputPort& port, const Handed& handed)
    {
        if (! handed.asRawPackets)
        {
            for (auto& m : handed.messages)
                port.sendMessageNow (messageOf (m));

            return;
        }

        const auto bytes = joined (handed.messages);

        // Packet borders ignore message borders, and the last packet takes the rest: 800 bytes go
        // as three packets of 256 and one of 32.
        for (size_t offset = 0; offset < bytes.size(); offset += 256)
            port.sendRawBytes (bytes.data() + offset, std::min<size_t> (256, bytes.size() - offset));
    }

    std::vector<Bytes> slotDumps()
    {
        std::vector<Bytes> dumps;

        for (int slot = 0; slot < 16; ++slot)
            dumps.push_back (sysex (420, slot));

        return dumps;
    }

    /** Bytes still on their way to the device at each event, the wire draining them as it does. */
    std::vector<double> bytesInFlight (const std::vector<SequencerBench::Event>& events, std::vector<size_t> wireBytes)
    {
        std::vector<double> inFlight;
        double outstanding = 0.0;
        int64_t last = 0;

        for (size_t i = 0; i < events.size(); ++i)
        {
            // What has drained since the last event is taken off first, and never below zero, as
            // an idle wire saves up no credit. At 3125 bytes a second, 1024 bytes outstanding
            // become 768 after 81920 microseconds, and an event of 256 bytes brings them back to
            // 1024. The list wireBytes needs one entry for each event, in the same order.
            outstanding = std::max (0.0, outstanding - (double) (events[i].atMicroseconds - last) * MidiWirePacer::wireBytesPerSecond / 1.0e6);
            outstanding += (double) wireBytes[i];
            last = events[i].atMicroseconds;
            inFlight.push_back (outstanding);
        }

        return inFlight;
    }
}

//==============================================================================
class AlsaMidiOutputBytesTest : public ::testing::TestWithParam<Handed> {};

TEST_P (AlsaMidiOutputBytesTest, DecodedEventsGiveBackExactlyTheBytesHandedToThePort)
{
    SequencerBench bench;
    auto port = bench.openPort();
    hand (*port, GetParam());
    ASSERT_TRUE (port->waitUntilSent (10000));
    EXPECT_FALSE (port->isDeviceGone());

    EXPECT_EQ (bench.decoded(), joined (GetParam().messages));

    for (auto& e : bench.recorded())
    {
        // A long SysEx has to be split to keep this limit, while the comparison above demands that
        // the pieces join without a gap or an extra byte.
        EXPECT_LE (e.sysex.size(), AlsaMidiEventStream::maxSysexEventBytes);
        EXPECT_EQ (e.sysex.empty(), e.event.type != SND_SEQ_EVENT_SYSEX) << "SysEx bytes go only as raw SysEx events";
    }
}

// The two raw cases cut SysEx at places that mean nothing to MIDI. In TwoSysexInPackets a first
// message of 300 bytes ends 44 bytes into the second packet, and the next one starts in that same
// packet.
INSTANTIATE_TEST_SUITE_P (Messages, AlsaMidiOutputBytesTest, ::testing::Values (
    Handed { "ControlChange", { hex ("B0 4A 40") }, false },
    Handed { "Nrpn", { hex ("B3 63 01"), hex ("B3 62 12"), hex ("B3 06 05"), hex ("B3 26 7F") }, false },
    Handed { "ProgramChangeAndPitchBend", { hex ("C0 05"), hex ("E0 00 40") }, false },
    Handed { "Preset", { sysex (420) }, false },
    Handed { "PresetBetweenControlChanges", { hex ("B0 07 64"), sysex (420), hex ("B0 07 00") }, false },
    Handed { "Bank", { sysex (6472) }, false },
    Handed { "SixteenSlots", slotDumps(), false },
    Handed { "FirmwareInPackets", { sysex (20000) }, true },
    Handed { "TwoSysexInPackets", { sysex (300, 1), sysex (500, 2) }, true }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
struct Burst
{
    const char* name;
    std::vector<Bytes> messages;
};

void PrintTo (const Burst& burst, std::ostream* os)    { *os << burst.name; }

class AlsaMidiOutputPacingTest : public ::testing::TestWithParam<Burst> {};

TEST_P (AlsaMidiOutputPacingTest, KeepsWithinTheBurstAndTakesTheWireTime)
{
    SequencerBench bench;
    auto port = bench.openPort();

    for (auto& m : GetParam().messages)
        port->sendMessageNow (messageOf (m));

    ASSERT_TRUE (port->waitUntilSent (10000));

    auto events = bench.recorded();
    std::vector<size_t> wireBytes;

    // An event without SysEx data counts as 3 bytes, the length of a control change on the wire.
    for (auto& e : events)
        wireBytes.push_back (e.sysex.empty() ? 3 : e.sysex.size());

    const auto inFlight = bytesInFlight (events, wireBytes);
    // The amount is taken right after each event is added. Between events it only falls, so these
    // points include the peak.
    EXPECT_LE (*std::max_element (inFlight.begin(), inFlight.end()), MidiWirePacer::burstBytes);

    // Done when the last byte has left the wire.
    const auto total = (double) joined (GetParam().messages).size();
    // The last event's time plus the time to drain what is then still in flight. A total of 6472
    // bytes at 3125 a second should take about 2.07 s, and the 5 percent allow about 0.1 s either
    // way.
    const auto doneSeconds = (double) events.back().atMicroseconds / 1.0e6 + inFlight.back() / MidiWirePacer::wireBytesPerSecond;
    EXPECT_NEAR (doneSeconds, total / MidiWirePacer::wireBytesPerSecond, 0.05 * total / MidiWirePacer::wireBytesPerSecond);
}

INSTANTIATE_TEST_SUITE_P (Bursts, AlsaMidiOutputPacingTest, ::testing::Values (
    Burst { "Bank", { sysex (6472) } },
    Burst { "SixteenSlots", slotDumps() }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (AlsaMidiOutput, APresetAndAControlChangeLeaveAtOnce)
{
    SequencerBench bench;
    auto port = bench.openPort();
    port->sendMessageNow (messageOf (sysex (420)));
    port->sendMessageNow (messageOf (hex ("B0 07 64")));
    ASSERT_TRUE (port->waitUntilSent (10000));

    // The simulated clock starts at 0 and moves only in a wait, so a time of 0 shows that no wait
    // came before the event.
    for (auto& e : bench.recorded())
        EXPECT_EQ (e.atMicroseconds, 0);
}

TEST (AlsaMidiOutput, AFailedEventOutputIsAGoneDeviceAndNothingLeavesAfterIt)
{
    SequencerBench bench;
    // At 256 bytes an event the bank needs far more than three, so the failure falls in the middle
    // of a SysEx.
    bench.failFromEvent = 3;
    auto port = bench.openPort();
    port->sendMessageNow (messageOf (sysex (6472)));
    ASSERT_TRUE (port->waitUntilSent (10000));

    EXPECT_TRUE (port->isDeviceGone());
    port->sendMessageNow (messageOf (hex ("B0 07 64")));
    // The wait has to succeed on a gone device too, so a caller is not left hanging on a message
    // that can no longer leave.
    ASSERT_TRUE (port->waitUntilSent (10000));
    EXPECT_EQ (bench.recorded().size(), 3u);
}

TEST (AlsaMidiOutput, ClosingEndsTheWireWaitPromptly)
{
    SequencerBench bench;
    // The simulated clock would pass 20 s of waiting in an instant, so the close is measured
    // against a real one.
    auto clock = std::make_unique<SteadyMidiPacerClock>();
    auto port = std::make_unique<QueuedMidiOutputPort> ("Tembrel", std::make_unique<AlsaMidiOutputWriter> (
                                                             std::make_unique<SequencerBench::Sequencer> (bench), std::move (clock)));

    // Ten banks take 20 s on the wire; closing lets them leave for a second only.
    for (int i = 0; i < 10; ++i)
        port->sendMessageNow (messageOf (sysex (6472, i)));

    // Taken after the messages are queued, so that only the destructor is timed. The limit of 5000
    // ms lies well above the one second allowed for leaving and well below the 20 s of a full
    // send.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    port.reset();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 5000.0);
}

//==============================================================================
struct Cut
{
    const char* name;
    std::function<void (QuorMidiOutputPort&)> send;
    int64_t stallAtMicroseconds;   // where the wire stops until the port closes
    Bytes leftOnTheWire;           // what the device holds once the port has closed
};

void PrintTo (const Cut& cut, std::ostream* os)    { *os << cut.name; }

class AlsaMidiOutputCloseTest : public ::testing::TestWithParam<Cut> {};

TEST_P (AlsaMidiOutputCloseTest, ClosingEndsASysexItCutShortWithF7)
{
    SequencerBench bench;
    // Set before the port is opened, because the clock reads it without a lock.
    bench.stallAtMicroseconds = GetParam().stallAtMicroseconds;
    auto port = bench.openPort();
    GetParam().send (*port);
    // Closing interrupts the clock and so ends a stalled wait. The record is read only after the
    // destructor has returned, when the closing F7 is in it.
    port.reset();

    EXPECT_EQ (bench.decoded(), GetParam().leftOnTheWire);
}

namespace
{
    // These stand at namespace scope so that the lambdas below can use them without a capture, and
    // so that the bytes sent and the bytes expected come from the same message.
    const auto bank = sysex (6472);
    const auto firmware = sysex (20000);

    /** The first `size` bytes of a message. */
    Bytes start (const Bytes& message, size_t size)    { return Bytes (message.begin(), message.begin() + (long) size); }

    Bytes withF7 (Bytes bytes)
    {
        bytes.push_back (0xf7);
        return bytes;
    }

    // The burst leaves at once; the wire then drains 3125 bytes a second, in events of 256 bytes.
    constexpr size_t burstEvents = 4;
}

// With the stall at 0, four events of 256 bytes have left when the first wait blocks, so the
// device holds 1024 bytes and the F7 added by closing. The 768 raw bytes leave in full, but their
// SysEx is still open and gets an F7 too. A bank that left whole already has its end and gets no
// second one. In the last case the status byte B0 has ended the SysEx, so closing adds nothing.
INSTANTIATE_TEST_SUITE_P (Cuts, AlsaMidiOutputCloseTest, ::testing::Values (
    Cut { "ABankCutAfterItsBurst", [] (auto& port) { port.sendMessageNow (messageOf (bank)); },
          0, withF7 (start (bank, burstEvents * AlsaMidiEventStream::maxSysexEventBytes)) },
    Cut { "FirmwarePacketsLeftUnfinished", [] (auto& port) { port.sendRawBytes (firmware.data(), 768); },
          std::numeric_limits<int64_t>::max(), withF7 (start (firmware, 768)) },
    Cut { "ABankThatLeftWhole", [] (auto& port) { port.sendMessageNow (messageOf (bank)); port.waitUntilSent (10000); },
          std::numeric_limits<int64_t>::max(), bank },
    Cut { "ASysexEndedByAStatusByte", [] (auto& port) { port.sendRawBytes (firmware.data(), 300); port.sendMessageNow (messageOf (hex ("B0 07 64"))); port.waitUntilSent (10000); },
          std::numeric_limits<int64_t>::max(), [] { auto bytes = start (firmware, 300); bytes.insert (bytes.end(), { 0xb0, 0x07, 0x64 }); return bytes; }() }),
    [] (const auto& info) { return std::string (info.param.name); });
