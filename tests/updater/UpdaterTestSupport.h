#pragma once

#include "FirmwareUpdater.h"
#include "QfuLog.h"
#include "TestSupport.h"
#include "UpdaterResponder.h"
#include "VirtualMidiDevice.h"

#include <gtest/gtest.h>
#include <map>
#include <mutex>

namespace updatertest
{
    using Bytes = std::vector<juce::uint8>;

    inline juce::File virtualFolder()
    {
        return juce::File (juce::SystemStats::getEnvironmentVariable ("TEMBREL_VIRTUAL_MIDI_DIR", {}));
    }

    inline Bytes bytesOf (const juce::MidiMessage& m)
    {
        return Bytes (m.getRawData(), m.getRawData() + m.getRawDataSize());
    }

    /** Polls a condition from a thread that is not the message thread. */
    inline bool eventually (const std::function<bool()>& condition, int timeoutMs = 5000)
    {
        for (auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs; ! condition(); juce::Thread::sleep (2))
            if (juce::Time::getMillisecondCounterHiRes() > end)
                return false;

        return true;
    }

    //==============================================================================
    /** Collects the updater's log lines (without their time stamps) while it lives. */
    class LogCapture
    {
    public:
        LogCapture()
        {
            qfu_log_use ([this] (const juce::String& line)
            {
                const std::lock_guard<std::mutex> guard (lock);
                lines.add (line.fromFirstOccurrenceOf (" - ", false, false));
            });
        }

        ~LogCapture()    { qfu_log_stop(); }

        juce::StringArray getLines() const    { const std::lock_guard<std::mutex> guard (lock); return lines; }

        int count (const juce::String& line) const
        {
            auto all = getLines();
            return (int) std::count (all.begin(), all.end(), line);
        }

    private:
        mutable std::mutex lock;
        juce::StringArray lines;
    };

    //==============================================================================
    /** The instrument on a virtual port, answering the updater through UpdaterResponder. It can
        leave the port list and come back, and answer late. */
    class DevicePeer
    {
    public:
        explicit DevicePeer (UpdaterResponder::Settings settings = {}, const juce::String& portName = "Quor Tembrel")
            : name (portName), responder (settings)
        {
            appear();
        }

        ~DevicePeer()    { vanish(); }

        void appear()
        {
            if (device == nullptr)
            {
                device = std::make_unique<VirtualMidiDevice> (virtualFolder(), name, [this] (const juce::MidiMessage& m) { handle (m); });
                live = device.get();
            }
        }

        void vanish()
        {
            live = nullptr;
            device.reset();
        }

        template <typename Function>
        auto withResponder (Function&& function)
        {
            const std::lock_guard<std::mutex> guard (lock);
            return function (responder);
        }

        void setReplyDelay (int ms)    { replyDelayMs = ms; }

        std::vector<Bytes> getReceived() const    { const std::lock_guard<std::mutex> guard (lock); return received; }

        int countReceived (const Bytes& message) const
        {
            auto all = getReceived();
            return (int) std::count (all.begin(), all.end(), message);
        }

    private:
        void handle (const juce::MidiMessage& message)
        {
            std::vector<juce::MidiMessage> replies;

            {
                const std::lock_guard<std::mutex> guard (lock);
                received.push_back (bytesOf (message));

                if (auto answer = responder.receive (message, juce::Time::getMillisecondCounterHiRes()))
                    replies = answer->messages;
            }

            if (replyDelayMs > 0)
                juce::Thread::sleep (replyDelayMs);

            // Runs on the device's own thread, which its destruction waits for.
            if (auto* target = live.load())
                for (auto& reply : replies)
                    target->send (reply);
        }

        const juce::String name;
        mutable std::mutex lock;
        UpdaterResponder responder;
        std::vector<Bytes> received;
        std::atomic<int> replyDelayMs { 0 };
        std::unique_ptr<VirtualMidiDevice> device;
        std::atomic<VirtualMidiDevice*> live { nullptr };
    };

    //==============================================================================
    /** The window, recorded; every call arrives on the message thread, where the tests run. */
    struct RecordingWindow final : FirmwareUpdaterCallback
    {
        struct Field { juce::String text; bool flag = false; };

        void stateChanged (const juce::String& from, const juce::String& to) override
        {
            changes.push_back ({ from, to });
            events.add ("state " + to);
        }

        void updateTextField (const juce::String& id, const juce::String& text, bool visible) override
        {
            fields[id] = { text, visible };
            events.add ("field " + id + " " + text);
        }

        void updateButton (const juce::String& id, const juce::String& text, bool enabled) override    { buttons[id] = { text, enabled }; }
        void print (const juce::String& text) override    { prints.add (text); }
        void downloadingProgress (double fraction) override    { progress.push_back (fraction); }

        juce::String state() const    { return changes.empty() ? juce::String() : changes.back().second; }

        juce::StringArray visitedStates() const
        {
            juce::StringArray names;

            for (auto& change : changes)
                names.add (change.second);

            return names;
        }

        int timesEntered (const juce::String& name) const
        {
            return (int) std::count_if (changes.begin(), changes.end(), [&] (auto& change) { return change.second == name; });
        }

        /** Pumps the message loop until `condition` holds. The window hears of a state before its
            instructions run, so what they show is waited for, too. */
        bool waitFor (const std::function<bool()>& condition, int timeoutMs = 5000)
        {
            return testsupport::runMessageLoopUntil (condition, timeoutMs);
        }

        bool showsField (const juce::String& id, const juce::String& text)
        {
            return waitFor ([&] { return fields[id].text == text; });
        }

        bool showsButton (const juce::String& id, const juce::String& text, bool enabled)
        {
            return waitFor ([&] { return buttons[id].text == text && buttons[id].flag == enabled; });
        }

        /** Pumps the message loop until the state `name` has been entered `times` times. */
        bool waitForState (const juce::String& name, int timeoutMs = 5000, int times = 1)
        {
            return testsupport::runMessageLoopUntil ([&] { return timesEntered (name) >= times; }, timeoutMs);
        }

        std::vector<std::pair<juce::String, juce::String>> changes;
        std::map<juce::String, Field> fields, buttons;
        std::vector<double> progress;
        juce::StringArray prints, events;
    };

    //==============================================================================
    /** Firmware images by version and entry name. */
    struct FakeFirmwares final : FirmwareImageSource
    {
        void add (const juce::String& version, const juce::String& entryName, const juce::MemoryBlock& image)
        {
            archives[MIDIPortsSelector::stringVersionToInt (version)][entryName] = image;
        }

        std::vector<int> getVersions() const override
        {
            std::vector<int> versions;

            for (auto& archive : archives)
                versions.push_back (archive.first);

            return versions;
        }

        bool readImage (int version, const juce::String& entryName, juce::MemoryBlock& image) const override
        {
            auto archive = archives.find (version);

            if (archive == archives.end() || archive->second.count (entryName) == 0)
                return false;

            image = archive->second.at (entryName);
            return true;
        }

        std::map<int, std::map<juce::String, juce::MemoryBlock>> archives;
    };

    /** F0 04 06, data bytes, F7: a firmware image of `size` bytes. */
    inline juce::MemoryBlock firmwareImage (size_t size)
    {
        juce::MemoryBlock image (size);
        auto* bytes = static_cast<juce::uint8*> (image.getData());

        for (size_t i = 0; i < size; ++i)
            bytes[i] = (juce::uint8) ((i * 5) & 0x7F);

        bytes[0] = 0xF0;
        bytes[1] = 0x04;
        bytes[2] = 0x06;
        bytes[size - 1] = 0xF7;
        return image;
    }

    //==============================================================================
    /** Stands in for the firmware sender: counts `step` bytes every `stepMs` and, at the end, sends
        the whole image as one message. Records how it was started and stopped. */
    class FakeTransfer final : public FirmwareTransfer, private juce::Thread
    {
    public:
        struct Record
        {
            std::atomic<int> started { 0 }, stopped { 0 };
            std::atomic<int> packetSize { 0 }, tailBytes { 0 };
            std::atomic<float> waitTime { 0.0f };
        };

        FakeTransfer (QuorMidiOutputPort& outputPort, const juce::MemoryBlock& imageToSend, size_t bytesPerStep, int stepMsToUse, Record& recordToKeep)
            : juce::Thread ("FakeTransfer"), port (outputPort), image (imageToSend), step (bytesPerStep), stepMs (stepMsToUse), record (recordToKeep)
        {
            ++record.started;
            startThread();
        }

        ~FakeTransfer() override    { stopThread (1000); }

        static Starter starter (Record& record, size_t bytesPerStep, int stepMs)
        {
            return [&record, bytesPerStep, stepMs] (QuorMidiOutputPort& port, const juce::MemoryBlock& image, const Settings& settings)
            {
                record.packetSize = settings.packetSize;
                record.tailBytes = settings.tailBytes;
                record.waitTime = settings.waitTime;
                return std::make_unique<FakeTransfer> (port, image, bytesPerStep, stepMs, record);
            };
        }

        bool hasFinished() const override       { return finished; }
        size_t getBytesSent() const override    { return sent; }

        bool stop (int timeoutMs) override
        {
            ++record.stopped;
            return stopThread (timeoutMs);
        }

    private:
        void run() override
        {
            while (sent < image.getSize())
            {
                wait (stepMs);

                if (threadShouldExit())
                    break;

                sent = juce::jmin (image.getSize(), sent + step);
            }

            if (sent == image.getSize())
                port.sendMessageNow (juce::MidiMessage (image.getData(), (int) image.getSize()));

            finished = true;
        }

        QuorMidiOutputPort& port;
        const juce::MemoryBlock& image;
        const size_t step;
        const int stepMs;
        Record& record;
        std::atomic<size_t> sent { 0 };
        std::atomic<bool> finished { false };
    };
}
