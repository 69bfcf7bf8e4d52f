#pragma once

#include "InstrumentProcess.h"
#include "TestSupport.h"

namespace endtoend
{
    /** The simulated instrument as a process, with its log of every message it received. */
    struct Instrument
    {
        juce::File log = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("instrument.log");
        std::unique_ptr<instrumenttest::InstrumentProcess> process;

        void start()
        {
            process = std::make_unique<instrumenttest::InstrumentProcess> (juce::StringArray { "--log", log.getFullPathName() });
            instrumenttest::waitForDevice ("Quor Tembrel");
        }

        void stop()
        {
            process->writeLine ("quit");
            process->waitForExit (5000);
            process.reset();
        }

        /** Gives the instrument a command and waits until it has carried it out. */
        void tell (const juce::String& command)
        {
            process->writeLine (command);
            testsupport::runMessageLoopUntil ([&] { return log.loadFileAsString().contains ("> " + command + ":"); });
        }

        /** The hex texts ("F0 04 06 ...") of the messages the instrument received, in order. */
        juce::StringArray received() const
        {
            juce::StringArray result;
            for (auto& line : juce::StringArray::fromLines (log.loadFileAsString()))
            {
                auto fields = juce::StringArray::fromTokens (line, "\t", {});
                if (fields.size() == 5 && fields[2] == "in")
                    result.add (fields[3]);
            }
            return result;
        }

        bool waitToReceive (const juce::String& hexStart, int timeoutMs = 5000) const
        {
            return testsupport::runMessageLoopUntil ([&]
            {
                for (auto& m : received())
                    if (m.startsWith (hexStart))
                        return true;
                return false;
            }, timeoutMs);
        }
    };
}
