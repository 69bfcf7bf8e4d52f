#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A small numeric field: an integer (and an optional unit) in a label, changed by dragging up
    or down, by the wheel, or by typing after a double-click. Listeners hear of changes as a
    change broadcast and read `value`. */
class NumSlider : public juce::Component,
                  public juce::Label::Listener,
                  public juce::ChangeBroadcaster,
                  public juce::SettableTooltipClient
{
public:
    explicit NumSlider (const juce::String& name);
    ~NumSlider() override;

    void setColours (juce::Colour background, juce::Colour text, juce::Colour outline,
                     juce::Colour editorText, juce::Colour editorHighlight, juce::Colour editorBackground);

    /** Limits the value to minimum..maximum and shows it; never broadcasts. */
    void setValue (float newValue);
    void setRange (float newMinimum, float newMaximum);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override {}
    void resized() override;
    void labelTextChanged (juce::Label*) override;

    float dragAccumulator = 0.0f;
    int pixelsPerStep = 4;
    juce::Label valueLabel;
    float value = 0.0f;
    float minimum = 0.0f, maximum = 127.0f;
    juce::String unit;
    /** Off: a drag gesture is announced once, on release, so one gesture sends one setting. */
    bool notifyWhileDragging = false;
    juce::ChangeListener* changeListener = nullptr;
    int lastDragDistance = 0;

private:
    /** Moves the value one step once the collected movement passes the threshold either way. */
    void stepByAccumulatedMovement();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NumSlider)
};
