#pragma once

#include "QuorMidiPortSystem.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

/** An output whose sends only queue: a thread of its own writes the queue to the device in order
    and waits for a device that reads slowly, so that a sender (the host's audio thread among them)
    never waits for the device and nothing is lost while the device is there. Once the device is
    gone, what is queued and whatever is sent later drops; opening the port again brings it back. */
class QueuedMidiOutputPort final  : public QuorMidiOutputPort
{
public:
    /** One send as it was queued: whole messages, or a packet of raw bytes. */
    struct Unit
    {
        size_t size;
        bool isRawPacket;
    };

    /** The bytes of the units together, as they lie one after the other. */
    static size_t bytesIn (const std::vector<Unit>& units);

    /** What writes to the device. Only the sender thread writes; interrupt() may come from any. */
    class Writer
    {
    public:
        virtual ~Writer() = default;

        /** The units, whose bytes lie one after the other, in order. Waits as long as the device
            is there and slow; false once it is gone or interrupted. */
        virtual bool write (const juce::uint8* bytes, const std::vector<Unit>& units) = 0;

        /** Ends a write that waits, and makes every later one fail: the port is closing. */
        virtual void interrupt() = 0;
    };

    /** How long closing lets what is still queued leave before it is dropped. */
    static constexpr int closeTimeoutMs = 1000;

    QueuedMidiOutputPort (const juce::String& name, std::unique_ptr<Writer> writer);
    /** Returns within about closeTimeoutMs, however much is queued, unless a write of the device
        itself hangs. */
    ~QueuedMidiOutputPort() override;

    void sendMessageNow (const juce::MidiMessage& message) override;
    void sendMessagesNow (const juce::MidiMessage* messages, size_t count) override;
    void sendRawBytes (const void* data, size_t size) override;
    juce::String getName() const override       { return name; }
    bool isDeviceGone() const override          { return gone.load(); }

    /** Also lets a send made outside the queue afterwards leave after what was queued. */
    bool waitUntilSent (int timeoutMs) override;
    juce::uint64 markSent() override;
    bool hasSent (juce::uint64 mark) override;

private:
    template <typename AppendBytes>
    void enqueueUnit (bool isRawPacket, AppendBytes&& appendBytes);
    void run();
    // Both with the lock held.
    void dropQueue();
    bool isSentUpTo (juce::uint64 mark) const;

    const juce::String name;
    const std::unique_ptr<Writer> writer;

    std::mutex lock;   // guards the queue and the flags below; held only to queue or take bytes
    std::condition_variable queueChanged, senderProgressed;
    std::vector<juce::uint8> queuedBytes;
    std::vector<Unit> queuedUnits;
    juce::uint64 unitsQueued = 0, unitsSent = 0;   // sent counts what was written and what was dropped
    bool closing = false, senderFinished = false;
    std::atomic<bool> gone { false };   // written under the lock, read anywhere

    std::thread sender;

    JUCE_DECLARE_NON_COPYABLE (QueuedMidiOutputPort)
};
