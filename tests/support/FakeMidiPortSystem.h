#pragma once

#include "MidiPorts/QueuedMidiOutputPort.h"
#include "MidiPorts/QuorMidiPortSystem.h"

#include <condition_variable>
#include <mutex>

/** Ports in memory: tests choose the device names, feed messages to the open inputs and read
    what was sent to each output. With `queuedOutputs`, outputs are the real queued port in front
    of a device that takes each write only once the test lets it through. */
class FakeMidiPortSystem final : public QuorMidiPortSystem
{
public:
    juce::StringArray inputs, outputs;
    bool failOpening = false;
    /** For the outputs opened from then on. */
    bool queuedOutputs = false;

    juce::StringArray getInputNames() override     { return inputs; }
    juce::StringArray getOutputNames() override    { return outputs; }

    std::unique_ptr<QuorMidiInputPort> openInput (int index, juce::MidiInputCallback& callback) override
    {
        if (failOpening || ! juce::isPositiveAndBelow (index, inputs.size()))
            return nullptr;

        auto port = std::make_unique<Input> (*this, inputs[index], callback);
        openInputs.push_back (port.get());
        return port;
    }

    std::unique_ptr<QuorMidiOutputPort> openOutput (int index) override
    {
        if (failOpening || ! juce::isPositiveAndBelow (index, outputs.size()))
            return nullptr;

        if (queuedOutputs)
            return std::make_unique<QueuedMidiOutputPort> (outputs[index], std::make_unique<GatedWriter> (*this, outputs[index]));

        return std::make_unique<Output> (*this, outputs[index]);
    }

    /** The queued outputs' device takes no write until released. */
    void holdWrites()                  { setGate (0, false); }
    /** Lets `count` more writes through, or every write when negative. */
    void releaseWrites (int count = -1)
    {
        const std::lock_guard<std::mutex> lock (gateMutex);
        writesAllowed = count < 0 || writesAllowed < 0 ? -1 : writesAllowed + count;
        gateChanged.notify_all();
    }
    /** The queued outputs' device goes away: its writes, the one waiting included, fail. */
    void loseDevice()                  { setGate (0, true); }

    /** Messages that the device answers from within the send that carries the matching request,
        so that an answer can come before the sender has done anything after sending. The answer
        must not make the receiver send again: the sender may hold its own lock. */
    struct Answer
    {
        juce::MemoryBlock requestStart;
        juce::MidiMessage reply;
    };
    std::vector<Answer> answers;

    /** Delivers a message to every started input, as the device's thread would. */
    void deliver (const juce::MidiMessage& message)
    {
        for (auto* input : openInputs)
            if (input->started)
                input->callback.handleIncomingMidiMessage (nullptr, message);
    }

    std::vector<juce::MidiMessage> sentTo (const juce::String& output) const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        std::vector<juce::MidiMessage> result;
        for (const auto& [name, message] : sent)
            if (name == output)
                result.push_back (message);
        return result;
    }

    std::vector<juce::MidiMessage> allSent() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        std::vector<juce::MidiMessage> result;
        for (const auto& entry : sent)
            result.push_back (entry.second);
        return result;
    }

    void clearSent()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        sent.clear();
        writes = 0;
    }

    /** Calls that sent messages since the last clearSent(): several messages may go in one. */
    int getNumWrites() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return writes;
    }

    juce::StringArray openInputNames() const
    {
        juce::StringArray names;
        for (auto* input : openInputs)
            names.add (input->name);
        return names;
    }

    int numOpenOutputs = 0;

private:
    struct Input final : QuorMidiInputPort
    {
        Input (FakeMidiPortSystem& s, juce::String n, juce::MidiInputCallback& cb) : system (s), name (std::move (n)), callback (cb) {}
        ~Input() override    { system.openInputs.erase (std::find (system.openInputs.begin(), system.openInputs.end(), this)); }
        void start() override                       { started = true; }
        void stop() override                        { started = false; }
        juce::String getName() const override       { return name; }

        FakeMidiPortSystem& system;
        juce::String name;
        juce::MidiInputCallback& callback;
        bool started = false;
    };

    struct Output final : QuorMidiOutputPort
    {
        Output (FakeMidiPortSystem& s, juce::String n) : system (s), name (std::move (n))   { ++system.numOpenOutputs; }
        ~Output() override                          { --system.numOpenOutputs; }
        juce::String getName() const override       { return name; }

        void sendMessageNow (const juce::MidiMessage& message) override
        {
            sendMessagesNow (&message, 1);
        }

        void sendMessagesNow (const juce::MidiMessage* messages, size_t count) override
        {
            system.record (name, messages, count);
        }

        FakeMidiPortSystem& system;
        juce::String name;
    };

    /** The device behind a queued output: records each write the gate lets through. */
    struct GatedWriter final : QueuedMidiOutputPort::Writer
    {
        GatedWriter (FakeMidiPortSystem& s, juce::String n) : system (s), name (std::move (n)) {}

        bool write (const juce::uint8* bytes, const std::vector<QueuedMidiOutputPort::Unit>& units) override
        {
            if (! system.passGate (interrupted))
                return false;

            const auto total = QueuedMidiOutputPort::bytesIn (units);
            std::vector<juce::MidiMessage> messages;
            for (size_t offset = 0; offset < total;)
            {
                int used = 0;
                messages.emplace_back (bytes + offset, (int) (total - offset), used, (juce::uint8) 0, 0.0, false);
                offset += (size_t) juce::jmax (1, used);
            }

            system.record (name, messages.data(), messages.size());
            return true;
        }

        void interrupt() override
        {
            const std::lock_guard<std::mutex> lock (system.gateMutex);
            interrupted = true;
            system.gateChanged.notify_all();
        }

        FakeMidiPortSystem& system;
        juce::String name;
        bool interrupted = false;   // guarded by the gate's mutex
    };

    void record (const juce::String& output, const juce::MidiMessage* messages, size_t count)
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            ++writes;

            for (size_t i = 0; i < count; ++i)
                sent.emplace_back (output, messages[i]);
        }

        for (size_t i = 0; i < count; ++i)
            for (const auto& answer : answers)
                if (answer.requestStart.matches (messages[i].getRawData(), std::min (answer.requestStart.getSize(), (size_t) messages[i].getRawDataSize())))
                    deliver (answer.reply);
    }

    /** Waits until the gate lets a write through: false when the device is lost or the port closes. */
    bool passGate (const bool& interrupted)
    {
        std::unique_lock<std::mutex> lock (gateMutex);
        gateChanged.wait (lock, [&] { return writesAllowed != 0 || deviceLost || interrupted; });

        if (deviceLost || interrupted)
            return false;

        if (writesAllowed > 0)
            --writesAllowed;

        return true;
    }

    void setGate (int allowed, bool lost)
    {
        const std::lock_guard<std::mutex> lock (gateMutex);
        writesAllowed = allowed;
        deviceLost = lost;
        gateChanged.notify_all();
    }

    std::mutex gateMutex;
    std::condition_variable gateChanged;
    int writesAllowed = -1;   // -1: no limit
    bool deviceLost = false;

    std::vector<Input*> openInputs;
    std::vector<std::pair<juce::String, juce::MidiMessage>> sent;
    int writes = 0;
    mutable std::mutex mutex;
};
