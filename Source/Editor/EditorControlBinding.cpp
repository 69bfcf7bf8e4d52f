/*
 * Carries a user's move from the control's own units through the parameter table to 0..1, and on
 * to the host and the instrument. The way back writes stored values into the controls without
 * notification, so that showing a value does not send it again. A negative index from the name
 * lookup marks a control that edits no parameter, and the handlers leave such a control alone. The
 * pitch wheel has a path of its own: a MIDI message, plus a position kept in the processor's
 * flags.
 */
#include "EditorControlBinding.h"
#include "GlobalSettingSender.h"
#include "PluginAudioProcessorEditor.h"
#include "PluginProcessor.h"
#include "TembrelSettingsKeys.h"
#include "PreferencesWindow.h"

#include <cmath>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")   // the index-based parameter calls

EditorControlBinding::EditorControlBinding (PluginAudioProcessorEditor& e, PluginAudioProcessor& p,
                                            const int& coarse, const int& fine)
    : editor (e), processor (p), dragSensitivity (coarse), fineDragSensitivity (fine)
{
}

int EditorControlBinding::parameterIndexOf (const juce::Component& control) const
{
    return processor.getParameterTable().getParameterIDFromName (control.getName());
}

void EditorControlBinding::sendParameter (int index, float realValue)
{
    // The user's own move reaches the instrument even while something else has sending switched off.
    const QuorPluginAudioProcessor::ScopedMidiSending sending (true);
    processor.setParameterNotifyingHost (index, processor.getParameterTable().convertTo01 (index, realValue));
}

//==============================================================================
void EditorControlBinding::sliderValueChanged (juce::Slider& slider)
{
    if (auto index = parameterIndexOf (slider); index >= 0)
    {
        // Read at each change, so a key pressed or let go in the middle of a drag takes effect
        // with the next move.
        const auto mods = juce::ModifierKeys::currentModifiers;

        // The slider takes its default now; the notification that follows comes back here.
        if (mods.isAltDown())
            slider.setValue (processor.getParameterTable().getDefaultValue (index), juce::sendNotificationAsync);

        slider.setMouseDragSensitivity (mods.isShiftDown() ? fineDragSensitivity : dragSensitivity);

        // Ctrl frees the dragging mouse from the screen edges, so a long drag does not stop there.
        if (mods.isCtrlDown())
            for (auto& source : juce::Desktop::getInstance().getMouseSources())
                if (source.isDragging())
                    source.enableUnboundedMouseMovement (true, false);

        // After an Alt move this already reads the default, because setValue stores the value
        // before its asynchronous notification. If Alt is still down when that notification comes,
        // setting the same value again raises no further one, so it ends there.
        sendParameter (index, (float) slider.getValue());
    }

    // The wheel is known by its component ID and tested apart from the lookup above, so it sends
    // its message whether or not its name is a parameter.
    if (&slider == editor.findChildWithID ("PitchWheel"))
        sendPitchWheel (slider.getValue());
}

void EditorControlBinding::sliderDragStarted (juce::Slider& slider)
{
    // The gesture opens first, so that the host records the whole drag inside it.
    if (auto index = parameterIndexOf (slider); index >= 0)
        processor.beginParameterChangeGesture (index);

    // A press that moves nothing brings no change by itself. Calling the handler here lets an Alt
    // press reset the control, and sets the Shift sensitivity before the first movement.
    editor.sliderValueChanged (&slider);
}

void EditorControlBinding::sliderDragEnded (juce::Slider& slider)
{
    // Closes the gesture opened in sliderDragStarted. Both ends look the index up by name, so a
    // control must not be renamed during a drag, or the host would see the wrong gesture end.
    if (auto index = parameterIndexOf (slider); index >= 0)
        processor.endParameterChangeGesture (index);

    slider.setVelocityBasedMode (false);

    // The wheel springs back; its notification sends the centre.
    if (&slider == editor.findChildWithID ("PitchWheel"))
        slider.setValue (0.5, juce::sendNotificationAsync);
}

// A value of 0.25 gives 4095.75 and so 4096; values below 0 or above 1 are held at 0 and 16383.
int EditorControlBinding::pitchWheelPosition (double wheelValue)
{
    // Rounded, so that the wheel's middle 0.5 is the MIDI centre 8192, not one step below it.
    return juce::jlimit (0, 16383, juce::roundToInt (wheelValue * 16383.0));
}

void EditorControlBinding::sendPitchWheel (double wheelValue)
{
    auto position = pitchWheelPosition (wheelValue);
    processor.sendMidiMessage (juce::MidiMessage::pitchWheel (processor.getMidiChannel(), position));
    // Kept for updateParametersFromFilter, which divides it by 16383 to place the wheel. The
    // centre 8192 comes back as about 0.50003.
    processor.getFlags().setPitchWheel (position);
}

//==============================================================================
void EditorControlBinding::buttonClicked (juce::Button& button)
{
    // Controls of the Setup page report their changes through the page itself (connectSetupPage).
    auto index = parameterIndexOf (button);

    if (index < 0)
        return;

    // The button has already changed its toggle state when the click arrives, so this is the new
    // state, with on as 1 and off as 0.
    auto v = processor.getParameterTable().convertTo01 (index, button.getToggleState() ? 1.0f : 0.0f);
    const QuorPluginAudioProcessor::ScopedMidiSending sending (true);

    // Live takes no begin/end pair around a click: it gets a gesture that closes by itself.
    if (processor.getHost().isAbletonLive())
    {
        processor.startAutomation (index);
        processor.setParameterNotifyingHost (index, v);
        return;
    }

    processor.beginParameterChangeGesture (index);
    processor.setParameterNotifyingHost (index, v);
    processor.endParameterChangeGesture (index);
}

void EditorControlBinding::comboBoxChanged (juce::ComboBox& box)
{
    // Item IDs start at 1, because a ComboBox uses 0 for no selection. The third entry therefore
    // sends the value 2, and showParameterOn adds the 1 back.
    if (auto index = parameterIndexOf (box); index >= 0)
        sendParameter (index, (float) (box.getSelectedId() - 1));
}

//==============================================================================
void EditorControlBinding::connectSetupPage (PreferencesWindow& page, std::function<void()> rebuildPage)
{
    // Shared, because a std::function must be copyable; the sender lives as long as the page's
    // handler or a copy of it.
    auto sender = std::make_shared<GlobalSettingSender> (processor);
    page.setGlobalSettingHandler ([sender] (const juce::String& rowName, int value) { sender->send (rowName, value); });

    using Box = PreferencesWindow::FixedBox;
    auto& inputBox = page.getFixedBox (Box::midiInput);

    for (auto* box : { &inputBox, &page.getFixedBox (Box::midiOutput) })
    {
        // The role of each box is settled now, as one lambda serves both. choosePort must come
        // before rebuildPage, since the box belongs to the page that the rebuild replaces.
        box->onChange = [this, box, isInput = box == &inputBox, rebuildPage]
        {
            choosePort (*box, isInput);
            rebuildPage();
        };
    }
}

void EditorControlBinding::choosePort (juce::ComboBox& box, bool isInput)
{
    auto name = box.getText();

    if (isInput)
        processor.openMidiIn (name);
    else
        processor.openMidiOut (name);

    // The name is stored whatever the opening returned, and written to disk at once. A later
    // editor reads it in openSavedPorts.
    processor.getSettings().setValue (isInput ? TembrelSettingsKeys::defaultMidiInput : TembrelSettingsKeys::defaultMidiOutput, name);
    processor.getSettings().saveIfNeeded();
}

//==============================================================================
void EditorControlBinding::updateParametersFromFilter()
{
    // Gathered over all the children, so that the value label is hidden only when the mouse is
    // over none of the parameter sliders.
    bool hovered = false;

    for (auto* child : editor.getChildren())
        showParameterOn (*child, hovered);

    editor.setSliderDraggingStyle (processor.getSettings().getValue (TembrelSettingsKeys::knobBehavior));
    showPresetName();

    if (! hovered)
        editor.findChildWithID ("popValue")->setVisible (false);

    showPanelButtons();

    auto* wheel = dynamic_cast<juce::Slider*> (editor.findChildWithID ("PitchWheel"));
    wheel->setValue (processor.getFlags().getPitchWheel() / 16383.0, juce::dontSendNotification);
}

void EditorControlBinding::showParameterOn (juce::Component& child, bool& hovered)
{
    auto index = parameterIndexOf (child);

    if (index < 0)
        return;

    // The processor holds 0..1, while the controls work in the parameter's real range.
    auto x = processor.getParameterTable().convertFrom01 (index, processor.getParameter (index));

    if (auto* slider = dynamic_cast<juce::Slider*> (&child))
    {
        slider->setValue (x, juce::dontSendNotification);

        if (slider->isMouseOver())
        {
            auto* popValue = dynamic_cast<juce::Label*> (editor.findChildWithID ("popValue"));
            popValue->setText (processor.getParameterText (index), juce::dontSendNotification);
            popValue->setTopLeftPosition (slider->getX(), slider->getBottom());
            hovered = true;
        }
    }
    else if (auto* button = dynamic_cast<juce::Button*> (&child))
    {
        // Half way or more, rounded away from zero, is on.
        button->setToggleState (std::round (x) != 0.0f, juce::dontSendNotification);
    }
    else if (auto* box = dynamic_cast<juce::ComboBox*> (&child))
    {
        box->setSelectedId ((int) (x + 1.0f), juce::dontSendNotification);
    }
}

void EditorControlBinding::showPresetName()
{
    auto* label = dynamic_cast<juce::Label*> (editor.findChildWithID ("presetNameLabel"));
    auto* sourceButton = editor.findChildWithID ("presetSourceButton");

    // While the name is being edited the label takes the clicks and the folder button keeps out of the way.
    if (label->isBeingEdited())
    {
        sourceButton->setVisible (false);
        label->setInterceptsMouseClicks (true, true);
        return;
    }

    // With the label letting clicks through, a press on the name reaches what lies under it, down
    // to the editor's own mouseDown.
    sourceButton->setVisible (true);
    label->setText (processor.getCurrentPreset().getPresetName(), juce::dontSendNotification);
    label->setInterceptsMouseClicks (false, false);
}

void EditorControlBinding::showPanelButtons()
{
    bool setupShown = false;

    for (auto* child : editor.getChildren())
        if (auto* page = dynamic_cast<PreferencesWindow*> (child); page != nullptr && page->isVisible())
            setupShown = true;

    // Both toggles follow what is on screen, however it was opened or closed. Without a
    // notification they do not act as clicks, which would open or close the panels again.
    dynamic_cast<juce::Button*> (editor.findChildWithID ("preferencesButton"))->setToggleState (setupShown, juce::dontSendNotification);
    dynamic_cast<juce::Button*> (editor.findChildWithID ("librarianButton"))
        ->setToggleState (editor.findChildWithID ("librarianPanel")->isVisible(), juce::dontSendNotification);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
