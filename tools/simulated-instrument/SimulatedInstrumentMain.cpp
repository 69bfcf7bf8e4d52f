// The simulated Tembrel: a test peer that plays the instrument on virtual MIDI ports.
// Run with --help for its options and commands.

#include "InstrumentDevice.h"
#include "InstrumentOptions.h"

#include <atomic>
#include <csignal>
#include <iostream>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace
{
    // Shared by the command reader and the main thread: a quit command, the end of input or a
    // signal sets it, and both loops look at it at least about every 100 ms while idle.
    std::atomic<bool> quitRequested { false };

    // Gives the starting bank, or nothing after printing the reason when the file cannot be used.
    std::optional<TembrelSysex::Bank> loadBank (const juce::File& stateFile)
    {
        if (stateFile == juce::File())
            return SimulatedTembrel::factoryBank();

        juce::MemoryBlock bytes;

        // Read at most one byte more than a bank, so that a huge file is refused without loading it.
        if (auto in = stateFile.createInputStream())
            in->readIntoMemoryBlock (bytes, (ssize_t) TembrelSysex::bankDumpSize + 1);

        // This text stands for a missing, unreadable or empty file; otherwise readBankDump
        // supplies the reason.
        juce::String error ("cannot read the file");
        auto bank = bytes.isEmpty() ? std::nullopt
                                    : TembrelSysex::readBankDump (static_cast<const juce::uint8*> (bytes.getData()), bytes.getSize(), error);

        if (! bank)
            std::cerr << "tembrel-simulated-instrument: " << stateFile.getFullPathName() << " is no bank dump: " << error << std::endl;

        return bank;
    }

    /** Sends a command to every device, or to the n-th one after "@n ". */
    void dispatch (const std::vector<std::unique_ptr<InstrumentDevice>>& devices, const juce::String& line)
    {
        auto text = line.trim();
        // -1 aims at every device.
        auto target = -1;

        if (text.startsWithChar ('@'))
        {
            // "@2 wheel 0" gives target 1 and the command "wheel 0".
            target = text.substring (1).getIntValue() - 1;
            text = text.fromFirstOccurrenceOf (" ", false, false);

            // Text that is no number reads as 0 and gives target -1, which is refused here and so
            // cannot be taken for "every device" below.
            if (! juce::isPositiveAndBelow (target, (int) devices.size()))
            {
                std::cerr << "tembrel-simulated-instrument: no device " << line.upToFirstOccurrenceOf (" ", false, false) << std::endl;
                return;
            }
        }

        // The loop goes on after a quit, so the devices behind it still get the command.
        for (int i = 0; i < (int) devices.size(); ++i)
            if ((target < 0 || i == target) && devices[(size_t) i]->perform (text))
                quitRequested = true;
    }

    /** Runs the lines of standard input as commands until it ends or the program ends. */
    void readCommands (const std::vector<std::unique_ptr<InstrumentDevice>>& devices, bool quitAtEnd)
    {
        // Holds the start of a line whose end has not been read yet, since one read may bring part
        // of a line or several lines.
        std::string pending;

        while (! quitRequested)
        {
            pollfd entry { STDIN_FILENO, POLLIN, 0 };

            // The timeout brings the loop back to the quit flag; a plain blocking read would keep
            // main waiting in join() after a signal.
            if (::poll (&entry, 1, 100) <= 0)
                continue;

            char buffer[4096];
            auto count = ::read (STDIN_FILENO, buffer, sizeof (buffer));

            // Zero is the end of input and a negative count a failed read; both end the reading.
            if (count <= 0)
                break;

            pending.append (buffer, (size_t) count);

            for (auto end = pending.find ('\n'); end != std::string::npos; end = pending.find ('\n'))
            {
                dispatch (devices, juce::String::fromUTF8 (pending.data(), (int) end));
                pending.erase (0, end + 1);
            }
        }

        if (quitAtEnd)
            quitRequested = true;
    }

    /** Blocks until "quit", the end of input (when asked) or SIGTERM / SIGINT. */
    void waitForQuit (const sigset_t& endSignals)
    {
        const timespec interval { 0, 100 * 1000 * 1000 };

        // sigtimedwait gives the signal number when one arrives and -1 when the interval runs out,
        // so the flag is checked again after each wait.
        while (! quitRequested)
            if (::sigtimedwait (&endSignals, nullptr, &interval) > 0)
                quitRequested = true;
    }
}

int main (int argc, char** argv)
{
    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    auto options = InstrumentOptions::parse (arguments, juce::File::getCurrentWorkingDirectory(),
                                             juce::SystemStats::getEnvironmentVariable ("TEMBREL_VIRTUAL_MIDI_DIR", {}));

    // Bad arguments end with 2, while failures to load, log or serve end with 1.
    if (options.error.isNotEmpty())
    {
        std::cerr << "tembrel-simulated-instrument: " << options.error << "\n" << InstrumentOptions::usage;
        return 2;
    }

    if (options.helpWanted)
    {
        std::cout << InstrumentOptions::usage;
        return 0;
    }

    // The end signals are taken by sigtimedwait alone: block them before any thread starts.
    sigset_t endSignals;
    sigemptyset (&endSignals);
    sigaddset (&endSignals, SIGTERM);
    sigaddset (&endSignals, SIGINT);
    pthread_sigmask (SIG_BLOCK, &endSignals, nullptr);

    auto bank = loadBank (options.stateFile);
    MessageLog log (options.logFile);

    // Tested after both attempts, so that a bad bank and a bad log are reported in the same run.
    if (! bank || ! log.isOpen())
    {
        if (! log.isOpen())
            std::cerr << "tembrel-simulated-instrument: cannot write the log " << options.logFile.getFullPathName() << std::endl;

        return 1;
    }

    // Declared after the log, so that the devices, which hold a reference to it, are destroyed
    // first.
    std::vector<std::unique_ptr<InstrumentDevice>> devices;

    for (auto& name : options.names)
        devices.push_back (std::make_unique<InstrumentDevice> (name, *bank, log));

    // The whole list of devices exists by now, so "@n" can reach any of them. A quit given here
    // only sets the flag: the ports still open, and then the program ends.
    for (auto& command : options.commands)
        dispatch (devices, command);

    for (auto& device : devices)
    {
        // Returning here is possible without a join because the reader thread has not started yet.
        if (! device->start (options.folder))
        {
            std::cerr << "tembrel-simulated-instrument: cannot serve \"" << device->getName() << "\" in " << options.folder.getFullPathName() << std::endl;
            return 1;
        }

        log.note (device->getName(), "listening in " + options.folder.getFullPathName());
    }

    std::thread commandReader ([&] { readCommands (devices, options.quitOnEndOfInput); });
    waitForQuit (endSignals);
    // The reader uses the devices and options by reference, so it must have ended before they go
    // out of scope.
    commandReader.join();

    for (auto& device : devices)
        log.note (device->getName(), "ending");

    return 0;
}
