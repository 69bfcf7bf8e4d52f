/*
 * Gives the pipe and queue tests a thread-aware inbox, a connection that records what it receives,
 * and builders for names, payloads and raw frames. Payloads reach the inbox through
 * messageReceived, and a test blocks in waitFor until enough have come, then takes a copy with
 * get.
 */
#pragma once

#include <gtest/gtest.h>

#include "PortSharing/QuorPipeConnection.h"
#include "PortSharing/QuorPortSharingMessages.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace portsharing
{
    /** Collects what arrives from any thread; waits for it without polling. */
    template <typename Item>
    class Inbox
    {
    public:
        void add (const Item& item)
        {
            {
                const std::lock_guard<std::mutex> guard (lock);
                items.push_back (item);
            }

            /* Notifying after the lock is released lets a woken waiter take it at once. */
            arrived.notify_all();
        }

        /** True when at least `count` items are there within the time. */
        bool waitFor (size_t count, int timeoutMs = 5000) const
        {
            /* The count is the total since the inbox was made, as nothing removes items. The
               condition is checked before waiting, so items that came earlier are not missed. */
            std::unique_lock<std::mutex> guard (lock);
            return arrived.wait_for (guard, std::chrono::milliseconds (timeoutMs), [&] { return items.size() >= count; });
        }

        /* Returns a copy, so a test can walk through it while more items arrive. */
        std::vector<Item> get() const
        {
            const std::lock_guard<std::mutex> guard (lock);
            return items;
        }

        size_t size() const
        {
            const std::lock_guard<std::mutex> guard (lock);
            return items.size();
        }

    private:
        /* Mutable, because the const readers must lock and wait too. */
        mutable std::mutex lock;
        mutable std::condition_variable arrived;
        std::vector<Item> items;
    };

    /** A pipe end that keeps every payload it receives. */
    class RecordingConnection final : public QuorPipeConnection
    {
    public:
        RecordingConnection() : QuorPipeConnection (QuorPortSharingMessages::magic) {}
        /* Disconnects while the inbox and the override below still exist; left to the base
           destructor, a late payload could reach a destroyed inbox. */
        ~RecordingConnection() override     { disconnect(); }

        Inbox<juce::MemoryBlock> inbox;

    private:
        void messageReceived (const juce::MemoryBlock& payload) override    { inbox.add (payload); }
    };

    inline juce::String uniquePipeName()
    {
        return "test pipe " + juce::Uuid().toString();
    }

    inline juce::MemoryBlock textBlock (const juce::String& text)
    {
        /* The byte count leaves out the closing zero, so "reply" gives 5 bytes. */
        return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
    }

    /** The bytes of one frame, with whatever magic and claimed length a test wants. */
    inline juce::MemoryBlock frame (juce::uint32 magic, juce::uint32 claimedLength, const juce::MemoryBlock& payload = {})
    {
        juce::MemoryBlock bytes;
        /* The header is two 32-bit words, magic then length, low byte first on any machine: 8
           bytes ahead of the payload. */
        const juce::uint32 header[] { juce::ByteOrder::swapIfBigEndian (magic), juce::ByteOrder::swapIfBigEndian (claimedLength) };
        bytes.append (header, sizeof (header));
        bytes.append (payload.getData(), payload.getSize());
        return bytes;
    }

    /* A correct frame: the right magic and the payload's true length. */
    inline juce::MemoryBlock frame (const juce::MemoryBlock& payload)
    {
        return frame (QuorPortSharingMessages::magic, (juce::uint32) payload.getSize(), payload);
    }
}
