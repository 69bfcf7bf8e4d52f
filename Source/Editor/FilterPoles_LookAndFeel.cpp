/*
 * Draws the whole pole selector in the slider's background step, since its thumb step is empty.
 * The strip's height divided by four is one frame, so value 3 shows the last frame.
 */
#include "FilterPoles_LookAndFeel.h"
#include "ArtworkData.h"
#include "FilmStripFrames.h"

FilterPoles_LookAndFeel::FilterPoles_LookAndFeel()
    : FilmStripLookAndFeel (ArtworkData::filter_select_list_png, ArtworkData::filter_select_list_pngSize)
{
}

void FilterPoles_LookAndFeel::drawLinearSliderBackground (juce::Graphics& g, int, int, int, int, float, float, float,
                                                          juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto stripHeight = getFilmStrip().getHeight();
    drawFrame (g, FilmStripFrames::forStep (slider.getValue(), stripHeight, positions, true), stripHeight / positions, frameTop);
}
