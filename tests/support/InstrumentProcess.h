#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <deque>
#include <vector>
#include <optional>

#include "MidiStreamParser.h"
#include "VirtualMidiSocket.h"

namespace instrumenttest
{
    /** The simulated-instrument program (or another program of the project) started without a
        shell, with a pipe to its standard input. */
    class InstrumentProcess
    {
    public:
        explicit InstrumentProcess (const juce::StringArray& arguments);
        InstrumentProcess (const juce::String& program, const juce::StringArray& arguments);
        /** With `environment` ("NAME=value" entries) in place of this process's. */
        InstrumentProcess (const juce::String& program, const juce::StringArray& arguments,
                           const juce::StringArray& environment);
        ~InstrumentProcess();

        bool isRunning() const noexcept    { return pid > 0 && ! exitStatus.has_value(); }
        void writeLine (const juce::String& line);
        void closeInput();
        void terminate();
        void sendSignal (int signalNumber);

        /** The exit code once the program has ended within the time; empty otherwise. */
        std::optional<int> waitForExit (int timeoutMs);

    private:
        int pid = -1, inputPipe = -1;
        std::optional<int> exitStatus;
    };

    /** One side of a connection to a virtual device, as an editor holds it. */
    class PortClient  : private juce::MidiInputCallback
    {
    public:
        /** Connects as "input" (to read what the device sends) or "output" (to send to it). */
        PortClient (const juce::String& deviceName, const char* role);

        bool isConnected() const noexcept    { return socket != nullptr; }
        void send (const juce::MidiMessage& message);

        /** The next whole message within the time. */
        std::optional<juce::MidiMessage> next (int timeoutMs);

        /** An input counts for the device only once the device has read its role line, some time
            after the connection was made: this waits for that, shown by the reply to an identity
            request sent through a connection of its own. The reply is read and dropped. */
        bool waitUntilServed (int timeoutMs);

        /** Bytes of the SysEx message being received, as the last progress report gave them. */
        int partialSysexBytes() const noexcept    { return partialBytes; }

    private:
        void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage&) override;
        void handlePartialSysexMessage (juce::MidiInput*, const juce::uint8*, int numBytesSoFar, double) override;

        const juce::String deviceName;
        std::unique_ptr<VirtualMidiSocket> socket;
        MidiStreamParser parser;
        std::deque<juce::MidiMessage> received;
        int partialBytes = 0;
    };

    juce::File virtualFolder();

    /** This process's environment, "NAME=value" entries. */
    juce::StringArray currentEnvironment();

    /** Waits until the device's socket file exists. */
    bool waitForDevice (const juce::String& name, int timeoutMs = 10000);
}
