#pragma once

#include "KnobFilmStripLookAndFeel.h"

/** The pitch and modulation wheels: vertical sliders over 0..1, drawn from their value. */
class Wheel_LookAndFeel : public KnobFilmStripLookAndFeel
{
public:
    Wheel_LookAndFeel();

    void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                     float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawLinearSliderThumb (juce::Graphics&, int, int, int, int, float, float, float, juce::Slider::SliderStyle, juce::Slider&) override {}
};
