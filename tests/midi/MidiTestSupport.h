/*
 * Common tools for the MIDI tests: conversions between hex text, byte vectors and juce messages, a
 * SysEx generator, a log of deliveries and two helpers for waiting and connecting. Tests compare
 * Bytes, which gtest can print and compare directly. The log copies what it is handed under its
 * lock and wakes whoever waits, so a test on another thread first waits for a count and then reads
 * a copy. eventually() serves conditions that have nothing to wake a waiter.
 */
#pragma once

#include <gtest/gtest.h>
#include <juce_audio_devices/juce_audio_devices.h>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "VirtualMidiSocket.h"

namespace miditest
{
    using Bytes = std::vector<juce::uint8>;

    /** A new folder inside the one the test runner gives, so that tests run in one process do not meet. */
    inline juce::File freshVirtualFolder()
    {
        juce::File given (juce::SystemStats::getEnvironmentVariable ("TEMBREL_VIRTUAL_MIDI_DIR", {}));
        auto folder = given.getNonexistentChildFile ("test", {}, false);
        /* A failure is recorded but does not end the test: the caller still gets the folder. */
        EXPECT_TRUE (folder.createDirectory()) << "run through tests/support/run-isolated.sh";
        return folder;
    }

    /** "90 3C 64" as bytes. */
    inline Bytes hex (const char* text)
    {
        Bytes bytes;

        for (auto& token : juce::StringArray::fromTokens (text, " ", {}))
            if (token.isNotEmpty())
                bytes.push_back ((juce::uint8) token.getHexValue32());

        return bytes;
    }

    inline Bytes bytesOf (const juce::MidiMessage& m)
    {
        return Bytes (m.getRawData(), m.getRawData() + m.getRawDataSize());
    }

    inline juce::MidiMessage messageOf (const Bytes& bytes)
    {
        return juce::MidiMessage (bytes.data(), (int) bytes.size());
    }

    /** F0, `size - 2` data bytes that vary with their position, F7: the size of a bank dump is 6472. */
    inline Bytes sysex (size_t size, int seed = 0)
    {
        /* F0 and F7 need two bytes, so sizes 0 and 1 also give F0 F7. */
        Bytes bytes (std::max<size_t> (size, 2));

        /* The mask keeps every byte a valid data byte. With seed 0, positions 1, 2 and 3 hold 7,
           14 and 21, and the pattern repeats after 128 bytes. Another seed shifts all of them, so
           dumps of equal size can be told apart. */
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = (juce::uint8) ((i * 7 + (size_t) seed) & 0x7f);

        bytes.front() = 0xf0;
        bytes.back() = 0xf7;
        return bytes;
    }

    /** Records what a port or a device delivers, from any thread, and waits for it. */
    class MessageLog  : public juce::MidiInputCallback
    {
    public:
        void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& m) override
        {
            const std::lock_guard<std::mutex> guard (lock);
            nonNullSources += source != nullptr ? 1 : 0;
            messages.push_back (bytesOf (m));
            changed.notify_all();
        }

        void handlePartialSysexMessage (juce::MidiInput*, const juce::uint8* data, int numBytesSoFar, double) override
        {
            const std::lock_guard<std::mutex> guard (lock);
            /* The data runs from the start of the SysEx, so each entry is a longer beginning of
               the same dump and not the next piece of it. */
            partials.emplace_back (data, data + numBytesSoFar);
            changed.notify_all();
        }

        /** A handler for VirtualMidiDevice. */
        std::function<void (const juce::MidiMessage&)> handler()
        {
            /* Holds a bare pointer to this log, which must outlive whatever keeps the handler. */
            return [this] (const juce::MidiMessage& m) { handleIncomingMidiMessage (nullptr, m); };
        }

        bool waitForMessages (size_t count, int timeoutMs = 5000)
        {
            std::unique_lock<std::mutex> guard (lock);
            /* Counts everything since the log was made, so messages that came before the call
               count too. Returns false when the time runs out. */
            return changed.wait_for (guard, std::chrono::milliseconds (timeoutMs), [&] { return messages.size() >= count; });
        }

        bool waitForPartialOf (size_t bytes, int timeoutMs = 5000)
        {
            std::unique_lock<std::mutex> guard (lock);
            /* Looks at the latest report alone: once another dump begins, its short reports hide
               the long ones before. */
            return changed.wait_for (guard, std::chrono::milliseconds (timeoutMs),
                                     [&] { return ! partials.empty() && partials.back().size() >= bytes; });
        }

        std::vector<Bytes> getMessages() const      { const std::lock_guard<std::mutex> guard (lock); return messages; }
        std::vector<Bytes> getPartials() const       { const std::lock_guard<std::mutex> guard (lock); return partials; }
        int getNonNullSources() const               { const std::lock_guard<std::mutex> guard (lock); return nonNullSources; }

    private:
        mutable std::mutex lock;
        std::condition_variable changed;
        std::vector<Bytes> messages;
        std::vector<Bytes> partials;
        int nonNullSources = 0;
    };

    /** Polls a condition until it holds or the time is up. */
    inline bool eventually (const std::function<bool()>& condition, int timeoutMs = 5000)
    {
        auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

        /* The condition is tested before the clock, so it runs at least once even with a timeout
           of 0. */
        while (! condition())
        {
            if (juce::Time::getMillisecondCounterHiRes() > end)
                return false;

            juce::Thread::sleep (2);
        }

        return true;
    }

    /** A hand-made connection to a device, for writing what a well-behaved port never would. */
    inline std::unique_ptr<VirtualMidiSocket> rawConnection (const juce::File& socketFile, const std::string& firstBytes)
    {
        auto socket = VirtualMidiSocket::connectTo (socketFile.getFullPathName().toStdString());

        /* Without a connection the result is null, which the caller has to check. */
        if (socket != nullptr && ! firstBytes.empty())
            socket->writeAll (firstBytes.data(), firstBytes.size());

        return socket;
    }
}
