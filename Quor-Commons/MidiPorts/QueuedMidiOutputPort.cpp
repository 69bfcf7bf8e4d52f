#include "QueuedMidiOutputPort.h"
#include "MidiStreamParser.h"

#include <algorithm>
#include <numeric>

namespace
{
    /** What the sender keeps of its buffers between bursts: room for everyday messages, not for
        the last firmware image or a heap of dumps. */
    constexpr size_t keptCapacityBytes = 1 << 16;

    template <typename Item>
    void emptyAndTrim (std::vector<Item>& items)
    {
        items.clear();

        if (items.capacity() * sizeof (Item) > keptCapacityBytes)
            std::vector<Item>().swap (items);
    }

    // Only whole messages keep the device's stream readable (a meta event, for one, is no MIDI).
    bool isWhole (const juce::MidiMessage& message)
    {
        return MidiStreamParser::isWholeMessage (message.getRawData(), (size_t) message.getRawDataSize());
    }

    void appendMessage (std::vector<juce::uint8>& bytes, const juce::MidiMessage& message)
    {
        auto data = message.getRawData();
        bytes.insert (bytes.end(), data, data + message.getRawDataSize());
    }
}

QueuedMidiOutputPort::QueuedMidiOutputPort (const juce::String& portName, std::unique_ptr<Writer> w)
    : name (portName), writer (std::move (w)), sender ([this] { run(); })
{
}

QueuedMidiOutputPort::~QueuedMidiOutputPort()
{
    {
        std::unique_lock<std::mutex> guard (lock);
        closing = true;
        queueChanged.notify_one();
        senderProgressed.wait_for (guard, std::chrono::milliseconds (closeTimeoutMs), [this] { return senderFinished; });
    }

    writer->interrupt();
    sender.join();
}

//==============================================================================
void QueuedMidiOutputPort::sendMessageNow (const juce::MidiMessage& message)
{
    sendMessagesNow (&message, 1);
}

void QueuedMidiOutputPort::sendMessagesNow (const juce::MidiMessage* messages, size_t count)
{
    // Checked before the lock is taken: a SysEx message is read through.
    if (std::all_of (messages, messages + count, isWhole))
    {
        enqueueUnit (false, [&] (std::vector<juce::uint8>& bytes)
        {
            std::for_each (messages, messages + count, [&] (auto& m) { appendMessage (bytes, m); });
        });

        return;
    }

    for (size_t i = 0; i < count; ++i)
        if (isWhole (messages[i]))
            enqueueUnit (false, [&] (std::vector<juce::uint8>& bytes) { appendMessage (bytes, messages[i]); });
}

void QueuedMidiOutputPort::sendRawBytes (const void* data, size_t size)
{
    auto bytes = static_cast<const juce::uint8*> (data);
    enqueueUnit (true, [&] (std::vector<juce::uint8>& queue) { queue.insert (queue.end(), bytes, bytes + size); });
}

template <typename AppendBytes>
void QueuedMidiOutputPort::enqueueUnit (bool isRawPacket, AppendBytes&& appendBytes)
{
    bool senderMayWait = false;
    {
        const std::lock_guard<std::mutex> guard (lock);

        if (gone.load())
            return;

        const auto sizeBefore = queuedBytes.size();
        appendBytes (queuedBytes);

        if (queuedBytes.size() == sizeBefore)
            return;

        senderMayWait = queuedUnits.empty();
        queuedUnits.push_back ({ queuedBytes.size() - sizeBefore, isRawPacket });
        ++unitsQueued;
    }

    // The sender waits only on an empty queue, so only the first unit needs to wake it.
    if (senderMayWait)
        queueChanged.notify_one();
}

//==============================================================================
void QueuedMidiOutputPort::run()
{
    std::vector<juce::uint8> bytes;
    std::vector<Unit> units;

    for (;;)
    {
        {
            std::unique_lock<std::mutex> guard (lock);
            queueChanged.wait (guard, [this] { return closing || ! queuedUnits.empty(); });

            if (queuedUnits.empty())
                break;   // closing, and everything has gone out

            // The buffers change places, so that neither side allocates once both have grown.
            std::swap (bytes, queuedBytes);
            std::swap (units, queuedUnits);
        }

        const auto written = writer->write (bytes.data(), units);
        {
            // Under one lock: a unit that failed never looks sent to a device still there.
            const std::lock_guard<std::mutex> guard (lock);
            unitsSent += units.size();

            if (! written)
                dropQueue();
        }

        if (! written)
            break;

        senderProgressed.notify_all();
        emptyAndTrim (bytes);
        emptyAndTrim (units);
    }

    const std::lock_guard<std::mutex> guard (lock);
    senderFinished = true;
    senderProgressed.notify_all();
}

void QueuedMidiOutputPort::dropQueue()
{
    gone = true;
    unitsSent = unitsQueued;
    std::vector<juce::uint8>().swap (queuedBytes);
    std::vector<Unit>().swap (queuedUnits);
}

bool QueuedMidiOutputPort::waitUntilSent (int timeoutMs)
{
    std::unique_lock<std::mutex> guard (lock);
    const auto mark = unitsQueued;
    return senderProgressed.wait_for (guard, std::chrono::milliseconds (timeoutMs), [&] { return isSentUpTo (mark); });
}

juce::uint64 QueuedMidiOutputPort::markSent()
{
    const std::lock_guard<std::mutex> guard (lock);
    return unitsQueued;
}

bool QueuedMidiOutputPort::hasSent (juce::uint64 mark)
{
    const std::lock_guard<std::mutex> guard (lock);
    return isSentUpTo (mark);
}

bool QueuedMidiOutputPort::isSentUpTo (juce::uint64 mark) const
{
    return unitsSent >= mark || senderFinished;
}

size_t QueuedMidiOutputPort::bytesIn (const std::vector<Unit>& units)
{
    return std::accumulate (units.begin(), units.end(), size_t { 0 }, [] (size_t sum, const Unit& unit) { return sum + unit.size; });
}
