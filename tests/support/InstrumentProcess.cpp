/*
 * Starts programs as child processes fed through a pipe, and talks MIDI to a virtual device over
 * its socket file. The shorter constructors lead to the one that spawns; from then on isRunning()
 * rests on pid and exitStatus, and as only waitForExit() sets exitStatus, a program that has ended
 * counts as running until that call reaps it. In PortClient, next() reads socket bytes into the
 * parser, which calls back into the same object to fill the queue that next() takes from.
 */
#include "InstrumentProcess.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace instrumenttest
{
    InstrumentProcess::InstrumentProcess (const juce::StringArray& arguments)
        : InstrumentProcess (TEMBREL_SIMULATED_INSTRUMENT, arguments)
    {
    }

    namespace
    {
        /** Null-terminated pointers into `strings`, as exec takes them. */
        std::vector<char*> pointersTo (std::vector<std::string>& strings)
        {
            std::vector<char*> pointers;
            for (auto& s : strings)
                pointers.push_back (s.data());
            pointers.push_back (nullptr);
            return pointers;
        }
    }

    InstrumentProcess::InstrumentProcess (const juce::String& program, const juce::StringArray& arguments)
        : InstrumentProcess (program, arguments, currentEnvironment())
    {
    }

    InstrumentProcess::InstrumentProcess (const juce::String& program, const juce::StringArray& arguments,
                                          const juce::StringArray& environment)
    {
        // A line written after the program ended must fail, not end the test.
        ::signal (SIGPIPE, SIG_IGN);

        int pipeEnds[2];

        // Close-on-exec keeps the child from inheriting the write end; with a copy of it, the
        // child would never see end of input after closeInput(). The dup2 below makes a stdin
        // without that flag. If this fails, pid and inputPipe stay -1 and the object counts as not
        // running.
        if (::pipe2 (pipeEnds, O_CLOEXEC) != 0)
            return;

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, pipeEnds[0], STDIN_FILENO);

        std::vector<std::string> strings { program.toStdString() };
        for (auto& a : arguments)
            strings.push_back (a.toStdString());

        std::vector<std::string> variables;
        for (auto& v : environment)
            variables.push_back (v.toStdString());

        // Taken only once both vectors are full: a push_back may move the strings, and with them
        // the characters these pointers refer to.
        auto argv = pointersTo (strings);
        auto envp = pointersTo (variables);

        if (posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            pid = -1;

        // The child now has its own read end. This process must drop its copy, or a write after
        // the child's end would still find a reader and not fail.
        posix_spawn_file_actions_destroy (&actions);
        ::close (pipeEnds[0]);
        inputPipe = pipeEnds[1];
    }

    InstrumentProcess::~InstrumentProcess()
    {
        closeInput();

        if (isRunning())
        {
            ::kill (pid, SIGKILL);
            waitForExit (5000);
        }
    }

    void InstrumentProcess::writeLine (const juce::String& line)
    {
        auto text = (line + "\n").toStdString();
        juce::ignoreUnused (::write (inputPipe, text.data(), text.size()));
    }

    void InstrumentProcess::closeInput()
    {
        if (inputPipe >= 0)
            ::close (inputPipe);

        inputPipe = -1;
    }

    void InstrumentProcess::terminate()
    {
        sendSignal (SIGTERM);
    }

    void InstrumentProcess::sendSignal (int signalNumber)
    {
        // An ended child keeps its pid until waitpid reaps it, and reaping makes isRunning()
        // false, so the signal does not go to another process that got the same number.
        if (isRunning())
            ::kill (pid, signalNumber);
    }

    std::optional<int> InstrumentProcess::waitForExit (int timeoutMs)
    {
        auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (isRunning() && juce::Time::getMillisecondCounter() < end)
        {
            int status = 0;

            // Gives 0 while the child runs, so the loop sleeps and asks again. Exit code 3 is
            // stored as 3; death by SIGTERM (15) as 143, the way shells report it.
            if (::waitpid (pid, &status, WNOHANG) == pid)
                exitStatus = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
            else
                juce::Thread::sleep (10);
        }

        return exitStatus;
    }

    //==============================================================================
    PortClient::PortClient (const juce::String& name, const char* role)
        : deviceName (name),
          socket (VirtualMidiSocket::connectTo (virtualFolder().getChildFile (name + ".midi").getFullPathName().toStdString()))
    {
        auto line = std::string (role) + "\n";

        // A client that could not announce its role counts as not connected.
        if (socket != nullptr && ! socket->writeAll (line.data(), line.size()))
            socket.reset();
    }

    void PortClient::send (const juce::MidiMessage& message)
    {
        socket->writeAll (message.getRawData(), (size_t) message.getRawDataSize());
    }

    std::optional<juce::MidiMessage> PortClient::next (int timeoutMs)
    {
        auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (received.empty() && juce::Time::getMillisecondCounter() < end)
        {
            juce::uint8 buffer[4096];

            if (! socket->waitForData (20))
                continue;

            auto count = socket->read (buffer, sizeof (buffer));

            if (count < 0)
                break;

            // One read may complete several messages; the rest stay queued for later calls, which
            // return them without touching the socket.
            parser.push (buffer, (size_t) count, 0, *this);
        }

        if (received.empty())
            return {};

        auto message = received.front();
        received.pop_front();
        return message;
    }

    bool PortClient::waitUntilServed (int timeoutMs)
    {
        const juce::uint8 identityRequest[] { 0xf0, 0x7e, 0x7f, 0x06, 0x01, 0xf7 };
        PortClient asking (deviceName, "output");

        if (! asking.isConnected())
            return false;

        asking.send (juce::MidiMessage (identityRequest, (int) sizeof (identityRequest)));
        // A message already queued counts as the reply, so this belongs before other traffic.
        return next (timeoutMs).has_value();
    }

    void PortClient::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
    {
        received.push_back (message);
    }

    void PortClient::handlePartialSysexMessage (juce::MidiInput*, const juce::uint8*, int numBytesSoFar, double)
    {
        partialBytes = numBytesSoFar;
    }

    //==============================================================================
    juce::File virtualFolder()
    {
        return juce::File (juce::SystemStats::getEnvironmentVariable ("TEMBREL_VIRTUAL_MIDI_DIR", {}));
    }

    juce::StringArray currentEnvironment()
    {
        juce::StringArray entries;
        for (auto** entry = environ; *entry != nullptr; ++entry)
            entries.add (juce::CharPointer_UTF8 (*entry));
        return entries;
    }

    bool waitForDevice (const juce::String& name, int timeoutMs)
    {
        auto socketFile = virtualFolder().getChildFile (name + ".midi");
        auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        // A file already there gives true even with a timeout of 0.
        while (! socketFile.exists())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            juce::Thread::sleep (10);
        }

        return true;
    }
}
