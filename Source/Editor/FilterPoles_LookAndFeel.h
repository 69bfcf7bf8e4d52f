#pragma once

#include "FilmStripLookAndFeel.h"

/** The filter-pole selector: a 154 x 25 linear slider whose 21 px frames sit 2 px down. */
class FilterPoles_LookAndFeel : public FilmStripLookAndFeel
{
public:
    static constexpr int positions = 4, frameTop = 2;

    FilterPoles_LookAndFeel();

    void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                     float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawLinearSliderThumb (juce::Graphics&, int, int, int, int, float, float, float, juce::Slider::SliderStyle, juce::Slider&) override {}
};
