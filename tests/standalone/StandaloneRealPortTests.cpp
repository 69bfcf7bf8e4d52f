// The built program on a real port: the sequencer stand-in preloaded, its one hardware-like port
// bridged to the simulated instrument behind a 4 KB output buffer that drains at the wire rate.
#include <gtest/gtest.h>

#include "StandaloneRealPortSupport.h"

using namespace standalonetest;
using namespace realport;

namespace
{
    /** The bank with its first two slots swapped: a bank the instrument does not hold. */
    juce::MemoryBlock withFirstSlotsSwapped (juce::MemoryBlock bank)
    {
        auto* bytes = static_cast<char*> (bank.getData());
        std::swap_ranges (bytes + BankDump::headerSize, bytes + BankDump::headerSize + BankDump::recordSize,
                          bytes + BankDump::headerSize + BankDump::slotStride);
        return bank;
    }

    bool slotsEqual (const juce::MemoryBlock& bank, const juce::MemoryBlock& expected)
    {
        if (! BankDump::isValid (bank))
            return false;

        for (int slot = 0; slot < BankDump::numSlots; ++slot)
            if (BankDump::slotDump (bank, slot) != BankDump::slotDump (expected, slot))
                return false;

        return true;
    }

    /** Where the file dialog notes each question. */
    juce::File dialogLog()
    {
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("file-dialog.log");
    }

    /** The standalone program on the stand-in, the file dialog answering with `chosenFile`. */
    juce::StringArray environmentChoosing (const juce::File& chosenFile)
    {
        auto environment = sequencerstandin::environmentFor ("Quor Tembrel");
        for (auto& entry : environment)
            if (entry.startsWith ("PATH="))
                entry = "PATH=" TEMBREL_FAKE_ZENITY_DIR ":" + entry.fromFirstOccurrenceOf ("=", false, false);

        environment.add ("TEMBREL_TEST_CHOSEN_FILE=" + chosenFile.getFullPathName());
        environment.add ("TEMBREL_TEST_DIALOG_LOG=" + dialogLog().getFullPathName());
        return environment;
    }
}

TEST (StandaloneOnARealPort, ARestoredBankAndSendsSixteenSlotsReachTheInstrumentWhole)
{
    endtoend::Instrument instrument;
    instrument.start();
    const auto original = bankOfInstrument();
    ASSERT_TRUE (BankDump::isValid (original));
    const auto swapped = withFirstSlotsSwapped (original);
    const auto bankFile = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Swapped Bank.syx");
    ASSERT_TRUE (bankFile.replaceWithData (swapped.getData(), swapped.getSize()));

    saveSetting (standaloneSettings(), "currentPanel", "Librarian");
    screenwindows::Connection screen;
    instrumenttest::InstrumentProcess standalone { TEMBREL_STANDALONE, {}, environmentChoosing (bankFile) };
    ASSERT_TRUE (waitNudging (screen, [&] { return ! screen.shownWithTitle (windowTitle).empty(); }));

    // The bank comes in through the port: the user accepts the offer to read it, again until it shows.
    ASSERT_TRUE (waitNudging (screen, [&]
    {
        click (screen, readBankButton);
        return waitNudging (screen, [&] { return slotsEqual (BankDump::assembleFromSlotFiles (bankFolder()), original); }, 3000);
    })) << sequencerstandin::overruns();

    // IMPORT: the bank file's 6,472 bytes in one message, then the bank read back from the instrument.
    // A click that lands while the program is still busy with the reading does nothing: clicked
    // again until the file is asked for.
    ASSERT_TRUE (waitNudging (screen, [&]
    {
        click (screen, restoreButton);
        return waitNudging (screen, [] { return dialogLog().exists(); }, 3000);
    })) << "windows shown: " << screen.describeShown();
    EXPECT_TRUE (waitNudging (screen, [&] { return countReceivedWhole (instrument, swapped) > 0; }));
    EXPECT_TRUE (waitNudging (screen, [&] { return slotsEqual (BankDump::assembleFromSlotFiles (bankFolder()), swapped); }, 60000))
        << "the bank read back after the restore is not the file's";

    // SEND: the instrument holds its old bank again, and the 16 slot files go out at once.
    instrumenttest::PortClient ("Quor Tembrel", "output").send (juce::MidiMessage (original.getData(), (int) original.getSize()));
    ASSERT_TRUE (waitNudging (screen, [&] { return countReceivedWhole (instrument, original) > 0; }));
    ASSERT_TRUE (waitNudging (screen, [&]
    {
        click (screen, sendButton);
        return waitNudging (screen, [&] { return countReceived (instrument, "F0 04 06 05 01 00") > 0; }, 3000);
    }));
    EXPECT_TRUE (waitNudging (screen, [&] { return countReceived (instrument, "F0 04 06 05 01 0F") > 0; }));
    EXPECT_TRUE (slotsEqual (bankOfInstrument(), swapped)) << "the instrument's bank after SEND is not the slot files'";

    EXPECT_EQ (sequencerstandin::overruns(), "");
}
