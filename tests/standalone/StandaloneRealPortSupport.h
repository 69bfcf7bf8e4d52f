#pragma once

#include "BankDump.h"
#include "InstrumentProtocol.h"
#include "SequencerStandInEnvironment.h"
#include "StandaloneTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>
// After the framework: X11's macros clash with its names.
#include "ScreenWindows.h"

/** The built standalone on the sequencer stand-in, driven through its window on the private X server. */
namespace realport
{
    constexpr int generousMs = 30000;
    inline const juce::String windowTitle ("Tembrel Editor");

    // In the editor with the librarian open: the OK of the overlay that offers to read the bank, IMPORT and SEND.
    inline const juce::Point<int> readBankButton { 519, 344 }, restoreButton { 819, 51 }, sendButton { 969, 51 };

    inline juce::File bankFolder()
    {
        return QuorPluginAudioProcessor::getApplicationFolder ("Tembrel").getChildFile ("Hardware bank");
    }

    /** The instrument's bank, asked for on a connection of the test's own. */
    inline juce::MemoryBlock bankOfInstrument()
    {
        instrumenttest::PortClient input ("Quor Tembrel", "input"), output ("Quor Tembrel", "output");

        if (! input.waitUntilServed (5000))
            return {};

        const auto request = InstrumentProtocol::request (InstrumentProtocol::Request::bank);
        output.send (juce::MidiMessage (request.getData(), (int) request.getSize()));

        while (auto message = input.next (5000))
            if (message->getRawDataSize() == BankDump::size)
                return { message->getRawData(), (size_t) message->getRawDataSize() };

        return {};
    }

    /** How many times the instrument received exactly these bytes. */
    inline int countReceivedWhole (const endtoend::Instrument& instrument, const juce::MemoryBlock& message)
    {
        int count = 0;
        for (auto& hex : instrument.received())
            if (QuorPluginAudioProcessor::hexTextToBytes (hex) == message)
                ++count;
        return count;
    }

    /** Runs the message loop until `condition`, the program's windows nudged meanwhile
        (see screenwindows::Connection::nudge). */
    inline bool waitNudging (const screenwindows::Connection& screen, const std::function<bool()>& condition, int timeoutMs = generousMs)
    {
        return testsupport::runMessageLoopUntil ([&]
        {
            for (auto window : screen.shownWithTitle (windowTitle))
                screen.nudge (window);

            return condition();
        }, timeoutMs);
    }

    inline void click (const screenwindows::Connection& screen, juce::Point<int> point)
    {
        screen.clickAt (screen.shownWithTitle (windowTitle).at (0), point);
    }
}
