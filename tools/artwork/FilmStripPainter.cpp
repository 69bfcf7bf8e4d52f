/*
 * Builds film strips, tall images in which frame f starts at row f * frameHeight. A public method
 * allocates the strip, walks the frames and turns the index into an angle, a position or a value
 * from 0 to 1. A private helper then draws that state into the frame's rectangle, while the pole
 * selector draws its cells directly. Nothing clips the drawing to a frame, so a helper must stay
 * inside its rectangle or it would mark the neighbouring frame.
 */
#include "FilmStripPainter.h"
#include "FilmStripGeometry.h"

namespace
{
    constexpr int continuousFrames = 128;

    // Angles are in radians, clockwise from twelve o'clock. The arc and the rotation used below
    // follow the same convention, so one angle serves for all of them.
    juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angle)
    {
        return centre.getPointOnCircumference (radius, angle);
    }

    // The final argument clears the pixels to transparent, so whatever a frame does not paint lets
    // the panel show through.
    juce::Image strip (int width, int frameHeight, int frames)
    {
        return juce::Image (juce::Image::ARGB, width, frameHeight * frames, true);
    }
}

// Works outwards from the dial's width: the cap ends at 0.72 of the outer radius, the arc runs at
// 0.8 and the ticks span 0.86 to 1. Changing one fraction can make these rings collide.
void FilmStripPainter::drawKnobFrame (juce::Graphics& g, juce::Rectangle<float> dial, float angle,
                                      float startAngle, float endAngle) const
{
    const auto centre = dial.getCentre();
    const auto outer = dial.getWidth() * 0.5f;
    const auto body = outer * 0.72f;

    // Scale: eleven ticks, and an amber arc up to the value.
    g.setColour (style.frame.brighter (0.4f));
    for (int t = 0; t <= 10; ++t)
    {
        // Ten equal steps give eleven ticks, both ends included. With a 300 degree sweep they
        // stand 30 degrees apart and tick 5 points straight up.
        auto a = startAngle + (endAngle - startAngle) * (float) t / 10.0f;
        g.drawLine ({ onCircle (centre, outer * 0.86f, a), onCircle (centre, outer, a) }, 1.5f);
    }

    juce::Path arc;
    // The arc starts at the lowest angle, so in frame 0 it has no length and in the last frame it
    // spans the whole sweep.
    arc.addCentredArc (centre.x, centre.y, outer * 0.8f, outer * 0.8f, 0.0f, startAngle, angle, true);
    g.setColour (style.amber);
    g.strokePath (arc, juce::PathStrokeType (2.5f));

    // Body: a dark cap with a light rim, lit from above.
    auto cap = juce::Rectangle<float> (body * 2.0f, body * 2.0f).withCentre (centre);
    g.setGradientFill (juce::ColourGradient (style.knobBody.brighter (0.35f), centre.x, cap.getY(),
                                             style.knobBody.darker (0.6f), centre.x, cap.getBottom(), false));
    g.fillEllipse (cap);
    g.setColour (style.knobRim);
    g.drawEllipse (cap.reduced (0.5f), 1.5f);

    // Pointer: a white bar from near the centre to the rim.
    g.setColour (style.pointer);
    // The bar's width follows the cap's size but does not drop below 2.5 px, which keeps it
    // visible on small knobs.
    g.drawLine ({ onCircle (centre, body * 0.3f, angle), onCircle (centre, body * 0.92f, angle) }, juce::jmax (2.5f, body * 0.12f));
}

juce::Image FilmStripPainter::knob (int size, int frameHeight, float sweepDegrees) const
{
    auto image = strip (size, frameHeight, continuousFrames);
    juce::Graphics g (image);
    // The sweep is split evenly around twelve o'clock: 270 degrees becomes -135 to +135.
    const auto half = juce::degreesToRadians (sweepDegrees) * 0.5f;

    for (int f = 0; f < continuousFrames; ++f)
    {
        // The knob keeps clear of the strip along the frame's bottom, where its caption shows through.
        auto frame = juce::Rectangle<float> (0.0f, (float) (f * frameHeight), (float) size, (float) frameHeight);
        // Dividing by 127 instead of 128 makes the last frame land exactly on the end angle. A 300
        // degree sweep moves about 2.36 degrees per frame; the middle falls between frames 63 and
        // 64, at about -1.18 and +1.18 degrees.
        drawKnobFrame (g, FilmStripGeometry::knobDial (frame), -half + 2.0f * half * (float) f / (continuousFrames - 1), -half, half);
    }

    return image;
}

void FilmStripPainter::drawSwitchFrame (juce::Graphics& g, juce::Rectangle<float> frame, int positions, int selected) const
{
    using Geometry = FilmStripGeometry;
    const auto centre = Geometry::switchCentre (frame);
    const auto radius = Geometry::switchCapRadius;

    // The dots go down first, so the cap and the pointer lie over them wherever they meet.
    for (int p = 0; p < positions; ++p)
    {
        g.setColour (p == selected ? style.amber : style.frame.brighter (0.5f));
        g.fillEllipse (juce::Rectangle<float> (Geometry::dotDiameter, Geometry::dotDiameter)
                           .withCentre (Geometry::switchDot (frame, positions, p)));
    }

    auto cap = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);
    g.setGradientFill (juce::ColourGradient (style.knobBody.brighter (0.35f), centre.x, cap.getY(),
                                             style.knobBody.darker (0.6f), centre.x, cap.getBottom(), false));
    g.fillEllipse (cap);

    // The pointer: a tapered head reaching past the cap towards the chosen position.
    const auto angle = Geometry::switchAngle (positions, selected);
    const auto reach = Geometry::pointerReach;
    juce::Path head;
    // The head is modelled around the origin with its tip pointing up; the ellipse rounds off its
    // tail.
    head.addTriangle (-5.0f, 5.0f, 5.0f, 5.0f, 0.0f, -reach);
    head.addEllipse (-5.0f, -1.0f, 10.0f, 10.0f);
    g.setColour (style.knobRim.brighter (0.3f));
    // Rotation has to come before translation: it turns the head about the origin, which then
    // moves to the switch's centre. The other way round would swing the head away from the cap.
    g.fillPath (head, juce::AffineTransform::rotation (angle).translated (centre));
    g.setColour (style.pointer);
    g.drawLine ({ onCircle (centre, 2.0f, angle), onCircle (centre, reach - 4.0f, angle) }, 2.0f);
}

juce::Image FilmStripPainter::rotarySwitch (int positions) const
{
    constexpr int width = 76, frameHeight = 88;
    auto image = strip (width, frameHeight, positions);
    juce::Graphics g (image);

    // Frame p shows position p selected, so the strip has as many frames as positions: six give
    // 528 rows.
    for (int p = 0; p < positions; ++p)
        drawSwitchFrame (g, { 0.0f, (float) (p * frameHeight), (float) width, (float) frameHeight }, positions, p);

    return image;
}

void FilmStripPainter::drawWheelFrame (juce::Graphics& g, juce::Rectangle<float> frame, float value) const
{
    // The wheel leaves its frame's top to its caption and its bottom to the box under the pitch wheel.
    const auto area = FilmStripGeometry::wheelBody (frame);
    g.setColour (juce::Colours::black);
    g.fillRoundedRectangle (area, 4.0f);

    // Leaves a black border of 4 px at the sides and 6 px at top and bottom.
    auto wheelArea = area.reduced (4.0f, 6.0f);
    g.setColour (style.knobBody);
    g.fillRect (wheelArea);

    // Ridges that roll with the wheel; the index bar marks the value.
    const auto spacing = 9.0f, offset = std::fmod ((1.0f - value) * 60.0f, spacing);
    g.setColour (style.knobBody.brighter (0.25f));
    // The offset falls from 6 px at value 0 to 0 at value 1, wrapping every 9 px, so the ridges
    // roll upwards as the value grows. A ridge that starts just above the bottom spills less than
    // 2 px, into the black border.
    for (auto y = wheelArea.getY() + offset; y < wheelArea.getBottom(); y += spacing)
        g.fillRect (wheelArea.getX(), y, wheelArea.getWidth(), 2.0f);

    // Value 1 puts the bar's centre 4 px below the top and value 0 puts it 4 px above the bottom,
    // so the 4 px bar stays inside the wheel at both ends.
    const auto indexY = wheelArea.getY() + 4.0f + (1.0f - value) * (wheelArea.getHeight() - 8.0f);
    g.setColour (style.pointer);
    g.fillRect (wheelArea.getX(), indexY - 2.0f, wheelArea.getWidth(), 4.0f);
}

juce::Image FilmStripPainter::wheel() const
{
    constexpr int width = 32, frameHeight = 165;
    auto image = strip (width, frameHeight, continuousFrames);
    juce::Graphics g (image);

    // Frame 0 is value 0 and frame 127 is exactly 1, hence the divisor of one less than the frame
    // count.
    for (int f = 0; f < continuousFrames; ++f)
        drawWheelFrame (g, { 0.0f, (float) (f * frameHeight), (float) width, (float) frameHeight },
                        (float) f / (continuousFrames - 1));

    return image;
}

juce::Image FilmStripPainter::poleSelector() const
{
    constexpr int width = 154, frameHeight = 21, positions = 4;
    auto image = strip (width, frameHeight, positions);
    juce::Graphics g (image);
    g.setFont (style.font (13.0f));
    // The cast matters: 154 / 4 is 38.5, and whole-number division would leave 2 px unused at the
    // right.
    const auto cell = (float) width / positions;

    for (int f = 0; f < positions; ++f)
    {
        for (int p = 0; p < positions; ++p)
        {
            // Trimming 1.5 px from each side leaves a 3 px gap between neighbouring cells and
            // between stacked frames.
            auto area = juce::Rectangle<float> ((float) p * cell, (float) (f * frameHeight), cell, (float) frameHeight).reduced (1.5f);
            g.setColour (p == f ? style.amber : juce::Colours::black);
            g.fillRoundedRectangle (area, 3.0f);
            g.setColour (p == f ? juce::Colours::black : style.caption);
            g.drawText (juce::String (p + 1), area, juce::Justification::centred, false);
        }
    }

    return image;
}
