// Another program on the same library, for the tests of bank writes between processes:
//   bank-writer-peer write <bank folder> <bank file> <rounds> <go file>
//       waits for the go file, writes the bank that many times, prints "written N failed M";
//   bank-writer-peer pause <bank folder> <bank file> <step> <paused file> <resume file>
//       writes the bank once, stopping after the step until the resume file appears (the paused
//       file tells that it stopped there); prints "written" or "failed";
//   bank-writer-peer recover <bank folder> <rounds> <go file>
//       waits for the go file, then recovers the folder that many times, as starting programs do;
//   bank-writer-peer hold <lock file> <held file>
//       holds the lock on the file, tells so by the held file, and waits to be killed.
#include "HardwareBankWriter.h"
#include "QuorFileLock.h"

#include <iostream>

namespace
{
    constexpr int waitLimitMs = 120000;

    bool waitFor (const juce::File& file)
    {
        for (int waited = 0; ! file.exists(); waited += 2)
        {
            if (waited > waitLimitMs)
                return false;

            juce::Thread::sleep (2);
        }

        return true;
    }

    juce::MemoryBlock readBank (const juce::File& file)
    {
        juce::MemoryBlock bank;
        file.loadFileAsData (bank);
        return bank;
    }

    int writeRounds (const juce::File& folder, const juce::File& bankFile, int rounds, const juce::File& go)
    {
        const auto bank = readBank (bankFile);

        if (! waitFor (go))
            return 1;

        int written = 0;
        for (int round = 0; round < rounds; ++round)
            written += HardwareBankWriter (folder).write (bank) ? 1 : 0;

        std::cout << "written " << written << " failed " << rounds - written << std::endl;
        return 0;
    }

    int writePausing (const juce::File& folder, const juce::File& bankFile, int step, const juce::File& paused, const juce::File& resume)
    {
        HardwareBankWriter writer (folder, [&] (int reached)
        {
            if (reached == step && paused.create().wasOk())
                waitFor (resume);
        });

        std::cout << (writer.write (readBank (bankFile)) ? "written" : "failed") << std::endl;
        return 0;
    }

    int recoverRounds (const juce::File& folder, int rounds, const juce::File& go)
    {
        if (! waitFor (go))
            return 1;

        for (int round = 0; round < rounds; ++round)
            HardwareBankWriter (folder).recoverInterruptedWrite();

        return 0;
    }

    int holdUntilKilled (const juce::File& lockFile, const juce::File& held)
    {
        const QuorFileLock lock (lockFile);

        if (! lock.isHeld() || ! held.create().wasOk())
            return 1;

        juce::Thread::sleep (waitLimitMs);
        return 0;
    }
}

int main (int argc, char** argv)
{
    const juce::StringArray args (argv + 1, argc - 1);

    if (args[0] == "write" && args.size() == 5)
        return writeRounds (juce::File (args[1]), juce::File (args[2]), args[3].getIntValue(), juce::File (args[4]));

    if (args[0] == "pause" && args.size() == 6)
        return writePausing (juce::File (args[1]), juce::File (args[2]), args[3].getIntValue(), juce::File (args[4]), juce::File (args[5]));

    if (args[0] == "recover" && args.size() == 4)
        return recoverRounds (juce::File (args[1]), args[2].getIntValue(), juce::File (args[3]));

    if (args[0] == "hold" && args.size() == 3)
        return holdUntilKilled (juce::File (args[1]), juce::File (args[2]));

    std::cerr << "usage: see the head of BankWriterPeer.cpp" << std::endl;
    return 2;
}
