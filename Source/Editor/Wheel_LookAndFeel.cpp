/*
 * Draws a wheel as one film strip frame picked from the slider's value, all in the background
 * pass; the thumb override in the header is empty, so no thumb is painted over it.
 */
#include "Wheel_LookAndFeel.h"
#include "ArtworkData.h"
#include "FilmStripFrames.h"

Wheel_LookAndFeel::Wheel_LookAndFeel()
    : KnobFilmStripLookAndFeel (ArtworkData::wheel_png, ArtworkData::wheel_pngSize)
{
}

void Wheel_LookAndFeel::drawLinearSliderBackground (juce::Graphics& g, int, int, int, int, float, float, float,
                                                    juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto stripHeight = getFilmStrip().getHeight();
    drawFrame (g, FilmStripFrames::forWheelValue (slider.getValue(), stripHeight), stripHeight / FilmStripFrames::continuousFrames);
}
