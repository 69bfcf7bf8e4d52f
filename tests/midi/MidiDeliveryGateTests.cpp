/*
 * Checks a gate between a MIDI source and a callback from two sides: what it lets through in each
 * state, and how stop() behaves while a call is running. The first test sends numbered messages
 * through and reads from a MessageLog which numbers came out. The second parks one thread inside
 * the callback, calls stop() from another, and then has the callback call stop() itself.
 */
#include "MidiDeliveryGate.h"
#include "MidiTestSupport.h"

#include <thread>

using namespace miditest;

namespace
{
    // Must not be null: the log counts non-null sources, and the test expects that count to stay
    // 0.
    juce::MidiInput* const someInput = reinterpret_cast<juce::MidiInput*> (0x1000);   // never used, only passed

    void deliver (MidiDeliveryGate& gate, int program)
    {
        gate.handleIncomingMidiMessage (someInput, juce::MidiMessage::programChange (1, program));
        // An open SysEx that carries the same number as the program change, so program 2 shows up
        // as C0 02 among the messages and F0 02 among the partials.
        const juce::uint8 partial[] = { 0xf0, (juce::uint8) program };
        gate.handlePartialSysexMessage (someInput, partial, 2, 0);
    }
}

TEST (MidiDeliveryGate, PassesMessagesOnWithANullSourceOnlyWhileStarted)
{
    MessageLog log;
    MidiDeliveryGate gate (log);

    deliver (gate, 1);
    gate.start();
    deliver (gate, 2);
    gate.stop();
    deliver (gate, 3);
    gate.start();
    deliver (gate, 4);

    // Programs 1 and 3 arrive while the gate is not started. They must be lost, not kept back for
    // the next start().
    EXPECT_EQ (log.getMessages(), (std::vector<Bytes> { hex ("C0 02"), hex ("C0 04") }));
    EXPECT_EQ (log.getPartials(), (std::vector<Bytes> { hex ("F0 02"), hex ("F0 04") }));
    EXPECT_EQ (log.getNonNullSources(), 0);
}

TEST (MidiDeliveryGate, StopWaitsForTheCallInProgressUnlessMadeFromIt)
{
    struct SlowCallback  : juce::MidiInputCallback
    {
        MidiDeliveryGate* gate = nullptr;
        juce::WaitableEvent entered, release;
        std::atomic<bool> finished { false };
        std::atomic<int> calls { 0 };

        void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& m) override
        {
            ++calls;

            if (m.getProgramChangeNumber() == 9)
            {
                gate->stop();   // from within its own call: must not wait for itself
                return;
            }

            entered.signal();
            release.wait (5000);
            // Set last, after the release, so a stop() that returns while this call is still
            // parked reads false.
            finished = true;
        }
    } slow;

    MidiDeliveryGate gate (slow);
    slow.gate = &gate;
    gate.start();

    std::thread port ([&] { gate.handleIncomingMidiMessage (nullptr, juce::MidiMessage::programChange (1, 1)); });
    ASSERT_TRUE (slow.entered.wait (5000));

    std::atomic<bool> finishedWhenStopReturned { false };
    std::thread stopper ([&] { gate.stop(); finishedWhenStopReturned = slow.finished.load(); });
    juce::Thread::sleep (100);   // room for a stop() that does not wait to return too early
    slow.release.signal();
    stopper.join();
    port.join();
    EXPECT_TRUE (finishedWhenStopReturned.load());

    auto callsBefore = slow.calls.load();
    gate.start();
    gate.handleIncomingMidiMessage (nullptr, juce::MidiMessage::programChange (1, 9));
    gate.handleIncomingMidiMessage (nullptr, juce::MidiMessage::programChange (1, 1));
    // Program 9 gets through and closes the gate from inside its own call, so program 1 behind it
    // is not counted: one call more, not two.
    EXPECT_EQ (slow.calls.load(), callsBefore + 1);
}
