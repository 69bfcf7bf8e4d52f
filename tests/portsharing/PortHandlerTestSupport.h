#pragma once

#include "PortSharingTestSupport.h"
#include "PortSharing/QuorPortHandlerClient.h"
#include "TembrelPortHandlerNames.h"
#include "TestSupport.h"
#include "VirtualMidiDevice.h"

#include <fstream>
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace portsharing
{
    using Bytes = std::vector<juce::uint8>;

    inline const juce::File& programFile()
    {
        static const juce::File file (TEMBREL_MIDIPORTHANDLER_PATH);
        return file;
    }

    inline Bytes bytesOf (const juce::MidiMessage& m)
    {
        return { m.getRawData(), m.getRawData() + m.getRawDataSize() };
    }

    /** F0, varying data bytes, F7: 6472 bytes make a bank dump's size. */
    inline Bytes sysex (size_t size)
    {
        Bytes bytes (size);

        for (size_t i = 0; i < size; ++i)
            bytes[i] = (juce::uint8) ((i * 7) & 0x7f);

        bytes.front() = 0xf0;
        bytes.back() = 0xf7;
        return bytes;
    }

    inline juce::MidiMessage midiOf (const Bytes& bytes)
    {
        return { bytes.data(), (int) bytes.size() };
    }

    inline const Bytes panelRequest { 0xf0, 0x04, 0x06, 0x06, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xf7 };

    /** The built program's bytes, as a plug-in carries them. */
    struct ProgramImage
    {
        ProgramImage()      { EXPECT_TRUE (programFile().loadFileAsData (bytes)); }

        QuorPortHandlerClient::Program at (const juce::File& file) const
        {
            return { file, bytes.getData(), bytes.getSize(), tembrelPortHandlerNames() };
        }

        juce::MemoryBlock bytes;
    };

    /** The instrument on a virtual port of the test's folder, recording what reaches it. */
    struct Instrument
    {
        static juce::File folder()  { return juce::File (juce::SystemStats::getEnvironmentVariable ("TEMBREL_VIRTUAL_MIDI_DIR", {})); }

        bool waitForConnections (int inputs, int outputs, int timeoutMs = 10000)
        {
            return testsupport::runMessageLoopUntil ([&]
            {
                return device.getNumInputConnections() == inputs && device.getNumOutputConnections() == outputs;
            }, timeoutMs);
        }

        Inbox<Bytes> received;
        VirtualMidiDevice device { folder(), "Quor Tembrel", [this] (const juce::MidiMessage& m) { received.add (bytesOf (m)); } };
    };

    /** What a processor would be handed by the client. */
    struct PluginSide
    {
        QuorPortHandlerClient::Callbacks callbacks()
        {
            return { [this] (const juce::MidiMessage& m) { midi.add (bytesOf (m)); },
                     [this] (int count) { partials.add (count); },
                     [this] { ++restarts; } };
        }

        Inbox<Bytes> midi;
        Inbox<int> partials;
        std::atomic<int> restarts { 0 };
    };

    /** The live child processes of this test that run the program (or the given copy of it). */
    inline std::vector<pid_t> runningPrograms (const juce::File& executable = programFile())
    {
        std::vector<pid_t> pids;

        for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
        {
            const auto pid = entry.getFile().getFileName().getIntValue();
            std::ifstream statFile ("/proc/" + std::to_string (pid) + "/stat");
            std::string stat;

            if (pid <= 0 || ! std::getline (statFile, stat))
                continue;

            // "pid (name) state ppid ...", where the name may hold blanks and brackets.
            auto fields = juce::StringArray::fromTokens (juce::String (stat).fromLastOccurrenceOf (")", false, false), " ", {});
            fields.removeEmptyStrings();

            if (fields.size() > 1 && fields[0] != "Z" && fields[1].getIntValue() == (int) getpid()
                 && juce::File ("/proc/" + juce::String (pid) + "/exe").getLinkedTarget() == executable)
                pids.push_back (pid);
        }

        return pids;
    }

    /** Ends and reaps whatever copies of the program this test still runs. */
    inline void endRunningPrograms()
    {
        for (auto pid : runningPrograms())
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
    }

    /** Reaps the process; the milliseconds it took to end, or -1 when it still ran after timeoutMs. */
    inline int millisecondsUntilExit (pid_t pid, int timeoutMs)
    {
        const auto start = juce::Time::getMillisecondCounter();

        while ((int) (juce::Time::getMillisecondCounter() - start) < timeoutMs)
        {
            if (waitpid (pid, nullptr, WNOHANG) == pid)
                return (int) (juce::Time::getMillisecondCounter() - start);

            juce::Thread::sleep (20);
        }

        return -1;
    }
}
