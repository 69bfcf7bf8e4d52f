/*
 * Opens the plugin editor and checks the link between its controls, the parameters, the host and
 * the instrument in both directions. A control is tied to a parameter through its component name,
 * which the parameter table turns into an index. The fixture keeps two logs, the events the host
 * hears and the MIDI messages that left through the ports, and tests empty them before the action
 * they measure. A change made through a control takes effect before the call returns, while
 * changes from the host or the instrument reach the controls through the message loop, so those
 * tests wait on a condition.
 */
#include "EditorCommands.h"
#include "EditorTestSupport.h"
#include "PreferencesWindow.h"

#include <cmath>
#include <set>
#include <thread>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")   // the index-based parameter calls

namespace
{
    /** What the host hears of the processor: values and gestures, in order. */
    struct HostRecorder final : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            // The four decimals are part of the format: tests build the same text, such as "set 12
            // 0.7000", and compare strings.
            events.add ("set " + juce::String (index) + " " + juce::String (value, 4));
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override    { events.add ("begin " + juce::String (index)); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override      { events.add ("end " + juce::String (index)); }

        juce::StringArray events;
    };

    /** Modifier keys held for the life of the object, as the window system reports them. */
    struct HeldKeys
    {
        explicit HeldKeys (int flags)   { juce::ModifierKeys::currentModifiers = juce::ModifierKeys (flags); }
        // Clears all modifiers and does not restore the earlier ones, so the end of an inner
        // object would also release the keys of an outer one.
        ~HeldKeys()                     { juce::ModifierKeys::currentModifiers = juce::ModifierKeys(); }
    };

    struct ControlBinding : EditorFixture
    {
        HostRecorder host;

        ControlBinding()    { processor->addListener (&host); }
        // The processor is held by the base fixture, which is destroyed after this class's
        // members, so the recorder has to be unregistered before it goes.
        ~ControlBinding() override    { processor->removeListener (&host); }

        // Looks the parameter up by the control's current name, so the answer changes when a
        // control is renamed. A negative result means that the name belongs to no parameter.
        int indexOf (const juce::Component& c) const    { return processor->getParameterTable().getParameterIDFromName (c.getName()); }
        float hostValue (int index) const               { return processor->getParameter (index); }
        float realValue (int index) const               { return processor->getParameterTable().convertFrom01 (index, hostValue (index)); }

        /** Every child of the editor that edits a parameter, hidden name holders included. */
        std::vector<juce::Component*> parameterControls() const
        {
            std::vector<juce::Component*> result;
            for (auto* c : editor->getChildren())
                if (indexOf (*c) >= 0)
                    result.push_back (c);
            return result;
        }

        /** The first control of each parameter: the visible envelope widgets come before their name holders. */
        std::vector<juce::Component*> onePerParameter() const
        {
            std::set<int> seen;
            std::vector<juce::Component*> result;
            // insert gives false in `second` for an index already seen, so child order decides
            // which control stays.
            for (auto* c : parameterControls())
                if (seen.insert (indexOf (*c)).second)
                    result.push_back (c);
            return result;
        }

        /** The real value `fraction` of the way through the control's range: off below half for a button. */
        static double valueAt (juce::Component& c, double fraction)
        {
            if (auto* slider = dynamic_cast<juce::Slider*> (&c))
            {
                auto range = slider->getRange();
                auto x = range.getStart() + fraction * range.getLength();
                // Snaps to a multiple of the interval, counted from zero. With a range of 0 to 4
                // and an interval of 1, a fraction of 0.7 gives 2.8 and then 3; without an
                // interval it would stay 2.8.
                return slider->getInterval() > 0 ? std::round (x / slider->getInterval()) * slider->getInterval() : x;
            }

            if (dynamic_cast<juce::Button*> (&c) != nullptr)
                return fraction < 0.5 ? 0.0 : 1.0;

            auto& box = dynamic_cast<juce::ComboBox&> (c);
            // Item ids start at 1 and the parameter's value at 0, hence the last subtraction. Four
            // items at 0.7 give 2.8, rounded to 3, so the value is 2. The lower limit of 1 keeps a
            // small fraction from giving -1.
            return juce::jmax (1, juce::roundToInt (fraction * box.getNumItems())) - 1;
        }

        // Reads the control back on the same real scale that valueAt uses. A combo box with
        // nothing selected gives -1, because its selected id is then 0.
        static double shownValue (juce::Component& c)
        {
            if (auto* slider = dynamic_cast<juce::Slider*> (&c))
                return slider->getValue();
            if (auto* button = dynamic_cast<juce::Button*> (&c))
                return button->getToggleState() ? 1.0 : 0.0;
            return dynamic_cast<juce::ComboBox&> (c).getSelectedId() - 1;
        }

        /** A value of the control's parameter that differs from what it shows now. */
        static double otherValue (juce::Component& c)
        {
            // A button that is already on gets 1 from the fraction 0.7, so it falls back to 0.2,
            // which means off.
            auto x = valueAt (c, 0.7);
            return x == shownValue (c) ? valueAt (c, 0.2) : x;
        }

        /** Moves the control to the real value `x` as the user does. */
        static void move (juce::Component& c, double x)
        {
            // Synchronous notification runs the listeners before the call returns, so a test can
            // read the host value and the sent messages straight afterwards.
            if (auto* slider = dynamic_cast<juce::Slider*> (&c))
                slider->setValue (x, juce::sendNotificationSync);
            else if (auto* button = dynamic_cast<juce::Button*> (&c))
                button->setToggleState (x != 0.0, juce::sendNotificationSync);   // a click that toggled it
            else
                dynamic_cast<juce::ComboBox&> (c).setSelectedId ((int) x + 1, juce::sendNotificationSync);
        }

        /** Whether the control shows the parameter's value now. */
        bool shows (juce::Component& c) const
        {
            // The comparison is made on the real scale. A slider may differ by less than 0.0001,
            // since the parameter's value comes through a float conversion. A button rounds, so
            // 0.49 counts as off and 0.5 as on.
            auto x = realValue (indexOf (c));

            if (auto* slider = dynamic_cast<juce::Slider*> (&c))
                return std::abs (slider->getValue() - x) < 1.0e-4;
            if (auto* button = dynamic_cast<juce::Button*> (&c))
                return button->getToggleState() == (std::round (x) != 0.0f);
            return dynamic_cast<juce::ComboBox&> (c).getSelectedId() == (int) (x + 1.0f);
        }

        // Hidden name holders count too, so a wait on this ends once they have caught up as well.
        bool allShowTheirParameters() const
        {
            auto controls = parameterControls();
            return std::all_of (controls.begin(), controls.end(), [this] (auto* c) { return shows (*c); });
        }

        // Empties the log as it reads it, so the next call returns just what was sent in between.
        // Tests also call it for that effect alone.
        std::vector<juce::MidiMessage> takeSent()
        {
            auto sent = ports->allSent();
            ports->clearSent();
            return sent;
        }

        // Bytes as text make a mismatch readable in the test output. An empty list gives an empty
        // text, which serves as the check for silence.
        static juce::String hex (const std::vector<juce::MidiMessage>& messages)
        {
            juce::StringArray texts;
            for (const auto& m : messages)
                texts.add (juce::String::toHexString (m.getRawData(), m.getRawDataSize()));
            return texts.joinIntoString (" | ");
        }

        /** The bytes the processor itself sends for host value `v` of parameter `index`. */
        std::vector<juce::MidiMessage> bytesSentFor (int index, float v)
        {
            const QuorPluginAudioProcessor::ScopedMidiSending sending (true);
            // Moves the parameter away first, so that setting `v` is a change even if it was held
            // already: for 0.25 it sets 0, clears the log and then sets 0.25. The parameter is
            // left at `v` and messages not yet taken are lost, so callers must take their own
            // before this.
            processor->setParameter (index, v == 0.0f ? 1.0f : 0.0f);
            ports->clearSent();
            processor->setParameter (index, v);
            return takeSent();
        }

        void deliverFromInstrument (const std::vector<juce::MidiMessage>& messages)
        {
            // Uses another thread because MIDI input arrives outside the message thread. The join
            // keeps the captured reference valid and means that delivery is over on return, but
            // callers still run the message loop to see the effects.
            std::thread input ([&] { for (const auto& m : messages) ports->deliver (m); });
            input.join();
        }

        /** An editor whose controls show the parameters, with nothing sent or heard yet. */
        PluginAudioProcessorEditor& openShownEditor (bool onScreen = false)
        {
            processor->getSettings().setValue ("expandView", onScreen);
            auto& e = openEditor();

            if (onScreen)
            {
                // Gives the editor a native peer, without which dragMouse has nothing to send its
                // events to.
                e.addToDesktop (0);
                e.setVisible (true);
            }

            // EXPECT and not ASSERT, because ASSERT returns without a value and this function must
            // return a reference. The logs are emptied after the wait, so that traffic from
            // opening is not counted.
            EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return allShowTheirParameters(); }));
            takeSent();
            host.events.clear();
            return e;
        }

        /** The messages as the instrument reports the same change: it sends a data entry's LSB before its MSB. */
        static std::vector<juce::MidiMessage> asTheInstrumentSendsThem (std::vector<juce::MidiMessage> messages)
        {
            // Adding to `k` instead of subtracting from the size keeps an empty list from wrapping
            // round. Controllers 99, 98, 6, 38 become 99, 98, 38, 6. The list is a copy, so the
            // caller's order stays.
            for (size_t k = 0; k + 1 < messages.size(); ++k)
                if (messages[k].isControllerOfType (6) && messages[k + 1].isControllerOfType (38))
                    std::swap (messages[k], messages[k + 1]);
            return messages;
        }
    };

    /** A press at `from`, a drag through `to` in steps and a release there, as the window system delivers them. */
    void dragMouse (juce::Component& target, juce::Point<int> from, juce::Point<int> to)
    {
        // The target must be on the desktop to have a peer. `from` and `to` are in the target's
        // own coordinates and are converted to the peer's through the screen position.
        auto* peer = target.getPeer();
        auto time = juce::Time::currentTimeMillis();
        auto send = [&] (juce::Point<int> where, juce::ModifierKeys mods)
        {
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, peer->globalToLocal (target.localPointToGlobal (where).toFloat()),
                                    mods, juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time += 20);
        };
        const juce::ModifierKeys pressed (juce::ModifierKeys::leftButtonModifier);

        send (from, pressed);
        // Multiplying before dividing makes the fifth step land exactly on `to`: a drag of 40
        // pixels goes through 8, 16, 24, 32 and 40.
        for (int step = 1; step <= 5; ++step)
            send (from + (to - from) * step / 5, pressed);
        // Empty modifiers mean that no button is down, which ends the drag.
        send (to, {});
    }
}

TEST_F (ControlBinding, EveryParameterControlMovesItsParameterAndTheInstrumentEvenWithSendingOff)
{
    openShownEditor();
    const auto controls = onePerParameter();
    // Starts with the names of all parameters and crosses off those with a control, so the check
    // fails both when a control is lost and when one of the four exceptions gains one.
    std::set<juce::String> withoutControl;
    for (int k = 0; k < processor->getParameterTable().getNumParameters(); ++k)
        withoutControl.insert (processor->getParameterTable().getParameterName (k));
    for (auto* c : controls)
        withoutControl.erase (c->getName());
    EXPECT_EQ (withoutControl, (std::set<juce::String> { "NotePriority", "Release", "Glide", "Legato" })) << "the panel has no control for these";

    for (auto* c : controls)
    {
        const auto index = indexOf (*c);
        const auto x = otherValue (*c);
        const auto v = processor->getParameterTable().convertTo01 (index, (float) x);
        takeSent();
        host.events.clear();

        {
            // Sending is off in this scope, yet the move must still reach the ports. The scope
            // closes before bytesSentFor switches sending on for the comparison.
            const QuorPluginAudioProcessor::ScopedMidiSending elsewhereOff (false);
            move (*c, x);
        }

        // Has to come before bytesSentFor, which empties the same log.
        const auto sent = takeSent();
        EXPECT_FLOAT_EQ (hostValue (index), v) << c->getName();
        EXPECT_TRUE (host.events.contains ("set " + juce::String (index) + " " + juce::String (v, 4))) << c->getName();
        EXPECT_FALSE (sent.empty()) << c->getName();
        EXPECT_EQ (hex (sent), hex (bytesSentFor (index, v))) << c->getName();
    }
}

TEST_F (ControlBinding, ChangesFromTheHostAndFromTheInstrumentMoveEveryControl)
{
    openShownEditor();
    const auto controls = parameterControls();

    // The host: every parameter to another value, shown by the next poll of timer 1.
    std::vector<std::pair<int, std::vector<juce::MidiMessage>>> instrumentTurns;
    for (auto* c : onePerParameter())
    {
        auto index = indexOf (*c);
        auto turned = processor->getParameterTable().convertTo01 (index, (float) valueAt (*c, 0.3));
        // Recorded first, because bytesSentFor leaves the parameter at the 0.3 value and the host
        // then moves it to the 0.8 one. The two differ even for a box of two items, where 0.6 and
        // 1.6 round to ids 1 and 2, so the later turn is a change that can be seen.
        instrumentTurns.emplace_back (index, asTheInstrumentSendsThem (bytesSentFor (index, turned)));
        processor->setParameterNotifyingHost (index, processor->getParameterTable().convertTo01 (index, (float) valueAt (*c, 0.8)));
    }

    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return allShowTheirParameters(); }));
    for (auto* c : controls)
        EXPECT_TRUE (shows (*c)) << c->getName() << " after the host";
    takeSent();   // the host's changes went to the instrument

    // The instrument: each knob turned there, as the instrument reports it.
    for (const auto& [index, bytes] : instrumentTurns)
    {
        auto before = hostValue (index);
        deliverFromInstrument (bytes);
        // C++17 does not let a lambda capture a structured binding by name, so `index` is copied
        // into `i`.
        EXPECT_TRUE (testsupport::runMessageLoopUntil ([&, i = index] { return hostValue (i) != before; }))
            << processor->getParameterTable().getParameterName (index);
    }

    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return allShowTheirParameters(); }));
    for (auto* c : controls)
        EXPECT_TRUE (shows (*c)) << c->getName() << " after the instrument";
    // The log was emptied before the turns, so an echo of the instrument's own changes would show
    // up here.
    EXPECT_EQ (hex (takeSent()), "") << "what the controls show goes nowhere";
}

TEST_F (ControlBinding, ARenamedControlEditsItsNewParameter)
{
    openShownEditor();
    // Switching to the amplifier must give the shared envelope knob the name VolumeEGDelay. A
    // binding that kept the index from the knob's creation would still write to the filter's
    // parameter.
    child<juce::Button> ("amplifierButton").setToggleState (true, juce::sendNotificationSync);
    auto& knob = child<juce::Slider> ("egDelayKnob");
    auto volume = processor->getParameterTable().getParameterIDFromName ("VolumeEGDelay");
    auto filter = processor->getParameterTable().getParameterIDFromName ("FilterEGDelay");
    auto filterBefore = hostValue (filter);

    knob.setValue (0.25, juce::sendNotificationSync);
    // 0.25 is compared without conversion, so the test relies on the real and the host value of
    // this parameter being the same number.
    EXPECT_FLOAT_EQ (hostValue (volume), 0.25f);
    EXPECT_EQ (hostValue (filter), filterBefore);
}

TEST_F (ControlBinding, AKnobDragIsOneGestureThatReachesTheInstrument)
{
    auto& e = openShownEditor (true);
    auto& knob = child<juce::Slider> ("FilterCutoffFreq");
    auto index = indexOf (knob);
    takeSent();
    host.events.clear();

    auto before = hostValue (index);
    // The events go to the editor, so the centre is taken from the knob's bounds, which are in its
    // parent's coordinates. A smaller y is further up.
    auto centre = knob.getBounds().getCentre();
    dragMouse (e, centre, centre - juce::Point<int> (0, 40));

    EXPECT_NE (hostValue (index), before);
    EXPECT_EQ (host.events[0], "begin " + juce::String (index));
    EXPECT_EQ (host.events[host.events.size() - 1], "end " + juce::String (index));
    EXPECT_EQ (std::count_if (host.events.begin(), host.events.end(), [] (auto& e) { return e.startsWith ("begin"); }), 1);
    // Looking at what lies between the first and the last event also rules out a second end or a
    // change to another parameter.
    for (int k = 1; k < host.events.size() - 1; ++k)
        EXPECT_TRUE (host.events[k].startsWith ("set " + juce::String (index) + " ")) << host.events[k];
    EXPECT_EQ (hex (takeSent()).isEmpty(), false);
}

TEST_F (ControlBinding, AParameterButtonIsABeginSetEndTripletOrAGestureThatClosesItselfInLive)
{
    for (bool live : { false, true })
    {
        // The recorder named `host` in this fixture hides the base class's member, hence the
        // qualified name.
        ProcessorFixture::host->live = live;
        auto& e = openShownEditor (true);
        auto& button = child<juce::Button> ("GlideLegato");
        auto index = indexOf (button);
        host.events.clear();

        guitest::click (button);
        // Built from the state after the click, in the recorder's format.
        const auto set = "set " + juce::String (index) + (button.getToggleState() ? " 1.0000" : " 0.0000");

        if (! live)
        {
            EXPECT_EQ (host.events.joinIntoString (", "), "begin " + juce::String (index) + ", " + set + ", end " + juce::String (index));
            continue;
        }

        // With `live` set, the end must not have come yet when the click returns; the message loop
        // brings it.
        EXPECT_EQ (host.events.joinIntoString (", "), "begin " + juce::String (index) + ", " + set);
        EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return host.events.contains ("end " + juce::String (index)); }));
        juce::ignoreUnused (e);
    }
}

TEST_F (ControlBinding, ShiftDragsFinelyAndAltReturnsAKnobToItsDefault)
{
    openShownEditor();
    auto& knob = child<juce::Slider> ("FilterCutoffFreq");
    auto index = indexOf (knob);
    auto defaultValue = processor->getParameterTable().getDefaultValue (index);

    {
        const HeldKeys shift (juce::ModifierKeys::shiftModifier);
        // The sensitivity is the number of pixels for the full range, so 400 makes a drag four
        // times as fine as 100. It is expected to follow a value change, and a slider set to the
        // value it already has sends no notification, so the next call uses 0.8.
        knob.setValue (0.9, juce::sendNotificationSync);
        EXPECT_EQ (knob.getMouseDragSensitivity(), 400);
    }
    knob.setValue (0.8, juce::sendNotificationSync);
    EXPECT_EQ (knob.getMouseDragSensitivity(), 100);

    takeSent();
    {
        const HeldKeys alt (juce::ModifierKeys::altModifier);
        knob.setValue (0.3, juce::sendNotificationSync);
        EXPECT_DOUBLE_EQ (knob.getValue(), defaultValue) << "at once";
        // Runs while Alt is still held, so that work queued by the change is done under the same
        // keys.
        testsupport::runMessageLoopFor (50);
    }

    EXPECT_FLOAT_EQ (hostValue (index), processor->getParameterTable().convertTo01 (index, defaultValue));
    auto sent = takeSent();
    ASSERT_FALSE (sent.empty());
    // hostValue is evaluated as an argument, before bytesSentFor moves the parameter away and
    // back.
    EXPECT_EQ (hex (sent), hex (bytesSentFor (index, hostValue (index)))) << "the default reached the instrument";
}

TEST_F (ControlBinding, ThePitchWheelBendsOnTheInstrumentsChannelAndSpringsBackToTheMidiCentre)
{
    struct Case { const char* setting; int channel; };
    // The setting counts from 0 and the channel from 1, so "2" means channel 3. Numbers out of
    // range stop at the nearer end, "99" at 16 and "-7" at 1, and "abc" gives channel 1.
    const Case cases[] = { { "", 1 }, { "0", 1 }, { "2", 3 }, { "15", 16 }, { "99", 16 }, { "-1", 1 }, { "-7", 1 }, { "abc", 1 } };

    auto& e = openShownEditor (true);
    auto& wheel = child<juce::Slider> ("PitchWheel");
    const auto parametersBefore = processor->getParameterTable().getParameterTree().toXmlString();

    for (const auto& c : cases)
    {
        processor->getSettings().setValue ("MIDI_CH_IN", c.setting);
        // Where a case has the same channel as the one before it, this wait ends at once.
        ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return processor->getMidiChannel() == c.channel; })) << c.setting;
        takeSent();

        auto centre = wheel.getBounds().getCentre();
        // The drag ends 20 pixels above the wheel's upper edge, so the value stops at its maximum.
        dragMouse (e, centre, { centre.x, wheel.getY() - 20 });   // pushed to the top, then let go
        // The order of the conditions matters, because back() must not be called on an empty list.
        // Waiting for 8192 as the last message shows that the return to the centre was sent and
        // not just drawn.
        ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return wheel.getValue() == 0.5 && ! ports->allSent().empty()
                                                                 && ports->allSent().back().getPitchWheelValue() == 8192; }));
        const auto sent = takeSent();

        for (const auto& m : sent)
        {
            EXPECT_TRUE (m.isPitchWheel()) << c.setting;
            EXPECT_EQ (m.getChannel(), c.channel) << c.setting;
        }
        EXPECT_TRUE (std::any_of (sent.begin(), sent.end(), [] (auto& m) { return m.getPitchWheelValue() == 16383; })) << c.setting;
        EXPECT_EQ (processor->getFlags().getPitchWheel(), EditorControlBinding::pitchWheelCentre);
    }

    EXPECT_EQ (processor->getParameterTable().getParameterTree().toXmlString(), parametersBefore) << "the wheel is no parameter";
    // Pitch wheel values have 14 bits, so the ends are 0 and 16383.
    EXPECT_EQ (EditorControlBinding::pitchWheelPosition (0.0), 0);
    EXPECT_EQ (EditorControlBinding::pitchWheelPosition (1.0), 16383);
}

TEST_F (ControlBinding, TheWheelFollowsTheInstrumentsWheel)
{
    openShownEditor();
    deliverFromInstrument ({ juce::MidiMessage::pitchWheel (1, 12000) });
    // 12000 / 16383 is about 0.7325, the position on the wheel's scale of 0 to 1.
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return std::abs (child<juce::Slider> ("PitchWheel").getValue() - 12000 / 16383.0) < 1.0e-9; }));
    EXPECT_TRUE (takeSent().empty());
}

TEST_F (ControlBinding, ButtonsTurnOnFromHalfWayAndKnobBehaviourSetsTheDragStyle)
{
    openShownEditor();
    auto& button = child<juce::Button> ("GlideLegato");
    auto index = indexOf (button);

    // The values alternate between off and on, so from the second one the wait cannot pass on the
    // state left by the one before.
    for (auto [v, on] : { std::pair { 0.49f, false }, { 0.5f, true }, { 0.2f, false }, { 1.0f, true } })
    {
        processor->setParameterNotifyingHost (index, v);
        EXPECT_TRUE (testsupport::runMessageLoopUntil ([&, on = on] { return button.getToggleState() == on; })) << v;
    }

    processor->getSettings().setValue ("KnobBehavior", "Rotary");
    // No parameter moves here, so the test raises the changed flag itself and then waits for the
    // style.
    processor->getFlags().setParametersChanged (true);
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return child<juce::Slider> ("VCO1Level").getSliderStyle() == juce::Slider::Rotary; }));
    EXPECT_EQ (child<juce::Slider> ("ModulationWheel").getSliderStyle(), juce::Slider::LinearVertical);
}

TEST_F (ControlBinding, TheSetupPageSendsAChangedSettingOnceAndAChosenPortOpensAndRebuildsThePage)
{
    auto& e = openShownEditor (true);
    auto& commands = e.getCommands();
    commands.openPreferences (false);
    auto* page = commands.getSetupPage();
    ASSERT_NE (page, nullptr);
    // Called directly instead of waiting for a poll, so that the button can be checked at once.
    e.updateParametersFromFilter();
    EXPECT_TRUE (child<juce::Button> ("preferencesButton").getToggleState());

    auto& box = guitest::comboBox (*page, "MIDI_CH_IN");
    takeSent();
    box.setSelectedId (4, juce::sendNotificationSync);
    auto sent = takeSent();
    // ASSERT, because sent[1] is read below.
    ASSERT_EQ (sent.size(), 2u) << hex (sent);
    EXPECT_TRUE (hex (sent).startsWith ("f0 04 06 23 ")) << "the one setting, once";
    EXPECT_EQ (hex ({ sent[1] }), "f0 04 06 06 04 00 00 00 00 00 00 00 00 00 00 00 f7") << "then the request for all of them";

    // The order matters: the port must exist and be scanned before the lists are filled, so that
    // the text chosen afterwards can match an item.
    ports->inputs.add ("Other Keys");
    processor->rescanMidiPorts();
    page->fillMidiPortCombos();
    page->getFixedBox (PreferencesWindow::FixedBox::midiInput).setText ("Other Keys", juce::sendNotificationSync);
    // Choosing a port replaces the page, so the old pointer is used for comparison alone and the
    // current page is fetched again below.
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return commands.getSetupPage() != page; }));
    EXPECT_EQ (processor->getSettings().getValue ("DefaultMidiInput"), "Other Keys");
    EXPECT_TRUE (ports->openInputNames().contains ("Other Keys"));
    EXPECT_EQ (commands.getSetupPage()->getAlpha(), 1.0f);

    commands.getSetupPage()->setVisible (false);
    e.updateParametersFromFilter();
    EXPECT_FALSE (child<juce::Button> ("preferencesButton").getToggleState());
}

// Closes the region opened above the namespace; the pair saves and restores the compiler's warning
// state and must stay matched.
JUCE_END_IGNORE_WARNINGS_GCC_LIKE
