#pragma once

#include "MidiPorts/QuorMidiPortSystem.h"

#include <mutex>

/** Ports in memory: tests choose the device names, feed messages to the open inputs and read
    what was sent to each output. */
class FakeMidiPortSystem final : public QuorMidiPortSystem
{
public:
    juce::StringArray inputs, outputs;
    bool failOpening = false;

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

        return std::make_unique<Output> (*this, outputs[index]);
    }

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
            {
                const std::lock_guard<std::mutex> lock (system.mutex);
                ++system.writes;

                for (size_t i = 0; i < count; ++i)
                    system.sent.emplace_back (name, messages[i]);
            }

            for (size_t i = 0; i < count; ++i)
                for (const auto& answer : system.answers)
                    if (answer.requestStart.matches (messages[i].getRawData(), std::min (answer.requestStart.getSize(), (size_t) messages[i].getRawDataSize())))
                        system.deliver (answer.reply);
        }

        FakeMidiPortSystem& system;
        juce::String name;
    };

    std::vector<Input*> openInputs;
    std::vector<std::pair<juce::String, juce::MidiMessage>> sent;
    int writes = 0;
    mutable std::mutex mutex;
};
