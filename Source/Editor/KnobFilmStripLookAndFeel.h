#pragma once

#include "FilmStripLookAndFeel.h"

/** A 128-frame strip that follows the slider's proportional position: the knobs, and the wheel
    if it is ever given a rotary style. */
class KnobFilmStripLookAndFeel : public FilmStripLookAndFeel
{
public:
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

protected:
    using FilmStripLookAndFeel::FilmStripLookAndFeel;
};
