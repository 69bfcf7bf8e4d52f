// The built program on a real port whose instrument is unplugged while SEND sends, or unplugged and
// plugged in again before it sends: the sequencer stand-in deletes the device's connections as the
// kernel does, so that only what reaches the instrument may clear a slot's mark.
#include <gtest/gtest.h>

#include "StandaloneRealPortSupport.h"
#include "TembrelSettingsKeys.h"

#include <bitset>

using namespace standalonetest;
using namespace realport;

namespace
{
    // The processor's device watch looks at the system's device lists this often.
    constexpr int deviceWatchPeriodMs = 5000;

    using Marks = std::bitset<BankDump::numSlots>;

    /** The slots' marks as the program last saved them. */
    Marks savedMarks()
    {
        Marks marks;
        const auto flags = juce::parseXML (savedSetting (standaloneSettings(), TembrelSettingsKeys::modifiedRows));

        for (int slot = 0; slot < BankDump::numSlots; ++slot)
            marks[(size_t) slot] = flags != nullptr && flags->getBoolAttribute (juce::String (slot));

        return marks;
    }

    /** The bank as the user's slot files, every slot marked as changed since the last SEND. */
    void saveChangedBank (const juce::MemoryBlock& bank)
    {
        juce::XmlElement flags (TembrelSettingsKeys::modifiedRows);
        bankFolder().createDirectory();

        for (int slot = 0; slot < BankDump::numSlots; ++slot)
        {
            const auto dump = BankDump::slotDump (bank, slot);
            EXPECT_TRUE (bankFolder().getChildFile (BankDump::slotFileName (slot)).replaceWithData (dump.getData(), dump.getSize()));
            flags.setAttribute (juce::String (slot), 1);
        }

        saveSetting (standaloneSettings(), TembrelSettingsKeys::modifiedRows,
                     flags.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()));
    }

    /** The message that writes a slot file's dump into its slot. */
    juce::MemoryBlock slotUpload (const juce::MemoryBlock& bank, int slot)
    {
        auto dump = BankDump::slotDump (bank, slot);
        const auto header = InstrumentProtocol::slotUploadHeader (slot);
        dump.copyFrom (header.getData(), 0, header.getSize());
        return dump;
    }

    struct Unplugging
    {
        const char* name;
        bool pluggedInAgainAtOnce;   // so quickly that the device watch never sees the instrument gone
    };

    void PrintTo (const Unplugging& unplugging, std::ostream* os)    { *os << unplugging.name; }
}

class StandaloneUnplugged  : public ::testing::TestWithParam<Unplugging> {};

TEST_P (StandaloneUnplugged, OnlyASlotThatArrivedLosesItsMarkAndTheReopenedPortSendsTheRest)
{
    endtoend::Instrument instrument;
    instrument.start();
    const auto bank = bankOfInstrument();
    ASSERT_TRUE (BankDump::isValid (bank));
    saveChangedBank (bank);
    saveSetting (standaloneSettings(), "currentPanel", "Librarian");

    const auto arrived = [&] (int slot) { return countReceivedWhole (instrument, slotUpload (bank, slot)) > 0; };
    const auto request = InstrumentProtocol::request (InstrumentProtocol::Request::globals);
    const auto settingsRequests = [&] { return countReceivedWhole (instrument, request); };

    screenwindows::Connection screen;
    instrumenttest::InstrumentProcess standalone { TEMBREL_STANDALONE, {}, sequencerstandin::environmentFor ("Quor Tembrel") };
    ASSERT_TRUE (waitNudging (screen, [&] { return ! screen.shownWithTitle (windowTitle).empty(); }));

    // SEND, clicked again until the first slot arrives: a click during the start may land before the button does.
    ASSERT_TRUE (waitNudging (screen, [&]
    {
        click (screen, sendButton);
        return waitNudging (screen, [&] { return arrived (0); }, 3000);
    })) << "windows shown: " << screen.describeShown();

    // The cable goes while the slots drain at the wire rate.
    ASSERT_TRUE (waitNudging (screen, [&] { return arrived (3); }));
    sequencerstandin::unplug();

    if (GetParam().pluggedInAgainAtOnce)
    {
        sequencerstandin::plugInAgain();
        click (screen, sendButton);   // SEND again, through the port whose connection went with the cable
    }

    // Out for longer than a period of the device watch, which closes the ports meanwhile.
    sequencerstandin::unplug();
    waitNudging (screen, [] { return false; }, deviceWatchPeriodMs + 1000);

    const auto marks = savedMarks();
    int missing = 0;

    for (int slot = 0; slot < BankDump::numSlots; ++slot)
    {
        if (! arrived (slot))
        {
            ++missing;
            EXPECT_TRUE (marks[(size_t) slot]) << "slot " << slot << " never arrived, and its mark was cleared";
        }
    }

    ASSERT_GT (missing, 0) << "every slot had arrived before the cable went";

    // Plugged in again, the device watch opens the ports and the librarian asks for the settings:
    // SEND now delivers every slot and clears every mark.
    const auto requestsBefore = settingsRequests();
    sequencerstandin::plugInAgain();
    ASSERT_TRUE (waitNudging (screen, [&] { return settingsRequests() > requestsBefore; }, deviceWatchPeriodMs * 3));
    click (screen, sendButton);
    EXPECT_TRUE (waitNudging (screen, [] { return savedMarks().none(); })) << "marks left: " << savedMarks().to_string();

    for (int slot = 0; slot < BankDump::numSlots; ++slot)
        EXPECT_TRUE (arrived (slot)) << "slot " << slot;
}

INSTANTIATE_TEST_SUITE_P (Cables, StandaloneUnplugged, ::testing::Values (
    Unplugging { "UnpluggedDuringSend", false },
    Unplugging { "PluggedInAgainAtOnceAndSentAgain", true }),
    [] (const auto& info) { return std::string (info.param.name); });
