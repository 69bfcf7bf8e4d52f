#pragma once

/** Which frame of a vertical film strip a control shows: the top row (srcY) of that frame. */
class FilmStripFrames
{
public:
    static constexpr int continuousFrames = 128;

    /** Knobs: the slider's proportional position x 128 in single precision, rounded half away
        from zero, kept inside the strip. */
    static int forPosition (double position, int stripHeight);
    /** The wheel drawn as a linear slider: its value x 128 in double precision, same rounding. */
    static int forWheelValue (double value, int stripHeight);
    /** Switches and the pole selector: frame height x value, truncated; optionally kept inside the strip. */
    static int forStep (double value, int stripHeight, int frames, bool clampIntoStrip);

private:
    static int clampIntoStrip (int srcY, int stripHeight, int frameHeight);
};
