/*
 * Shows a rotary slider as the strip frame nearest its proportional position; the angles and
 * bounds are ignored, so the artwork alone sets the look.
 */
#include "KnobFilmStripLookAndFeel.h"
#include "FilmStripFrames.h"

void KnobFilmStripLookAndFeel::drawRotarySlider (juce::Graphics& g, int, int, int, int, float sliderPosProportional,
                                                 float, float, juce::Slider&)
{
    g.setColour (juce::Colours::black);
    const auto stripHeight = getFilmStrip().getHeight();
    drawFrame (g, FilmStripFrames::forPosition (sliderPosProportional, stripHeight),
               stripHeight / FilmStripFrames::continuousFrames);
}
