#pragma once

#include "ArtworkStyle.h"

/** Draws the film strips of the knobs, switches, wheels and pole selector: every frame of a
    control stacked top to bottom, at the sizes the editor's look-and-feels expect. */
class FilmStripPainter
{
public:
    explicit FilmStripPainter (const ArtworkStyle& style) : style (style) {}

    /** A knob of `size` x `frameHeight` whose pointer sweeps `sweepDegrees` over 128 frames. */
    juce::Image knob (int size, int frameHeight, float sweepDegrees) const;
    /** A pointer knob with one frame per position, 76 x 88. */
    juce::Image rotarySwitch (int positions) const;
    /** A 32 x 165 wheel over 128 frames, from bottom (0) to top (1). */
    juce::Image wheel() const;
    /** Four 154 x 21 frames, each lighting one of the pole counts. */
    juce::Image poleSelector() const;

private:
    void drawKnobFrame (juce::Graphics&, juce::Rectangle<float> dial, float angle, float startAngle, float endAngle) const;
    void drawSwitchFrame (juce::Graphics&, juce::Rectangle<float> frame, int positions, int selected) const;
    void drawWheelFrame (juce::Graphics&, juce::Rectangle<float> frame, float value) const;

    const ArtworkStyle& style;
};
