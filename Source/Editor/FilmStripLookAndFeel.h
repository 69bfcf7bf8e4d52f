#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A look-and-feel that draws a control as one frame of a vertical film strip, unscaled. */
class FilmStripLookAndFeel : public juce::LookAndFeel_V3
{
public:
    /** The frames, one under the other. */
    const juce::Image& getFilmStrip() const noexcept    { return filmStrip; }

protected:
    /** Decodes the strip once through the image cache, so several objects share it. */
    FilmStripLookAndFeel (const void* pngData, int pngSize);

    /** Copies the frame that starts at srcY to (0, destY) of the control. */
    void drawFrame (juce::Graphics& g, int srcY, int frameHeight, int destY = 0) const;

private:
    juce::Image filmStrip;
};
