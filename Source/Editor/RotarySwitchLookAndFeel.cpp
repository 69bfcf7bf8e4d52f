/*
 * Draws a rotary slider as the film strip frame for its value; the bounds and angles passed in go
 * unused.
 */
#include "RotarySwitchLookAndFeel.h"
#include "FilmStripFrames.h"

RotarySwitchLookAndFeel::RotarySwitchLookAndFeel (const void* pngData, int pngSize, int positionCount, bool clamp)
    : FilmStripLookAndFeel (pngData, pngSize), positions (positionCount), clampIntoStrip (clamp)
{
}

void RotarySwitchLookAndFeel::drawRotarySlider (juce::Graphics& g, int, int, int, int, float, float, float, juce::Slider& slider)
{
    // One frame's height is the strip's divided by the position count: 400 pixels and 4 positions
    // give 100.
    const auto stripHeight = getFilmStrip().getHeight();
    drawFrame (g, FilmStripFrames::forStep (slider.getValue(), stripHeight, positions, clampIntoStrip), stripHeight / positions);
}
