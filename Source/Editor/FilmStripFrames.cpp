/*
 * Turns a control's value into the pixel row where its frame begins: a frame number times the
 * frame height, normally held so that a whole frame fits.
 */
#include "FilmStripFrames.h"

#include <algorithm>

namespace
{
    int roundHalfAwayFromZero (double p)
    {
        if (! (p > -1.0e6 && p < 1.0e6))
            return p > 0 ? 1000000 : 0;   // out of any strip; NaN shows the first frame

        return (int) (p >= 0 ? p + 0.5 : p - 0.5);
    }
}

int FilmStripFrames::clampIntoStrip (int srcY, int stripHeight, int frameHeight)
{
    return std::clamp (srcY, 0, std::max (0, stripHeight - frameHeight));
}

int FilmStripFrames::forPosition (double position, int stripHeight)
{
    const auto frameHeight = stripHeight / continuousFrames;
    const float p = (float) position * (float) continuousFrames;
    // Position 1.0 gives frame 128, one past the last. With 64 px frames, row 8192 is therefore
    // held at 8128.
    return clampIntoStrip (frameHeight * roundHalfAwayFromZero (p), stripHeight, frameHeight);
}

int FilmStripFrames::forWheelValue (double value, int stripHeight)
{
    const auto frameHeight = stripHeight / continuousFrames;
    return clampIntoStrip (frameHeight * roundHalfAwayFromZero (value * continuousFrames), stripHeight, frameHeight);
}

int FilmStripFrames::forStep (double value, int stripHeight, int frames, bool clampIntoStripBounds)
{
    const auto frameHeight = stripHeight / frames;
    const double y = frameHeight * value;
    // With 21 px frames, value 2 gives row 42; NaN and huge values give row 0, as converting them
    // to int would be undefined.
    const auto srcY = (y > -1.0e9 && y < 1.0e9) ? (int) y : 0;
    return clampIntoStripBounds ? clampIntoStrip (srcY, stripHeight, frameHeight) : srcY;
}
