#pragma once

#include "EditorControlTable.h"

/** Where the film strips draw inside a control's frame. The artwork tool draws by it, and the
    panel layout keeps every printed text clear of what it draws. */
struct FilmStripGeometry
{
    /** A knob's dial with its ticks: the circle inside this square, above the caption strip. */
    static juce::Rectangle<float> knobDial (juce::Rectangle<float> frame)
    {
        const auto area = frame.withTrimmedBottom ((float) EditorControlTable::captionStrip);
        const auto outer = juce::jmin (area.getWidth(), area.getHeight()) * 0.5f - 2.0f;
        return juce::Rectangle<float> (outer * 2.0f, outer * 2.0f).withCentre (area.getCentre());
    }

    // A rotary switch is a cap with a pointer inside a ring of position dots; its legends lie outside the ring.
    static constexpr float switchCapRadius = 13.0f, pointerReach = 19.0f, dotRing = 24.0f, dotDiameter = 5.0f;

    static juce::Point<float> switchCentre (juce::Rectangle<float> frame)
    {
        return { frame.getCentreX(), frame.getY() + 44.0f };
    }

    /** Positions lie 45 degrees apart, centred on the top; 0 is up, clockwise. */
    static float switchAngle (int positions, int index)
    {
        return ((float) index - (float) (positions - 1) * 0.5f) * juce::degreesToRadians (45.0f);
    }

    static juce::Point<float> switchDot (juce::Rectangle<float> frame, int positions, int index)
    {
        return switchCentre (frame).getPointOnCircumference (dotRing, switchAngle (positions, index));
    }

    /** A square key's body, inside a black rim `keyRim` wide: low in its 43 px image, so that a caption
        can sit in the image's top, clear of the knob captions above a row of keys. */
    static juce::Rectangle<float> squareKey (juce::Rectangle<float> frame)
    {
        return { frame.getX() + 8.0f, frame.getY() + 14.5f, 27.0f, 27.0f };
    }

    static constexpr float keyRim = 1.5f;

    /** A wheel's body: its frame less a strip at the top, where its caption sits, and one at the
        bottom, where the box under the pitch wheel and its caption sit. */
    static juce::Rectangle<float> wheelBody (juce::Rectangle<float> frame)
    {
        return frame.withTrimmedTop (16.0f).withTrimmedBottom (30.0f);
    }
};
