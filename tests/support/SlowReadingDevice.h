#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

#include "MidiStreamParser.h"
#include "VirtualMidiSocket.h"

/** A virtual device that reads slowly: once a connection comes it reads nothing at all for a
    while, then a few bytes at a time with a pause after each read, so that a sender's socket fills
    up and stays full. It keeps the whole messages it reads, in order, and never sends. */
class SlowReadingDevice  : private juce::MidiInputCallback
{
public:
    using Bytes = std::vector<juce::uint8>;

    struct Pace
    {
        int stallMs = 500;          // longer than any bound a sender might put on one write
        size_t bytesPerRead = 64;
        int pauseMs = 1;
    };

    SlowReadingDevice (const juce::File& folder, const juce::String& name, Pace p)
        : path (folder.getChildFile (name + ".midi").getFullPathName().toStdString()),
          pace (p),
          listener (VirtualMidiSocket::listenAt (path))
    {
        if (listener != nullptr)
            thread = std::thread ([this] { run(); });
    }

    ~SlowReadingDevice() override    { vanish(); }

    bool isListening() const noexcept    { return listener != nullptr; }

    /** Takes the device away: its socket file goes and every connection closes. */
    void vanish()
    {
        exiting = true;

        if (thread.joinable())
            thread.join();

        if (listener != nullptr)
            ::unlink (path.c_str());

        connections.clear();
        listener.reset();
    }

    bool waitForMessages (size_t count, int timeoutMs = 30000)
    {
        std::unique_lock<std::mutex> guard (lock);
        return changed.wait_for (guard, std::chrono::milliseconds (timeoutMs), [&] { return messages.size() >= count; });
    }

    std::vector<Bytes> getMessages() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return messages;
    }

private:
    struct Connection
    {
        std::unique_ptr<VirtualMidiSocket> socket;
        bool roleRead = false;   // the role line ("output\n") comes before the MIDI bytes
        MidiStreamParser parser;
    };

    void run()
    {
        Bytes buffer (pace.bytesPerRead);
        double stallEnd = -1;

        while (! exiting.load())
        {
            while (auto socket = listener->accept())
            {
                connections.push_back (std::make_unique<Connection> (Connection { std::move (socket), false, {} }));
                stallEnd = stallEnd < 0 ? juce::Time::getMillisecondCounterHiRes() + pace.stallMs : stallEnd;
            }

            bool readSome = false;

            if (stallEnd >= 0 && juce::Time::getMillisecondCounterHiRes() >= stallEnd)
                for (auto& connection : connections)
                    readSome = readFrom (*connection, buffer) || readSome;

            juce::Thread::sleep (readSome ? pace.pauseMs : 2);
        }
    }

    bool readFrom (Connection& connection, Bytes& buffer)
    {
        auto count = connection.socket->read (buffer.data(), connection.roleRead ? buffer.size() : 1);

        if (count <= 0)
            return false;

        if (! connection.roleRead)
            connection.roleRead = buffer[0] == '\n';
        else
            connection.parser.push (buffer.data(), (size_t) count, 0, *this);

        return true;
    }

    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override
    {
        const std::lock_guard<std::mutex> guard (lock);
        messages.emplace_back (message.getRawData(), message.getRawData() + message.getRawDataSize());
        changed.notify_all();
    }

    const std::string path;
    const Pace pace;
    std::unique_ptr<VirtualMidiSocket> listener;
    std::vector<std::unique_ptr<Connection>> connections;   // the device's thread's alone
    std::atomic<bool> exiting { false };
    std::thread thread;

    mutable std::mutex lock;
    std::condition_variable changed;
    std::vector<Bytes> messages;
};
