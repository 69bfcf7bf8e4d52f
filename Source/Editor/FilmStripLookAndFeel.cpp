/*
 * Copies one frame with equal source and target sizes, so nothing is scaled; a strip that did not
 * decode draws nothing.
 */
#include "FilmStripLookAndFeel.h"

FilmStripLookAndFeel::FilmStripLookAndFeel (const void* pngData, int pngSize)
    : filmStrip (juce::ImageCache::getFromMemory (pngData, pngSize))
{
}

void FilmStripLookAndFeel::drawFrame (juce::Graphics& g, int srcY, int frameHeight, int destY) const
{
    if (! filmStrip.isValid())
        return;

    const auto width = filmStrip.getWidth();
    g.drawImage (filmStrip, 0, destY, width, frameHeight, 0, srcY, width, frameHeight);
}
