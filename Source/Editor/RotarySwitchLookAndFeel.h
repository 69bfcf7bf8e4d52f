#pragma once

#include "FilmStripLookAndFeel.h"

/** A rotary switch: integer value n shows frame n of a strip of a few positions. */
class RotarySwitchLookAndFeel : public FilmStripLookAndFeel
{
public:
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

protected:
    /** Without clamping, the switch's range alone keeps the frame inside the strip. */
    RotarySwitchLookAndFeel (const void* pngData, int pngSize, int positions, bool clampIntoStrip);

private:
    const int positions;
    const bool clampIntoStrip;
};
