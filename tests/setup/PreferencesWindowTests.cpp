/*
 * Tests the preferences page as a user meets it: where its controls stand, what they show from
 * stored settings, and what happens when they change. The instrument's rows are built from a
 * settings table and report changes through a handler, which one test connects to a
 * GlobalSettingSender to follow a click down to the SysEx bytes. The editor's own switches and
 * boxes write to the processor's settings instead. Later tests cover closing, MIDI ports that
 * vanish, the delayed request for globals, and a PreferencesPageHolder that replaces a page while
 * one of that page's callbacks is still running.
 */
#include <gtest/gtest.h>

#include "GlobalSettingSender.h"
#include "PreferencesPageHolder.h"
#include "QuorFileWriter.h"
#include "SetupTestSupport.h"

namespace
{
    using Fixed = PreferencesWindow::FixedLabel;
    using Box = PreferencesWindow::FixedBox;
    using Switch = PreferencesWindow::FixedSwitch;

    struct PreferencesWindowTest : SetupFixture
    {
        // The page gets a raw processor pointer, so it must be gone before the processor is. Tests
        // therefore hold it in a local variable or an inner scope. Sizing it here lets the layout
        // checks start from known bounds.
        std::unique_ptr<PreferencesWindow> makePage()
        {
            auto page = std::make_unique<PreferencesWindow> (processor.get());
            page->setBounds (0, 0, 1024, 674);   // the editor's bounds
            return page;
        }

        // Looks through direct children only and stops at the first matching name. A null result
        // means either that no child has the name or that the child is of another type; asking for
        // juce::Component tests for the name alone.
        template <typename Control>
        static Control* find (PreferencesWindow& page, const juce::String& name)
        {
            for (auto* child : page.getChildren())
                if (child->getName() == name)
                    return dynamic_cast<Control*> (child);
            return nullptr;
        }

        // Row labels are identified by their exact top-left corner, so a label that is off by one
        // pixel counts as absent.
        static const juce::Label* labelAt (PreferencesWindow& page, juce::Point<int> topLeft)
        {
            for (auto* label : page.getRowLabels())
                if (label->getPosition() == topLeft)
                    return label;
            return nullptr;
        }

        // Folds ids, texts and order into one string such as "1=Rotary 2=Vertical", so a single
        // comparison covers all three.
        static juce::String itemsOf (juce::ComboBox& box)
        {
            juce::StringArray items;
            for (int i = 0; i < box.getNumItems(); ++i)
                items.add (juce::String (box.getItemId (i)) + "=" + box.getItemText (i));
            return items.joinIntoString (" ");
        }

        // With a synchronous notification the listeners have run by the time this returns, so
        // callers can check the effects on the next line.
        static void setToggle (juce::Button& button, bool on)    { button.setToggleState (on, juce::sendNotificationSync); }
    };

    // Builds the text itemsOf gives for a plain numbered box: a count of 3 yields "1=1 2=2 3=3".
    juce::String numberedItems (int count)
    {
        juce::StringArray items;
        for (int i = 1; i <= count; ++i)
            items.add (juce::String (i) + "=" + juce::String (i));
        return items.joinIntoString (" ");
    }
}

TEST_F (PreferencesWindowTest, FixedComponentsCarryTheirTextsAndStandWhereTheLayoutPutsThem)
{
    auto page = makePage();

    EXPECT_EQ (page->getDoneButton().getName(), "exit");
    EXPECT_EQ (page->getDoneButton().getButtonText(), "Done");
    EXPECT_EQ (page->getFixedLabel (Fixed::title).getText(), "PREFERENCES");
    EXPECT_EQ (page->getFixedLabel (Fixed::version).getText(), "Version : 2.0.0");
    EXPECT_EQ (page->getFirmwareText(), "Firmware : Hardware Disconnected");
    EXPECT_EQ (page->getFixedBox (Box::midiOutput).getName(), "MidiOutputs");
    EXPECT_EQ (page->getFixedBox (Box::midiInput).getName(), "Midiinputs");
    EXPECT_EQ (page->getFixedBox (Box::midiInput).getTextWhenNothingSelected(), "Please choose...");
    EXPECT_EQ (page->getFixedBox (Box::midiOutput).getTextWhenNoChoicesAvailable(), "(no choices)");
    EXPECT_EQ (itemsOf (page->getFixedBox (Box::knobBehavior)), "1=Rotary 2=Vertical");
    EXPECT_EQ (page->getFixedSwitch (Switch::portWarning).getTooltip(), "Activate a warning message when the midi port is unreachable");
    EXPECT_EQ (page->getFixedSwitch (Switch::echo).getTooltip(), "Echo MIDI received from DAW to MIDI output");
    EXPECT_TRUE (page->getFixedSwitch (Switch::echo).getClickingTogglesState() && page->getFixedSwitch (Switch::portWarning).getClickingTogglesState());
    EXPECT_EQ (page->getFixedSwitch (Switch::portWarning).getNormalImage().getBounds(), juce::Rectangle<int> (0, 0, 37, 20));
    EXPECT_EQ (page->getFixedSwitch (Switch::portWarning).getDownImage().getBounds(), juce::Rectangle<int> (0, 0, 37, 20));
    EXPECT_EQ (page->getFixedLabel (Fixed::globalSettings).getText(), "Tembrel Global Settings");
    // The fallback is true, so this passes only if false was really stored; a missing entry would
    // fail.
    EXPECT_FALSE (processor->getSettings().getBoolValue ("HardwareIsConnected", true)) << "opening a page marks the instrument unseen";

    for (auto* t : page->getTemplates())
        EXPECT_FALSE (t->isVisible());

    // An empty text means that only the bounds are compared here. Several of those components have
    // their texts checked above.
    const std::tuple<juce::Component*, juce::String, juce::Rectangle<int>> layout[] = {
        { &page->getFixedLabel (Fixed::panelBackground), "", { 100, 100, 824, 474 } },
        { &page->getDoneButton(), "", { 817, 526, 71, 24 } },
        { &page->getFixedLabel (Fixed::title), "", { 464, 28, 96, 24 } },
        { &page->getFixedLabel (Fixed::version), "", { 130, 531, 128, 14 } },
        { &page->getFixedLabel (Fixed::firmware), "", { 130, 517, 180, 14 } },
        { &page->getFixedLabel (Fixed::midiInput), "MIDI Input :", { 130, 150, 150, 13 } },
        { &page->getFixedBox (Box::midiInput), "", { 280, 150, 115, 15 } },
        { &page->getFixedLabel (Fixed::midiOutput), "MIDI Output :", { 130, 175, 150, 13 } },
        { &page->getFixedBox (Box::midiOutput), "", { 280, 175, 115, 15 } },
        { &page->getFixedLabel (Fixed::knobBehavior), "Knob Behavior :", { 130, 200, 94, 13 } },
        { &page->getFixedBox (Box::knobBehavior), "", { 280, 200, 115, 15 } },
        { &page->getFixedLabel (Fixed::echo), "Echo MIDI from Host :", { 130, 225, 110, 13 } },
        { &page->getFixedSwitch (Switch::echo), "", { 280, 221, 37, 20 } },
        { &page->getFixedLabel (Fixed::portWarning), "MIDI Port Warning :", { 130, 249, 110, 13 } },
        { &page->getFixedSwitch (Switch::portWarning), "", { 280, 247, 37, 20 } },
        { &page->getFixedLabel (Fixed::editorSettings), "Editor Settings", { 200, 103, 128, 24 } },
        { &page->getFixedLabel (Fixed::globalSettings), "", { 624, 103, 216, 32 } },
    };

    for (const auto& [component, text, bounds] : layout)
    {
        EXPECT_EQ (component->getBounds(), bounds) << text;

        if (auto* label = dynamic_cast<juce::Label*> (component); label != nullptr && text.isNotEmpty())
        {
            EXPECT_EQ (label->getText(), text);
        }
    }
}

TEST_F (PreferencesWindowTest, EachRowControlMatchesItsRow)
{
    auto page = makePage();
    // The four MIDI path rows share one item list. Switch rows have no items, so their empty
    // string is never compared.
    const juce::String paths = "1=Off 2=DIN Only 3=USB Only 4=DIN & USB", onOff = "";

    // name, kind, items or range, SysEx id, structure index, label text
    const std::tuple<const char*, const char*, juce::String, int, int, juce::String> rows[] = {
        { "MIDI_CH_IN", "ComboBox", numberedItems (16), 3, 5, "MIDI IN Channel :" },
        { "midi_channel_out", "ComboBox", numberedItems (16), 4, 6, "MIDI OUT Channel :" },
        { "MidiPathIn", "ComboBox", paths, 16, 19, "Midi Input :" },
        { "MidiPathOut", "ComboBox", paths, 17, 20, "Midi Output :" },
        { "MidiPathDINMerge", "ComboBox", paths, 19, 22, "Merge DIN Input :" },
        { "MidiPathUSBMerge", "ComboBox", paths, 18, 21, "Merge USB Input: :" },
        { "midi_out_filt", "ComboBox", "1=Off 2=CC7 / Vol 3=Panel Knobs 4=Keys Only", 0, 1, "MIDI Output Filter :" },
        { "knob_mode", "ComboBox", "1=Snap 2=Pass-Through 3=Relative", 2, 3, "Knob Mode :" },
        { "keyboard_priority", "ComboBox", "1=Low Note 2=High Note 3=Last Note", 5, 7, "Keyboard Priority :" },
        { "LocalControl", "ImageButton", onOff, 26, 166, "Local Control :" },
        { "load_preset_volume", "ImageButton", onOff, 6, 9, "Load Preset Volume :" },
        { "load_preset_kb_octave", "ImageButton", onOff, 12, 15, juce::String::fromUTF8 ("Load Preset KB Octave\xc2\xa0 :") },
        { "flagLoadPresetModWheel", "ImageButton", onOff, 20, 26, "Load Preset Mod Wheel  :" },
        { "Midi14bitMode", "ImageButton", onOff, 15, 18, "14 Bit CC Output :" },
        { "boot_panel_active", "ImageButton", onOff, 13, 16, "Start with Active Panel :" },
        { "PressureScale", "NumSlider", "0..127", 24, 163, "Pressure Scale :" },   // whatever its Max says
    };

    // The expected positions follow from the order of the rows, so a row added to or removed from
    // the table must stop the test here, before the loop compares shifted positions.
    ASSERT_EQ (page->getSettingsTable().getNumChildren(), (int) std::size (rows));
    // Rows are 25 px apart, starting at 150: the sixteenth, PressureScale, stands at 150 + 15 * 25
    // = 525.
    int y = 150;

    for (const auto& [name, kind, items, sysexId, structureId, labelText] : rows)
    {
        SCOPED_TRACE (name);
        // Looking the control up as a plain Component separates a missing control from one of the
        // wrong kind, which the casts further down report.
        auto* control = find<juce::Component> (*page, name);
        ASSERT_NE (control, nullptr);

        // A control carries the type name of its row's tree node, and that name is the link
        // between the two.
        auto row = page->getSettingsTable().getChildWithName (control->getName());
        // Going through a string reads the id correctly whether the table stores it as text or as
        // a number.
        EXPECT_EQ (row["SysexID"].toString().getIntValue(), sysexId);
        EXPECT_EQ (row["StructureID"].toString().getIntValue(), structureId);
        EXPECT_EQ (dynamic_cast<juce::SettableTooltipClient*> (control)->getTooltip(), row["Tooltip"].toString());

        // Labels stand at x 580 and are 150 wide, so the controls begin right after them at 730.
        auto* label = labelAt (*page, { 580, y });
        ASSERT_NE (label, nullptr);
        EXPECT_EQ (label->getText(), labelText);
        EXPECT_EQ (label->getBounds().getWidth(), 150);

        if (juce::String (kind) == "ComboBox")
        {
            auto* box = dynamic_cast<juce::ComboBox*> (control);
            ASSERT_NE (box, nullptr);
            // Combo boxes sit 2 px lower than their label, while switches and number fields share
            // its top edge.
            EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (730, y + 2, 115, 15));
            EXPECT_EQ (itemsOf (*box), items);
            EXPECT_FALSE (box->isTextEditable());
        }
        else if (juce::String (kind) == "ImageButton")
        {
            auto* button = dynamic_cast<juce::ImageButton*> (control);
            ASSERT_NE (button, nullptr);
            EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (730, y, 37, 20));
            EXPECT_TRUE (button->getClickingTogglesState());
        }
        else
        {
            auto* field = dynamic_cast<NumSlider*> (control);
            ASSERT_NE (field, nullptr);
            EXPECT_EQ (field->getBounds(), juce::Rectangle<int> (730, y, 37, 17));
            EXPECT_EQ (juce::String ((int) field->getMinimum()) + ".." + juce::String ((int) field->getMaximum()), items)
                << "a full MIDI value, so no value beyond it can be chosen";
        }

        y += 25;
    }
}

TEST_F (PreferencesWindowTest, RowsOfTheOtherKindsAreBuiltAndAnUnknownKindGetsOnlyItsLabel)
{
    auto page = makePage();
    // This handle shares its data with the page's table, so the edits below are what
    // addPreferencesFromTree then reads. The rows are changed by index: 0 is MIDI_CH_IN, 1
    // midi_channel_out, 2 MidiPathIn and 3 MidiPathOut.
    auto tree = page->getSettingsTable();
    tree.getChild (0).setProperty ("JuceControl", "TextButton", nullptr);
    tree.getChild (1).setProperty ("JuceControl", "Slider", nullptr);
    tree.getChild (2).setProperty ("JuceControl", "Knob", nullptr);
    tree.getChild (3).setProperty ("Field", "Software", nullptr);
    page->addPreferencesFromTree();

    // A rebuild replaces the earlier rows: there are 16 labels, not 32, and the unknown kind still
    // has its label.
    EXPECT_EQ (page->getRowLabels().size(), 16);
    // This also shows that the combo box made for this row when the page was created has been
    // removed.
    EXPECT_EQ (find<juce::Component> (*page, "MidiPathIn"), nullptr);
    ASSERT_NE (labelAt (*page, { 130, 200 }), nullptr) << "the software column starts under the port boxes";
    // The software column repeats the geometry of the other one: the control begins 150 px right
    // of its label, 130 + 150 = 280, and a combo box sits 2 px lower, 200 + 2 = 202.
    EXPECT_EQ (find<juce::ComboBox> (*page, "MidiPathOut")->getPosition(), juce::Point<int> (280, 202));

    auto* slider = find<juce::Slider> (*page, "midi_channel_out");
    ASSERT_NE (slider, nullptr);
    // A row of kind Slider gets its own size and a maximum of 100, whatever number of items the
    // same row offered as a combo box.
    EXPECT_EQ (slider->getBounds(), juce::Rectangle<int> (730, 175, 100, 24));
    EXPECT_EQ (slider->getMaximum(), 100.0);

    auto* button = find<juce::TextButton> (*page, "MIDI_CH_IN");
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (730, 150, 37, 20));
    // The text is right before any click, so it is set while building and not only when the state
    // changes.
    EXPECT_EQ (button->getButtonText(), "OFF");
    setToggle (*button, true);
    EXPECT_EQ (button->getButtonText(), "ON");
    setToggle (*button, false);
    EXPECT_EQ (button->getButtonText(), "OFF");
}

TEST_F (PreferencesWindowTest, RecallShowsTheStoredSettingsUnlessTheLastDumpWasInvalid)
{
    auto& settings = processor->getSettings();
    // Settings hold values counted from 0 while item ids start at 1, so a stored 9 selects id 10,
    // which reads "10".
    settings.setValue ("MIDI_CH_IN", 9);
    settings.setValue ("LocalControl", 1);
    settings.setValue ("PressureScale", 64);
    settings.setValue ("knob_mode", "");
    settings.setValue ("FirmwareVersion", "1.2.7");

    // Creating the page does not replace the stored firmware version, which is why recalling it
    // afterwards can show 1.2.7.
    auto page = makePage();
    page->recallSettingsFromPrefs();

    EXPECT_EQ (page->getFirmwareText(), "Firmware : 1.2.7");
    EXPECT_EQ (find<juce::ComboBox> (*page, "MIDI_CH_IN")->getText(), "10");
    EXPECT_EQ (find<juce::ComboBox> (*page, "knob_mode")->getSelectedId(), 1) << "an empty setting selects the first item";
    EXPECT_TRUE (find<juce::Button> (*page, "LocalControl")->getToggleState());
    EXPECT_FALSE (find<juce::Button> (*page, "Midi14bitMode")->getToggleState()) << "a missing setting leaves a switch alone";
    EXPECT_EQ (find<NumSlider> (*page, "PressureScale")->getValue(), 64.0f);

    // A stored 3 would show as "4". The box must stay at "10", because an invalid dump blocks the
    // recall of the rows while its message still reaches the firmware label.
    settings.setValue ("MIDI_CH_IN", 3);
    settings.setValue ("FirmwareVersion", "Invalid sysex: 17");
    page->recallSettingsFromPrefs();
    EXPECT_EQ (page->getFirmwareText(), "Firmware : Invalid sysex: 17");
    EXPECT_EQ (find<juce::ComboBox> (*page, "MIDI_CH_IN")->getText(), "10");
}

TEST_F (PreferencesWindowTest, AChangedRowReachesItsOwnerOnlyWithAValueInItsRange)
{
    auto page = makePage();
    GlobalSettingSender sender (*processor);
    juce::StringArray heard;
    // The page knows nothing of SysEx: it hands over a row name and a value, and the handler
    // decides what to do with them. Recording each call before sending lets the test compare both
    // ends.
    page->setGlobalSettingHandler ([&] (const juce::String& row, int value)
    {
        heard.add (row + "=" + juce::String (value));
        sender.send (row, value);
    });

    auto* paths = find<juce::ComboBox> (*page, "MidiPathIn");
    // The value passed on is the item id minus one, so id 3 arrives as 2. Id 0 would give -1,
    // which lies outside the row's range and is held back.
    paths->setSelectedId (3, juce::sendNotificationSync);
    paths->setSelectedId (0, juce::sendNotificationSync);   // nothing selected: nothing to send
    setToggle (*find<juce::Button> (*page, "LocalControl"), true);

    auto* pressure = find<NumSlider> (*page, "PressureScale");
    pressure->setValue (200.0f);
    // setValue limits 200 to 127 but does not broadcast, so the change has to be announced by hand
    // before the page hears of it.
    pressure->sendSynchronousChangeMessage();

    // The page's own boxes are no instrument settings.
    page->getFixedBox (Box::knobBehavior).setSelectedId (1, juce::sendNotificationSync);
    page->getFixedBox (Box::midiInput).setSelectedId (1, juce::sendNotificationSync);

    EXPECT_EQ (heard.joinIntoString (" "), "MidiPathIn=2 LocalControl=1 PressureScale=127");
    // Three accepted changes leave six messages, since each setting is followed by its own
    // request. The refused selection and the page's own boxes add none.
    EXPECT_EQ (sent(), (std::vector<juce::String> { "F0 04 06 23 10 00 02 00 F7", globalRequest,
                                                    "F0 04 06 23 1A 00 01 00 F7", globalRequest,
                                                    "F0 04 06 23 18 00 7F 00 F7", globalRequest }));
}

TEST_F (PreferencesWindowTest, TheEditorsOwnSettingsOutliveThePageAndTheProcessor)
{
    // The entry is removed so that the first page has to cope with a setting that does not exist.
    processor->getSettings().removeValue ("MidiPortWarnings");
    {
        // The inner scope destroys this page before the stored values are read, so the pages
        // opened later cannot get them from its controls.
        auto page = makePage();
        EXPECT_FALSE (page->getFixedSwitch (Switch::portWarning).getToggleState()) << "a missing warning setting shows the switch off";
        EXPECT_FALSE (page->getFixedSwitch (Switch::echo).getToggleState());
        EXPECT_EQ (page->getFixedBox (Box::knobBehavior).getText(), "Vertical");

        setToggle (page->getFixedSwitch (Switch::portWarning), true);
        setToggle (page->getFixedSwitch (Switch::echo), true);
        page->getFixedBox (Box::knobBehavior).setSelectedId (1, juce::sendNotificationSync);
    }

    // Each call builds a new page from whatever processor the fixture holds at that moment.
    // Capturing this instead of the processor keeps the lambda valid after the processor is
    // replaced.
    auto expectStored = [this] (const char* when)
    {
        auto page = makePage();
        EXPECT_TRUE (page->getFixedSwitch (Switch::portWarning).getToggleState()) << when;
        EXPECT_TRUE (page->getFixedSwitch (Switch::echo).getToggleState()) << when;
        EXPECT_EQ (page->getFixedBox (Box::knobBehavior).getText(), "Rotary") << when;
    };

    expectStored ("a new page");
    // The old processor is destroyed before make() runs. A plain assignment would build the new
    // one first and have both alive at once, and the test would no longer show that the values
    // survive without a processor.
    processor.reset();
    processor = make();
    expectStored ("a new processor");
}

TEST_F (PreferencesWindowTest, DoneAndAPressOnTheMarginCloseThePage)
{
    processor->getSettings().setValue ("currentPanel", "Setup");
    auto page = makePage();
    page->setVisible (true);
    // Cleared first, so that a set flag below can only come from the Done button.
    processor->getFlags().setParametersChanged (false);

    page->buttonClicked (&page->getDoneButton());
    EXPECT_FALSE (page->isVisible());
    EXPECT_TRUE (processor->getFlags().haveParametersChanged()) << "the editor refreshes its controls";
    EXPECT_EQ (processor->getSettings().getValue ("currentPanel"), "Editor");

    page->setVisible (true);
    // The point (20, 20) lies outside the panel, which starts at (100, 100), so it counts as
    // margin. The test allows the page to close later through the message loop instead of during
    // the call.
    page->mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 20.0f, 20.0f }, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                       page.get(), page.get(), juce::Time(), { 20.0f, 20.0f }, juce::Time(), 1, false));
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return ! page->isVisible(); }));
}

TEST_F (PreferencesWindowTest, PortBoxesListThePortsAndShowAVanishedOneInRed)
{
    auto page = makePage();

    EXPECT_EQ (page->getFixedBox (Box::midiInput).getText(), "Quor Tembrel");
    EXPECT_EQ (itemsOf (page->getFixedBox (Box::midiOutput)), "1=Quor Tembrel");
    EXPECT_EQ (page->getFixedBox (Box::midiInput).findColour (juce::ComboBox::textColourId), juce::Colours::black);

    // The port list changes in two steps: rescanning updates the processor, and the page follows
    // when told to refresh. The command is posted, so the result has to be awaited.
    ports->outputs = { "Other" };
    processor->rescanMidiPorts();
    page->postCommandMessage (PreferencesWindow::refreshPortsCommand);
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return itemsOf (page->getFixedBox (Box::midiOutput)) == "1=Other"; }));
    // The vanished port is no longer among the items, yet its name stays as the box's text, so the
    // user can see which port was chosen.
    EXPECT_EQ (page->getFixedBox (Box::midiOutput).getText(), "Quor Tembrel");
    EXPECT_EQ (page->getFixedBox (Box::midiOutput).findColour (juce::ComboBox::textColourId), juce::Colours::red);
    EXPECT_EQ (page->getFirmwareText(), "Firmware : Hardware Disconnected") << "a missing output says nothing more";

    ports->inputs = {};
    processor->rescanMidiPorts();
    // Called directly, the refresh is finished on return and needs no message loop.
    page->fillMidiPortCombos();
    EXPECT_EQ (page->getFixedBox (Box::midiInput).getText(), "Quor Tembrel");
    EXPECT_EQ (page->getFixedBox (Box::midiInput).findColour (juce::ComboBox::textColourId), juce::Colours::red);
    // Only a missing input changes the firmware text; the missing output above left it as it was.
    EXPECT_EQ (page->getFirmwareText(), "Disconnected");
}

TEST_F (PreferencesWindowTest, TimerTwoAsksForTheGlobalsOnce)
{
    auto page = makePage();
    page->startTimer (PreferencesWindow::requestGlobalTimer, 20);
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return ! sent().empty(); }));
    // Another 100 ms is about five periods of the 20 ms timer. A timer that kept running would
    // have added requests, so a single one shows that it stops after firing.
    testsupport::runMessageLoopFor (100);
    EXPECT_EQ (sent(), std::vector<juce::String> { globalRequest });
}

TEST_F (PreferencesWindowTest, APageRebuiltFromItsOwnPortBoxLivesUntilItsCallbackHasReturned)
{
    juce::Component editor;
    editor.setBounds (0, 0, 1024, 674);

    // Replaces the page from inside a callback of that page's own combo box. Deleting the old page
    // at once would destroy the box while its code is still on the call stack.
    struct Rebuilder final : juce::ComboBox::Listener
    {
        // Set after construction, because the holder's setup function already refers to this
        // listener and neither can be complete before the other.
        PreferencesPageHolder* holder = nullptr;
        void comboBoxChanged (juce::ComboBox*) override    { holder->open (false); }
    } rebuilder;

    // Locals are destroyed in reverse order, so the holder and its pages go before the listener
    // and the editor they refer to.
    PreferencesPageHolder holder (*processor, editor, [&] (PreferencesWindow& page) { page.getFixedBox (Box::midiInput).addListener (&rebuilder); });
    rebuilder.holder = &holder;

    // A SafePointer turns null when its component is deleted, so the test can observe the old
    // page's lifetime without keeping it alive.
    juce::Component::SafePointer<PreferencesWindow> first (&holder.open());
    EXPECT_EQ (first->getBounds(), editor.getLocalBounds());
    EXPECT_EQ (first->getParentComponent(), &editor);

    // The notification is synchronous, so the whole rebuild happens inside this call and the
    // checks below see the state right after the callback returned.
    first->getFixedBox (Box::midiInput).setSelectedId (0, juce::sendNotificationSync);

    auto* second = holder.getPage();
    // At this point the old page is hidden and has no parent, but it still exists; the holder
    // already reports the new one.
    ASSERT_NE (first.getComponent(), nullptr) << "still alive after its own callback";
    EXPECT_NE (second, first.getComponent());
    EXPECT_FALSE (first->isVisible());
    EXPECT_EQ (first->getParentComponent(), nullptr);
    EXPECT_EQ (second->getParentComponent(), &editor);
    EXPECT_EQ (second->getAlpha(), 1.0f) << "a page rebuilt after a port change shows at once";
    // The fallback is false, so true must have been stored. Skipping the fade for this page leaves
    // the setting on for later ones.
    EXPECT_TRUE (processor->getSettings().getBoolValue ("PreferencesShouldFade", false));

    // The deletion waits for the message loop, when the callback has long returned, and must not
    // affect the current page.
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return first.getComponent() == nullptr; }));
    EXPECT_EQ (holder.getPage(), second);
}

TEST_F (PreferencesWindowTest, AScreenshotOfThePageIsWrittenUnderTheBuildFolder)
{
    processor->getSettings().setValue ("FirmwareVersion", "1.2.7");
    processor->getSettings().setValue ("LocalControl", 1);
    processor->getSettings().setValue ("PressureScale", 64);

    juce::Component editor;
    editor.setBounds (0, 0, 1024, 674);
    PreferencesPageHolder holder (*processor, editor);
    // Opening without the fade shows the page at full opacity at once, so the snapshot does not
    // depend on timing.
    auto& page = holder.open (false);
    page.recallSettingsFromPrefs();

    auto image = editor.createComponentSnapshot (editor.getLocalBounds());
    // The point lies inside the panel, which begins at x 100, but left of the labels at 130, so no
    // text can cover it.
    EXPECT_EQ (image.getPixelAt (110, 300).getARGB(), 0xff414141u) << "the panel";
    // The bare editor component paints nothing itself, so this alpha is the page's own margin:
    // 0xc0 is 192 of 255, about three quarters opaque.
    EXPECT_EQ (image.getPixelAt (5, 5).getAlpha(), 0xc0) << "the dimmed margin";

    // The image is encoded in memory first, so a failed encoding ends the test before the file is
    // touched.
    juce::MemoryOutputStream png;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, png));
    juce::File shot (TEMBREL_SETUP_SCREENSHOT);
    ASSERT_TRUE (QuorFileWriter::replaceWithData (shot, png.getData(), png.getDataSize()));
    // Reading the file back shows that it holds a complete, decodable image of the full editor
    // size.
    EXPECT_EQ (juce::ImageFileFormat::loadFrom (shot).getBounds(), juce::Rectangle<int> (0, 0, 1024, 674));
}
