#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A small numeric field: an integer (and an optional unit) in a label, changed by dragging up
    or down, by the wheel, or by typing after a double-click. Listeners hear of changes as a
    change broadcast and read `getValue()`. */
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

    float getValue() const noexcept      { return value; }
    float getMinimum() const noexcept    { return minimum; }
    float getMaximum() const noexcept    { return maximum; }

    /** Off: a drag gesture is announced once, on release, so one gesture sends one setting,
        and the wheel does nothing. */
    void setNotifyWhileDragging (bool shouldNotify) noexcept    { notifyWhileDragging = shouldNotify; }
    bool notifiesWhileDragging() const noexcept                 { return notifyWhileDragging; }

    /** Adds `listener` to the field's broadcasts; the field takes it off again when it goes. */
    void setChangeListener (juce::ChangeListener* listener);
    juce::ChangeListener* getChangeListener() const noexcept    { return changeListener; }

    /** The label that shows the value and takes typed text after a double-click. */
    juce::Label& getValueLabel() noexcept    { return valueLabel; }

    /** A drag in progress: the movement collected towards the next step, and the last distance seen. */
    struct DragGesture
    {
        float accumulated = 0.0f;
        int lastDistance = 0;
    };

    const DragGesture& getDragGesture() const noexcept    { return gesture; }

    /** Pixels of movement per step of the value. */
    static constexpr int pixelsPerStep = 4;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override {}
    void resized() override;
    void labelTextChanged (juce::Label*) override;

private:
    /** Moves the value one step once the collected movement passes the threshold either way. */
    void stepByAccumulatedMovement();

    DragGesture gesture;
    juce::Label valueLabel;
    float value = 0.0f;
    float minimum = 0.0f, maximum = 127.0f;
    juce::String unit;
    bool notifyWhileDragging = false;
    juce::ChangeListener* changeListener = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NumSlider)
};
