/*
 * Places the titles, captions and switch legends of the panel background and lists the areas that
 * controls draw, so that text can be kept clear of them. The constructor does all the placing once
 * and in a fixed order: titles and captions first, then the shared baselines, then the legends,
 * which must fit around everything placed before them. Texts and shapes point back to rows of the
 * control table, and those addresses serve as identity, so the table has to stay put while a
 * layout is in use. Shapes, frames and sections are recomputed from the table at each call.
 */
#include "PanelLayout.h"
#include "FilmStripGeometry.h"

#include <iterator>
#include <optional>

namespace
{
    using Box = juce::Rectangle<float>;

    /** Option texts too long to print beside a switch position, and what the panel prints instead. */
    const std::pair<const char*, const char*> shortForms[] = {
        { "Linear Constant Rate", "RATE" }, { "Linear Constant Time", "TIME" }, { "Exponential", "EXP" },
        { "Triangle LFO", "TRI" }, { "Square LFO", "SQR" }, { "Saw LFO", "SAW" }, { "Ramp LFO", "RAMP" },
        { "S&H LFO", "S&H" }, { "Filter Envelope", "ENV" },
        { "Osc1 only", "OSC1" }, { "Osc2 only", "OSC2" }, { "Both Osc1 &Osc2", "1+2" },
        { "Low (.01Hz \xe2\x80\x93 10Hz)", "LOW" }, { "Mid (.1Hz \xe2\x80\x93 100Hz)", "MID" },
        { "High (1Hz \xe2\x80\x93 1kHz)", "HIGH" },
        { "GateCV", "GATE" }, { "Keys&Gate", "BOTH" },
    };

    // Strict comparison: an area exactly `radius` away does not touch.
    bool circleTouches (juce::Point<float> centre, float radius, Box area)
    {
        // Clamping the centre into the area gives the area's nearest point. For a centre at (10,
        // 10) and an area from (15, 5) to (25, 20) that is (15, 10), 5 px away, so a radius of 6
        // touches and one of 5 does not.
        const auto nearest = juce::Point<float> (juce::jlimit (area.getX(), area.getRight(), centre.x),
                                                 juce::jlimit (area.getY(), area.getBottom(), centre.y));
        return nearest.getDistanceFrom (centre) < radius;
    }

    // These controls lie on the preset display, which shapes() enters as one rectangle in their
    // place.
    bool isDisplayPart (const ControlSpec& c)
    {
        for (auto* member : { "presetSelector", "presetNameLabel", "presetUpButton", "presetDownButton", "presetSourceButton" })
            if (juce::String (c.member) == member)
                return true;

        return false;
    }

    /** Controls the background lies under in both views; the tray and the expand button move with the view. */
    bool isPanelControl (const ControlSpec& c)
    {
        return ! c.hidden && juce::String (c.member) != "trayButton" && juce::String (c.member) != "expandViewButton";
    }

    /** Where a control whose drawing leaves its frame's top to the caption starts drawing. */
    float topOfDrawing (const ControlSpec& c)
    {
        // For a key this is 14.5 - 1.5 = 13 px below the frame's top, for a wheel 16 px. Any kind
        // other than a vertical slider is measured as a square key.
        const auto bounds = c.bounds().toFloat();
        return c.kind == ControlKind::linearVertical ? FilmStripGeometry::wheelBody (bounds).getY()
                                                     : FilmStripGeometry::squareKey (bounds).getY() - FilmStripGeometry::keyRim;
    }

    // Both ends of the range count: 0 to 3 gives four positions.
    int positionsOf (const ControlSpec& c)
    {
        return (int) (c.maximum - c.minimum) + 1;
    }
}

//==============================================================================
bool PanelShape::touches (juce::Rectangle<float> area, float gap) const
{
    // The radius comes from the width alone, so a round shape needs a square box.
    if (round)
        return circleTouches (box.getCentre(), box.getWidth() * 0.5f + gap, area);

    return box.expanded (gap).intersects (area);
}

//==============================================================================
PanelLayout::PanelLayout (const juce::Font& captionFace, const QuorParametersManager& parameters)
    : face (captionFace)
{
    // Legends are tested against the texts already stored, so captions must have reached their
    // final baselines before the first legend is placed. Each switch's legends then also block
    // those of later switches in the table.
    addTitles();
    addCaptions();
    alignRows();

    for (const auto& control : EditorControlTable::controls())
        if (control.kind == ControlKind::rotarySwitch && ! control.hidden)
            addLegends (control, parameters.getOptionTexts (parameters.getParameterIDFromName (parameterOf (control))));
}

PanelText PanelLayout::makeText (PanelText::Kind kind, const juce::String& text, float height, const ControlSpec* control) const
{
    // The box starts at the origin with only its size set; the caller positions it.
    const auto width = face.withHeight (height).getStringWidthFloat (text);
    return { kind, text, { width, height }, height, control };
}

void PanelLayout::addTitles()
{
    for (const auto& section : EditorControlTable::sections())
    {
        // An untitled section prints nothing but still bounds the controls inside it.
        if (*section.title == 0)
            continue;

        auto title = makeText (PanelText::Kind::title, section.title, titleHeight, nullptr);
        const auto frame = frameOf (section);
        // The title's top lies 2.5 px under the frame line: a section at y = 100 has its frame at
        // 103 and its title from 105.5 to 117.5.
        title.box = title.box.withCentre ({ frame.getCentreX(), frame.getY() + 2.5f + titleHeight * 0.5f });
        texts.push_back (title);
    }
}

void PanelLayout::addCaptions()
{
    for (const auto& control : EditorControlTable::controls())
    {
        if (! isPanelControl (control) || *control.caption == 0)
            continue;

        auto caption = makeText (PanelText::Kind::caption, control.caption, captionHeight, &control);
        const auto bounds = control.bounds().toFloat();
        const auto strip = (float) EditorControlTable::captionStrip;
        auto& box = caption.box;
        // Centres the caption both ways. The cases below change only y, which is why `inside` has
        // nothing to do.
        box.setCentre (bounds.getCentre());

        switch (control.captionPlace)
        {
            case CaptionPlace::inside:      break;
            case CaptionPlace::below:       box.setY (bounds.getBottom() + clearance); break;
            case CaptionPlace::above:       box.setY (bounds.getY() - clearance - box.getHeight()); break;
            // Centres the text in the strip: with a 12 px strip and an 11 px caption, half a pixel
            // stays free above and below.
            case CaptionPlace::bottomEdge:  box.setY (bounds.getBottom() - (strip + box.getHeight()) * 0.5f); break;
            // On a square key the drawing starts at 13, so the caption runs from 0.5 to 11.5 px
            // below the frame's top.
            case CaptionPlace::topEdge:     box.setY (topOfDrawing (control) - clearance - 0.5f - box.getHeight()); break;
        }

        // A caption wider than its control stays inside the control's section.
        if (auto* section = sectionOf (control))
        {
            const auto inside = insideOf (*section);
            // The inner jmax keeps the limits in order when the caption is wider than the space.
            // With an inside from 100 to 180 and a 90 px caption both limits become 100, so it
            // starts at the left edge and runs over on the right.
            box.setX (juce::jlimit (inside.getX(), juce::jmax (inside.getX(), inside.getRight() - box.getWidth()), box.getX()));
        }

        texts.push_back (caption);
    }
}

void PanelLayout::alignRows()
{
    // Captions of one row (placed alike, a few pixels apart, in one section) share the row's baseline:
    // the lowest one's, or the highest one's for captions above their controls.
    constexpr float rowTolerance = 4.0f;

    // Boxes move in place, so later captions compare themselves with ones already moved. A row
    // whose spread is within the tolerance still ends on one line: captions below their controls
    // at 100 and 103 both end at 103.
    for (auto& text : texts)
    {
        // The kind is tested first because a title has no control to look at.
        if (text.kind != PanelText::Kind::caption || text.control->captionPlace == CaptionPlace::inside)
            continue;

        const auto above = text.control->captionPlace == CaptionPlace::above;
        auto y = text.box.getY();

        for (const auto& other : texts)
        {
            // Two captions outside every section both yield nullptr here and so count as sharing
            // one.
            if (other.kind == PanelText::Kind::caption && other.control->captionPlace == text.control->captionPlace
                 && std::abs (other.box.getY() - text.box.getY()) <= rowTolerance
                 && sectionOf (*other.control) == sectionOf (*text.control))
                y = above ? juce::jmin (y, other.box.getY()) : juce::jmax (y, other.box.getY());
        }

        text.box.setY (y);
    }
}

// Expects a table row itself, not a copy, since its parts are found by address, and a switch that
// lies wholly inside a section, since the section is dereferenced.
void PanelLayout::addLegends (const ControlSpec& control, const juce::StringArray& options)
{
    const auto frame = control.bounds().toFloat();
    const auto positions = positionsOf (control);
    const auto inside = insideOf (*sectionOf (control));
    const auto drawn = shapes();
    std::vector<PanelShape> ownParts;
    std::copy_if (drawn.begin(), drawn.end(), std::back_inserter (ownParts), [&] (const PanelShape& shape) { return shape.control == &control; });

    // Used to push a legend outwards; the other controls' parts are left to the final check, so
    // they cannot drive it further away.
    auto touchesOwnPart = [&] (Box box)
    {
        return std::any_of (ownParts.begin(), ownParts.end(), [&] (const PanelShape& shape) { return shape.touches (box, clearance); });
    };

    auto touchesDrawnPart = [&] (Box box)
    {
        return std::any_of (drawn.begin(), drawn.end(), [&] (const PanelShape& shape) { return shape.touches (box, clearance); });
    };

    auto touchesText = [&] (Box box)
    {
        return std::any_of (texts.begin(), texts.end(), [&] (const PanelText& text) { return text.box.expanded (clearance).intersects (box); });
    };

    // A legend nearer to another position's dot would be read as that position's. On a tie the
    // lower index wins.
    auto nearestDot = [&] (juce::Point<float> point)
    {
        int nearest = 0;
        for (int p = 1; p < positions; ++p)
            if (point.getDistanceFrom (FilmStripGeometry::switchDot (frame, positions, p))
                 < point.getDistanceFrom (FilmStripGeometry::switchDot (frame, positions, nearest)))
                nearest = p;
        return nearest;
    };

    for (int p = 0; p < positions; ++p)
    {
        // StringArray gives an empty string for an index past its end, so a position without an
        // option gets an empty legend.
        auto legend = makeText (PanelText::Kind::legend, legendOf (options[p]), legendHeight, &control);
        const auto dot = FilmStripGeometry::switchDot (frame, positions, p);
        const auto radial = FilmStripGeometry::switchAngle (positions, p);
        std::optional<Box> chosen;

        // Beside its dot, on the side away from the switch's centre; where that finds no room, turned
        // around the dot 20 degrees at a time, one way then the other. Where nothing fits, the first
        // place is kept and the layout's tests tell which legend found no room.
        for (int turn = 0; turn <= 8; ++turn)
        {
            // Turns 0 to 8 give 0, +20, -20, +40, -40 and so on to -80 degrees from the radial
            // direction.
            const auto angle = radial + juce::degreesToRadians (20.0f) * (float) ((turn + 1) / 2) * (turn % 2 == 0 ? -1.0f : 1.0f);
            // Angle 0 points up and y grows downwards, hence the negated cosine.
            const auto outward = juce::Point<float> (std::sin (angle), -std::cos (angle));
            const auto anchor = dot + outward * (FilmStripGeometry::dotDiameter * 0.5f + clearance);
            // Slides the box so that it lies beyond the anchor: pointing right puts its left edge
            // there, pointing left its right edge, and straight up centres it with its bottom on
            // the anchor.
            auto box = legend.box.withPosition (anchor.x - legend.box.getWidth() * (1.0f - outward.x) * 0.5f,
                                                anchor.y - legend.box.getHeight() * (1.0f - outward.y) * 0.5f);

            // Leaving the section also ends the loop, so it terminates even if the box never gets
            // clear; the test below then rejects that place.
            while (touchesOwnPart (box) && inside.intersects (box))
                box += outward * 0.5f;

            if (! chosen)
                chosen = box;

            if (inside.contains (box) && ! touchesDrawnPart (box) && ! touchesText (box) && nearestDot (box.getCentre()) == p)
            {
                chosen = box;
                break;
            }
        }

        legend.box = *chosen;
        // Stored at once, so that the next position's legend avoids this one.
        texts.push_back (legend);
    }
}

//==============================================================================
std::vector<PanelShape> PanelLayout::shapes()
{
    std::vector<PanelShape> result { { presetDisplay(), false, nullptr } };

    for (const auto& control : EditorControlTable::controls())
    {
        if (! isPanelControl (control) || isDisplayPart (control))
            continue;

        const auto bounds = control.bounds().toFloat();

        switch (control.kind)
        {
            // A 40 by 52 px frame leaves 40 by 40 above the caption strip, hence a dial 36 px
            // across and a circle of 38 here.
            case ControlKind::knob:
                // The ticks' stroke reaches a little past the dial.
                result.push_back ({ FilmStripGeometry::knobDial (bounds).expanded (1.0f), true, &control });
                break;

            case ControlKind::rotarySwitch:
            {
                // A full circle of the pointer's reach covers the pointer at every position, and
                // the cap within it.
                const auto reach = FilmStripGeometry::pointerReach;
                result.push_back ({ Box (reach * 2.0f, reach * 2.0f).withCentre (FilmStripGeometry::switchCentre (bounds)), true, &control });

                for (int p = 0; p < positionsOf (control); ++p)
                {
                    const auto dot = FilmStripGeometry::dotDiameter;
                    result.push_back ({ Box (dot, dot).withCentre (FilmStripGeometry::switchDot (bounds, positionsOf (control), p)), true, &control });
                }
                break;
            }

            case ControlKind::linearVertical:
                result.push_back ({ FilmStripGeometry::wheelBody (bounds), false, &control });
                break;

            case ControlKind::imageButton:
                // A square key fills only part of its image. Taking the whole image would make the
                // caption in its top count as touching the key.
                result.push_back ({ control.art == ButtonArt::square
                                        ? FilmStripGeometry::squareKey (bounds).expanded (FilmStripGeometry::keyRim) : bounds,
                                    false, &control });
                break;

            case ControlKind::textButton:
            case ControlKind::comboBox:
            case ControlKind::label:
            case ControlKind::linearHorizontal:
            case ControlKind::librarianSlot:
                result.push_back ({ bounds, false, &control });
                break;
        }
    }

    return result;
}

juce::Rectangle<float> PanelLayout::frameOf (const PanelSection& section)
{
    return section.bounds().toFloat().reduced (3.0f);
}

// Texts end up 3 + 0.6 + 1 = 4.6 px inside the section's bounds on each side.
juce::Rectangle<float> PanelLayout::insideOf (const PanelSection& section)
{
    // The frame's stroke is 1.2 px wide, centred on the frame.
    return frameOf (section).reduced (0.6f + clearance);
}

const PanelSection* PanelLayout::sectionHolding (juce::Rectangle<float> area)
{
    for (const auto& section : EditorControlTable::sections())
        if (insideOf (section).contains (area))
            return &section;

    return nullptr;
}

// Tests the section's full bounds, not the text space, so a control may reach over the frame line.
// The first match wins.
const PanelSection* PanelLayout::sectionOf (const ControlSpec& control)
{
    for (const auto& section : EditorControlTable::sections())
        if (section.bounds().contains (control.bounds()))
            return &section;

    return nullptr;
}

juce::Rectangle<float> PanelLayout::presetDisplay()
{
    // From just inside the section's frame to past the arrows, a little taller than the selector.
    const auto* selector = EditorControlTable::findMember ("presetSelector");
    // Both rows must exist, and the selector must lie in a section, because the results are used
    // unchecked.
    const auto* downArrow = EditorControlTable::findMember ("presetDownButton");
    const auto left = std::ceil (insideOf (*sectionOf (*selector)).getX());
    // withX moves the box and keeps its width, so the right edge has to be set after it.
    return selector->bounds().toFloat().withX (left).withRight ((float) downArrow->bounds().getRight() + 5.0f).expanded (0.0f, 5.0f);
}

juce::String PanelLayout::parameterOf (const ControlSpec& control)
{
    // Envelope widgets are found by their member instead, because they serve two envelopes; the
    // filter's parameter stands for both.
    if (*control.name != 0)
        return control.name;

    for (const auto& widget : EditorControlTable::envelopeWidgets())
        if (juce::String (widget.member) == control.member)
            return juce::String ("FilterEG") + widget.suffix;

    return {};
}

juce::String PanelLayout::legendOf (const juce::String& optionText)
{
    // The match is exact, including case. The table's texts hold UTF-8 dashes and must be decoded
    // as such to compare equal.
    for (const auto& [text, legend] : shortForms)
        if (optionText == juce::String (juce::CharPointer_UTF8 (text)))
            return legend;

    // Anything without a short form is printed in capitals, "Off" as "OFF".
    return optionText.toUpperCase();
}

juce::StringArray PanelLayout::shortenedOptionTexts()
{
    juce::StringArray result;

    for (const auto& form : shortForms)
        result.add (juce::String (juce::CharPointer_UTF8 (form.first)));

    return result;
}
