/*
 * Runs the Setup page, a real processor and a simulated instrument together over virtual MIDI
 * ports. A change in a page control goes through the page's handler to the sender and out as MIDI;
 * the instrument's dump comes back into the processor's settings, and the page is then refreshed
 * from those settings. The tests therefore make a change, pump the message loop until the stored
 * settings hold the answer, and only then look at the controls. What the instrument is told to
 * answer has to be set before the change that triggers its dump.
 */
#include <gtest/gtest.h>

#include "EndToEndSupport.h"
#include "FakeDialogs.h"
#include "FakeHostInfo.h"
#include "GlobalSettingSender.h"
#include "PluginProcessor.h"
#include "PreferencesWindow.h"

namespace
{
    /** The Setup page of a processor on the virtual ports, talking to the simulated instrument. */
    struct SetupWithInstrument : testing::Test
    {
        endtoend::Instrument instrument;
        std::unique_ptr<PluginAudioProcessor> processor;
        std::unique_ptr<GlobalSettingSender> sender;
        std::unique_ptr<PreferencesWindow> page;

        SetupWithInstrument()
        {
            // The instrument has to be up before the processor is built: the first test expects
            // the output port to be open as soon as the fixture exists.
            instrument.start();

            QuorProcessorSetup setup;
            setup.host = std::make_shared<FakeHostInfo>();
            setup.dialogs = std::make_shared<FakeDialogs>();
            processor = std::make_unique<PluginAudioProcessor> (setup);   // this machine's (virtual) ports
            sender = std::make_unique<GlobalSettingSender> (*processor);

            page = std::make_unique<PreferencesWindow> (processor.get());
            // Stands in for the editor's wiring, so that a row name and value from the page reach
            // the sender directly.
            page->setGlobalSettingHandler ([this] (const juce::String& row, int value) { sender->send (row, value); });
        }

        ~SetupWithInstrument() override
        {
            // The page goes first because it holds a raw pointer to the processor and its handler
            // calls the sender. The instrument stops last, when no processor is left to talk to
            // it.
            page.reset();
            processor.reset();
            instrument.stop();
        }

        // Looks only at the page's direct children and takes the first with that name. A missing
        // name throws, and so does a control of another type, through the reference cast, so a
        // test never goes on with a null control.
        template <typename Control>
        Control& control (const juce::String& name)
        {
            for (auto* child : page->getChildren())
                if (child->getName() == name)
                    return dynamic_cast<Control&> (*child);
            throw std::runtime_error ("no control " + name.toStdString());
        }

        /** Waits for the setting that the instrument's dump brings and for the firmware words that
            follow the first settings in it, then refreshes the page as the editor's timer does. */
        bool showAnswer (const juce::String& key, const juce::String& value)
        {
            auto& settings = processor->getSettings();
            auto arrived = testsupport::runMessageLoopUntil ([&]
            {
                return settings.getValue (key) == value && settings.getBoolValue ("HardwareIsConnected", false);
            }, 10000);
            // Refreshes the page even after a timeout; the caller learns of the timeout from the
            // returned flag.
            page->recallSettingsFromPrefs();
            return arrived;
        }

        // Works on a copy of the log and drops its first `count` entries, so a test notes the size
        // before acting and sees just what its own action caused.
        juce::StringArray receivedSince (int count) const
        {
            auto all = instrument.received();
            all.removeRange (0, count);
            return all;
        }
    };

    const juce::String globalRequest = "F0 04 06 06 04 00 00 00 00 00 00 00 00 00 00 00 F7";
}

TEST_F (SetupWithInstrument, AChangeSendsTheSingleSettingThenTheRequestAndThePageShowsTheAnswer)
{
    ASSERT_EQ (processor->getMidiPorts().getOpenName (QuorMidiConnection::Direction::output), "Quor Tembrel");
    auto before = instrument.received().size();

    // Item ids start at 1 and stored values at 0, so id 2 is stored as "1" and shown as "DIN
    // Only". The synchronous notification runs the handler before this call returns.
    control<juce::ComboBox> ("MidiPathIn").setSelectedId (2, juce::sendNotificationSync);

    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return receivedSince (before).size() >= 2; }, 10000));
    // Comparing the joined log checks order and count at once: a swapped, repeated or extra
    // message changes the text.
    EXPECT_EQ (receivedSince (before).joinIntoString ("|"), "F0 04 06 23 10 00 01 00 F7|" + globalRequest);

    ASSERT_TRUE (showAnswer ("MidiPathIn", "1"));
    EXPECT_EQ (control<juce::ComboBox> ("MidiPathIn").getText(), "DIN Only");
    EXPECT_EQ (control<juce::ComboBox> ("keyboard_priority").getText(), "Last Note") << "the instrument's other settings come along";
    EXPECT_EQ (page->getFirmwareText(), "Firmware : 1.0.0");
    EXPECT_TRUE (processor->getSettings().getBoolValue ("HardwareIsConnected", false));
}

TEST_F (SetupWithInstrument, BothSizesOfTheGlobalDumpShow)
{
    // Both replies are set before the control changes, because the change is what makes the
    // instrument send its dump.
    instrument.tell ("globals 522");
    instrument.tell ("firmware 1.2.7");
    control<juce::ComboBox> ("knob_mode").setSelectedId (3, juce::sendNotificationSync);

    ASSERT_TRUE (showAnswer ("knob_mode", "2"));
    EXPECT_EQ (control<juce::ComboBox> ("knob_mode").getText(), "Relative");
    EXPECT_EQ (page->getFirmwareText(), "Firmware : 1.2.7");
    EXPECT_FALSE (processor->getSettings().containsKey ("LocalControl")) << "the short dump stops before the local-control word";

    // The longer dump now brings the missing word, while the knob mode from the first round has to
    // survive the second refresh.
    instrument.tell ("globals 525");
    control<juce::Button> ("LocalControl").setToggleState (true, juce::sendNotificationSync);

    ASSERT_TRUE (showAnswer ("LocalControl", "1"));
    EXPECT_TRUE (control<juce::Button> ("LocalControl").getToggleState());
    EXPECT_EQ (control<juce::ComboBox> ("knob_mode").getText(), "Relative");
    EXPECT_EQ (page->getFirmwareText(), "Firmware : 1.2.7");
}

TEST_F (SetupWithInstrument, ThePressureScaleTakesAFullMidiValue)
{
    auto& pressure = control<NumSlider> ("PressureScale");
    pressure.setValue (127.0f);
    pressure.sendSynchronousChangeMessage();

    ASSERT_TRUE (showAnswer ("PressureScale", "127")) << "the instrument took it, beyond the row's Max of 100";
    // The refresh in showAnswer has written the stored value back to the slider, so this also
    // shows that it was not cut to 100 on the way.
    EXPECT_EQ (pressure.getValue(), 127.0f);
}
