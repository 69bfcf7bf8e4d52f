#include "PortSharingTestSupport.h"
#include "PortSharing/QuorPortSharingMidiWriter.h"

using namespace portsharing;

namespace
{
    /** The program's end of the pipe, which stops reading until it is let go on. */
    class StallingConnection final : public QuorPipeConnection
    {
    public:
        StallingConnection() : QuorPipeConnection (QuorPortSharingMessages::magic) {}
        ~StallingConnection() override      { goOn(); disconnect(); }

        void goOn()
        {
            {
                const std::lock_guard<std::mutex> guard (lock);
                stalled = false;
            }

            released.notify_all();
        }

        Inbox<juce::MemoryBlock> inbox;

    private:
        void messageReceived (const juce::MemoryBlock& payload) override
        {
            std::unique_lock<std::mutex> guard (lock);
            released.wait (guard, [this] { return ! stalled; });
            inbox.add (payload);
        }

        std::mutex lock;
        std::condition_variable released;
        bool stalled = true;
    };

    /** A client's MIDI queue on a pipe to a program that does not read until told to. */
    struct QueueIntoStalledProgram
    {
        QueueIntoStalledProgram()
        {
            EXPECT_TRUE (program.createPipe (name));
            EXPECT_TRUE (client.connectToPipe (name));
        }

        std::unique_ptr<QueuedMidiOutputPort> makeQueue()
        {
            return std::make_unique<QueuedMidiOutputPort> ("program",
                       std::make_unique<QuorPortSharingMidiWriter> ([this] (const juce::MemoryBlock& p) { return client.sendMessage (p, -1); },
                                                                    [this] { client.disconnect(); }));
        }

        std::vector<juce::MidiMessage> receivedMidi() const
        {
            std::vector<juce::MidiMessage> midi;

            for (const auto& payload : program.inbox.get())
                if (auto m = QuorPortSharingMessages::readMidiMessage (QuorPortSharingMessages::memoryBlockToValueTree (payload)))
                    midi.push_back (*m);

            return midi;
        }

        const juce::String name = uniquePipeName();
        StallingConnection program;
        RecordingConnection client;
        std::unique_ptr<QueuedMidiOutputPort> queue = makeQueue();
    };

    /** Control changes on every channel, with values that tell each one from its neighbours. */
    std::vector<juce::MidiMessage> burstOfControlChanges (int count)
    {
        std::vector<juce::MidiMessage> burst;

        for (int i = 0; i < count; ++i)
            burst.push_back (juce::MidiMessage::controllerEvent (i % 16 + 1, (i / 128) % 120, i % 128));

        return burst;
    }

    juce::MidiMessage sysexOf (size_t size)
    {
        std::vector<juce::uint8> bytes (size, 0x55);
        bytes.front() = 0xf0;
        bytes.back() = 0xf7;
        return { bytes.data(), (int) bytes.size() };
    }

    bool sameBytes (const juce::MidiMessage& a, const juce::MidiMessage& b)
    {
        return a.getRawDataSize() == b.getRawDataSize() && std::memcmp (a.getRawData(), b.getRawData(), (size_t) a.getRawDataSize()) == 0;
    }
}

//==============================================================================
TEST (PortSharingMidiQueue, BurstIntoAStalledProgramReturnsAtOnceAndArrivesWholeAndInOrder)
{
    QueueIntoStalledProgram setup;
    const auto burst = burstOfControlChanges (3000);   // far more than the pipe's buffer holds

    for (const auto& m : burst)
        setup.queue->sendMessageNow (m);

    // Every send has returned while the program has taken nothing.
    EXPECT_EQ (setup.program.inbox.size(), 0u);
    EXPECT_FALSE (setup.queue->waitUntilSent (50));

    setup.program.goOn();
    ASSERT_TRUE (setup.program.inbox.waitFor (burst.size(), 30000));
    EXPECT_TRUE (setup.queue->waitUntilSent (10000));

    const auto received = setup.receivedMidi();
    ASSERT_EQ (received.size(), burst.size());

    for (size_t i = 0; i < burst.size(); ++i)
        ASSERT_TRUE (sameBytes (received[i], burst[i])) << i;

    // Each message its own framed "MidiMessage", with its channel, as the program reads them.
    const auto first = QuorPortSharingMessages::memoryBlockToValueTree (setup.program.inbox.get().front());
    EXPECT_TRUE (first.hasType (QuorPortSharingMessages::midiMessage));
    EXPECT_EQ ((int) first[QuorPortSharingMessages::channel], 1);
    EXPECT_TRUE (setup.client.isConnected());
}

TEST (PortSharingMidiQueue, AProgramThatGoesWhileStalledDropsTheRestWithoutHanging)
{
    QueueIntoStalledProgram setup;

    for (int i = 0; i < 40; ++i)
        setup.queue->sendMessageNow (sysexOf (20000));   // fills the pipe, so the sender waits in a write

    setup.program.goOn();
    setup.program.disconnect();

    EXPECT_TRUE (setup.queue->waitUntilSent (30000));
    EXPECT_FALSE (setup.client.isConnected());

    // Later sends still return, and drop.
    for (const auto& m : burstOfControlChanges (100))
        setup.queue->sendMessageNow (m);

    EXPECT_TRUE (setup.queue->waitUntilSent (30000));
    EXPECT_FALSE (setup.queue->isDeviceGone());   // a program started again would be written to
}

TEST (PortSharingMidiQueue, ClosingWithAFullQueueIntoAStalledProgramEnds)
{
    QueueIntoStalledProgram setup;

    for (int i = 0; i < 200; ++i)
        setup.queue->sendMessageNow (sysexOf (20000));

    setup.queue.reset();   // lets the queue leave for a while, then interrupts the waiting write

    EXPECT_EQ (setup.program.inbox.size(), 0u);   // ended while the program still took nothing
    EXPECT_FALSE (setup.client.isConnected());    // a frame left half written ends the connection
}
