/*
 * A number field that is changed by vertical drags, the mouse wheel or typing after a double
 * click. Drags and wheel turns add up in `gesture` until they make a whole step, and setValue then
 * clamps the value and refreshes the label. Listeners hear of changes through the asynchronous
 * change message, so they should read the current value when it arrives.
 */
#include "NumSlider.h"

NumSlider::NumSlider (const juce::String& name)
{
    setName (name);

    valueLabel.setText ("0", juce::dontSendNotification);
    valueLabel.setFont (juce::Font (12.0f));
    valueLabel.setJustificationType (juce::Justification::centred);
    valueLabel.setEditable (false, true, false);
    valueLabel.setColour (juce::Label::textColourId, juce::Colours::whitesmoke);
    valueLabel.setColour (juce::TextEditor::textColourId, juce::Colours::whitesmoke);
    valueLabel.setColour (juce::TextEditor::highlightColourId, juce::Colours::black);
    valueLabel.setColour (juce::TextEditor::backgroundColourId, juce::Colours::lightgrey);
    // Every press and drag belongs to the field; the label only shows and edits the text.
    valueLabel.setInterceptsMouseClicks (false, false);
    // The label reports typed text to labelTextChanged.
    valueLabel.addListener (this);
    addAndMakeVisible (valueLabel);

    setSize (40, 40);
}

NumSlider::~NumSlider()
{
    if (changeListener != nullptr)
        removeChangeListener (changeListener);

    valueLabel.removeListener (this);
}

void NumSlider::setChangeListener (juce::ChangeListener* listener)
{
    addChangeListener (listener);
    changeListener = listener;
}

void NumSlider::setColours (juce::Colour background, juce::Colour text, juce::Colour outline,
                            juce::Colour editorText, juce::Colour editorHighlight, juce::Colour editorBackground)
{
    valueLabel.setColour (juce::Label::backgroundColourId, background);
    valueLabel.setColour (juce::Label::textColourId, text);
    valueLabel.setColour (juce::Label::outlineColourId, outline);
    valueLabel.setColour (juce::TextEditor::textColourId, editorText);
    valueLabel.setColour (juce::TextEditor::highlightColourId, editorHighlight);
    valueLabel.setColour (juce::TextEditor::backgroundColourId, editorBackground);
}

void NumSlider::setValue (float newValue)
{
    value = juce::jmin (juce::jmax (newValue, minimum), maximum);

    // Leaves the text alone while the user is typing. Without notification, this update does not
    // come back as typed input.
    if (! valueLabel.isBeingEdited())
        valueLabel.setText (juce::String ((int) value) + " " + unit, juce::dontSendNotification);

    repaint();
}

void NumSlider::setRange (float newMinimum, float newMaximum)
{
    minimum = newMinimum;
    maximum = newMaximum;
    // Brings the current value into the new range and redraws it.
    setValue (value);
}

void NumSlider::mouseDown (const juce::MouseEvent& e)
{
    // Clears what the last gesture left over, so that the new drag starts from nothing.
    gesture = {};
    // Lets a drag go on past the edge of the screen.
    e.source.enableUnboundedMouseMovement (true, false);

    if (notifyWhileDragging)
        sendChangeMessage();
}

void NumSlider::mouseDrag (const juce::MouseEvent& e)
{
    auto distance = e.getDistanceFromDragStartY();

    if (distance == gesture.lastDistance)
        return;

    // The event gives the whole distance since the press, so the previous one is subtracted: going
    // from 0 to -5 adds 5.
    gesture.accumulated += (float) (gesture.lastDistance - distance);   // upwards is positive
    gesture.lastDistance = distance;
    stepByAccumulatedMovement();
    // The step may have left the range; this clamps it.
    setValue (value);

    if (notifyWhileDragging)
        sendChangeMessage();
}

void NumSlider::mouseUp (const juce::MouseEvent&)
{
    // Sent after every press, so a field that is silent while dragging reports its result here.
    sendChangeMessage();
}

void NumSlider::mouseDoubleClick (const juce::MouseEvent&)
{
    valueLabel.showEditor();
}

void NumSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! notifyWhileDragging)
        return;

    if (e.mods.isAltDown())
    {
        // Zero is clamped too: a range of 1 to 16 gives 1.
        setValue (0.0f);
    }
    else
    {
        gesture.accumulated += 30.0f * wheel.deltaY;
        stepByAccumulatedMovement();
        setValue (value);
    }

    repaint();
    sendChangeMessage();
}

void NumSlider::stepByAccumulatedMovement()
{
    // The movement must exceed the threshold, and the rest is dropped, so one event changes the
    // value by at most one step.
    if (gesture.accumulated < (float) -pixelsPerStep)
    {
        gesture.accumulated = 0.0f;
        value -= 1.0f;
    }

    if (gesture.accumulated > (float) pixelsPerStep)
    {
        gesture.accumulated = 0.0f;
        value += 1.0f;
    }
}

void NumSlider::resized()
{
    valueLabel.setBounds (getLocalBounds());
}

void NumSlider::labelTextChanged (juce::Label*)
{
    // Strips the unit, so "12 Hz" is read as 12. If nothing remains, the value stays and no
    // message goes out.
    auto typed = valueLabel.getText().retainCharacters ("0123456789-");

    if (typed.isNotEmpty())
        value = juce::jlimit (minimum, maximum, (float) typed.getIntValue());

    valueLabel.setText (juce::String (value), juce::dontSendNotification);

    if (typed.isNotEmpty())
        sendChangeMessage();
}
