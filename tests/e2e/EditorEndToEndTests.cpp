/*
 * Runs the real editor and processor against a simulated instrument in its own process, and judges
 * the outcome from two sides: what the components show and what the instrument's log says it
 * received. User actions are made by calling button, combo box and timer handlers directly, so
 * their immediate effects can be checked on the next line. Whatever depends on an answer from the
 * instrument needs the message loop to run, hence the waits with timeouts.
 */
#include <gtest/gtest.h>

#include "BankDump.h"
#include "EditorCommands.h"
#include "EndToEndSupport.h"
#include "FakeDialogs.h"
#include "FakeHostInfo.h"
#include "HardwareBank.h"
#include "PanelLibrarian.h"
#include "PluginAudioProcessorEditor.h"
#include "PluginProcessor.h"
#include "PreferencesWindow.h"

namespace
{
    using Box = PreferencesWindow::FixedBox;

    /** The whole editor, with its Setup page and librarian, on a processor that found the
        simulated instrument on the virtual ports. */
    struct EditorEndToEnd : testing::Test
    {
        // Declared first and so destroyed last, after the processor and editor that talk to it.
        endtoend::Instrument instrument;
        std::shared_ptr<FakeDialogs> dialogs = std::make_shared<FakeDialogs>();
        std::unique_ptr<PluginAudioProcessor> processor;
        std::unique_ptr<PluginAudioProcessorEditor> editor;

        static inline const juce::String globalRequest = "F0 04 06 06 04";

        void SetUp() override
        {
            // start() waits for the device to appear, so the processor built below can find its
            // ports at once.
            instrument.start();

            QuorProcessorSetup setup;
            setup.host = std::make_shared<FakeHostInfo>();
            setup.dialogs = dialogs;
            processor = std::make_unique<PluginAudioProcessor> (setup);
            processor->chooseActiveInstance();
            editor = std::make_unique<PluginAudioProcessorEditor> (processor.get());
            librarian().setWritesBankBehindProgressWindow (false);
        }

        void TearDown() override
        {
            // The editor was given a plain pointer to the processor, so it has to go first.
            editor.reset();
            processor.reset();

            // A test that fails between stop() and start() leaves no process, and stop() would
            // then dereference null.
            if (instrument.process != nullptr)
                instrument.stop();
        }

        PanelLibrarian& librarian() const      { return editor->getLibrarianPanel(); }
        EditorCommands& commands() const       { return editor->getCommands(); }
        const juce::Label& bankStatus() const  { return librarian().getHardwareBank().getStatusLabel(); }

        // The reference lasts only as long as the page: choosing a port replaces the page with a
        // new one, so fetch it again after that.
        PreferencesWindow& openSetup()
        {
            editor->buttonClicked (dynamic_cast<juce::Button*> (editor->getControl ("preferencesButton")));
            return *commands().getSetupPage();
        }

        /** The page shows the firmware version the instrument reported. */
        static bool showsFirmware (const PreferencesWindow& page)
        {
            // The prefix alone is not enough, because "Firmware : Hardware Disconnected" has it
            // too. A plain "Disconnected" already fails on the prefix.
            const auto text = page.getFirmwareText();
            return text.startsWith ("Firmware : ") && text != "Firmware : Hardware Disconnected";
        }

        static bool isRed (const juce::ComboBox& box)    { return box.findColour (juce::ComboBox::textColourId) == juce::Colours::red; }

        // Reads the whole log again on each call, so a test that wants only new messages takes a
        // count beforehand and subtracts it.
        int countReceived (const juce::String& hexStart) const
        {
            int count = 0;
            for (const auto& m : instrument.received())
                if (m.startsWith (hexStart))
                    ++count;
            return count;
        }

        bool retrieve()
        {
            // The flag may still be set from an earlier transfer; left set, it would end the wait
            // before the new bank arrived.
            librarian().getState().setBankSyncedOnce (false);
            librarian().buttonClicked (&librarian().getButton (PanelLibrarian::PanelButton::retrieve));
            return testsupport::runMessageLoopUntil ([&] { return librarian().getState().isBankSyncedOnce(); }, 30000);
        }
    };
}

TEST_F (EditorEndToEnd, TheSetupPageAndTheBankTableFollowTheInstrumentAwayAndBack)
{
    auto& page = openSetup();
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return librarian().getBankTransfer().isHardwareConnected() && showsFirmware (page); }, 10000));
    EXPECT_FALSE (isRed (page.getFixedBox (Box::midiInput)) || isRed (page.getFixedBox (Box::midiOutput)));

    // Unplugged: the watch finds both ports gone.
    instrument.stop();
    // Calls the watch by hand instead of waiting for its timer. The checks below run without the
    // message loop, so the callback itself has to update both boxes, the firmware text and the
    // bank status.
    processor->timerCallback (PluginAudioProcessor::deviceWatchTimer);

    EXPECT_EQ (page.getFixedBox (Box::midiInput).getText(), "Quor Tembrel") << "the port that went stays shown";
    EXPECT_TRUE (isRed (page.getFixedBox (Box::midiInput)) && isRed (page.getFixedBox (Box::midiOutput)));
    EXPECT_EQ (page.getFirmwareText(), "Disconnected");
    EXPECT_FALSE (librarian().getBankTransfer().isHardwareConnected());
    EXPECT_TRUE (bankStatus().isVisible());
    EXPECT_EQ (bankStatus().getText(), "HARDWARE DISCONNECTED");

    // Plugged in again: the ports reopen and the page asks for the settings itself.
    instrument.start();
    processor->timerCallback (PluginAudioProcessor::deviceWatchTimer);

    EXPECT_FALSE (isRed (page.getFixedBox (Box::midiInput)) || isRed (page.getFixedBox (Box::midiOutput)));
    // The page asks for the settings from a timer, so right after the reopening only the running
    // timer can be checked; the firmware text follows once the loop has run.
    EXPECT_TRUE (page.isTimerRunning (PreferencesWindow::requestGlobalTimer));
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&]
    {
        return librarian().getBankTransfer().isHardwareConnected() && ! bankStatus().isVisible() && showsFirmware (page);
    }, 10000)) << page.getFirmwareText();
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return countReceived (globalRequest) >= 2; }))
        << "the librarian's connection check and the page's own request";
}

TEST_F (EditorEndToEnd, APortChosenOnTheSetupPageOpensANewPageThatShowsTheInstrumentsSettings)
{
    auto& first = openSetup();
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return showsFirmware (first); }, 10000));
    // Every answer to the requests so far has arrived, so none fills the next page by chance.
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return countReceived (globalRequest) >= 3; }));
    testsupport::runMessageLoopFor (500);
    // The baseline is taken after the quiet half second. The new page is then judged only by
    // requests made after the port was chosen.
    const auto requestsBefore = countReceived (globalRequest);

    // The user picks the instrument's output in the box (the one port listed, so shown already).
    first.getFixedBox (Box::midiOutput).setSelectedId (0, juce::dontSendNotification);
    // JUCE reports a selection only when it changes, so the box was first cleared without notice;
    // choosing id 1 while it was selected would do nothing. The synchronous notification runs the
    // handler before returning, so the page fetched next is already the new one.
    first.getFixedBox (Box::midiOutput).setSelectedId (1, juce::sendNotificationSync);

    auto* second = commands().getSetupPage();
    ASSERT_NE (second, &first);
    EXPECT_EQ (processor->getSettings().getValue ("DefaultMidiOutput"), "Quor Tembrel");
    EXPECT_TRUE (second->isVisible());
    // The default passed is false, so this holds only if the setting was really written back as
    // true.
    EXPECT_TRUE (processor->getSettings().getBoolValue ("PreferencesShouldFade", false)) << "the fade is back on for later pages";
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return showsFirmware (*second); }, 10000))
        << "the new page asked for the settings: " << second->getFirmwareText();
    EXPECT_GE (countReceived (globalRequest) - requestsBefore, 2);

    // The row's box is found by its component name. It stays null if no child has that name or if
    // the child is no combo box, which the assertion below catches.
    juce::ComboBox* channel = nullptr;
    for (auto* child : second->getChildren())
        if (child->getName() == "MIDI_CH_IN")
            channel = dynamic_cast<juce::ComboBox*> (child);
    ASSERT_NE (channel, nullptr);
    // A combo box with nothing selected returns 0, so an id of 1 or more means that a value was
    // filled in.
    EXPECT_GE (channel->getSelectedId(), 1) << "the rows show the instrument's values";
}

TEST_F (EditorEndToEnd, BankSlotsPickedAndSavedInTheEditorReachTheInstrument)
{
    ASSERT_TRUE (retrieve());
    // The global settings asked for after the bank report the instrument's slot; let them arrive first.
    testsupport::runMessageLoopFor (1500);
    auto& autoSend = librarian().getButton (PanelLibrarian::PanelButton::autoSend);
    // Switched off without notice, so that the sends checked below can only come from the save.
    // The last line checks that saving did not switch it back on.
    autoSend.setToggleState (false, juce::dontSendNotification);

    // The preset selector shows the bank.
    dialogs->menuChoices = { 1 };
    editor->buttonClicked (dynamic_cast<juce::Button*> (editor->getControl ("presetSourceButton")));
    editor->updateCategoryAndPresetSelectors();
    auto& selector = *dynamic_cast<juce::ComboBox*> (editor->getControl ("presetSelector"));
    ASSERT_EQ (selector.getNumItems(), BankDump::numSlots);

    // Picking slot 4 switches the instrument to it and reads the slot back.
    selector.setSelectedId (4, juce::sendNotificationSync);
    EXPECT_TRUE (instrument.waitToReceive ("C0 03"));
    EXPECT_TRUE (instrument.waitToReceive ("F0 04 06 06 01 03")) << "the slot is asked for";
    EXPECT_EQ (librarian().getState().getActiveBankRow(), 3);
    EXPECT_EQ (librarian().getState().getLoadedPresetFile(), librarian().getBankFolder().getChildFile (BankDump::slotFileName (3)));

    // A plain save sends the slot and every other changed slot, though auto-send is off.
    librarian().getState().setSlotModified (9, true);
    commands().save (false);
    // The fourth byte tells the two directions apart: 06 asked for the slot above, 05 sends it
    // here.
    EXPECT_TRUE (instrument.waitToReceive ("F0 04 06 05 01 03"));
    EXPECT_TRUE (instrument.waitToReceive ("F0 04 06 05 01 09"));
    // The flags are read only after the last slot has gone out.
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return ! librarian().isSendingSlots(); }));
    EXPECT_FALSE (librarian().getState().isSlotModified (3) || librarian().getState().isSlotModified (9));
    EXPECT_FALSE (autoSend.getToggleState());
}
