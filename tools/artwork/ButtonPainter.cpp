/*
 * Paints the editor's buttons, icons and tray bar as separate images. The methods share only the
 * style and keep nothing between calls, so they can be called in any order. Apart from the arrows,
 * which ArtworkStyle builds, a method starts from a transparent image and paints back to front;
 * pixels it leaves alone stay see-through. The flags choose the lit or unlit colours, or which way
 * a triangle points.
 */
#include "ButtonPainter.h"
#include "FilmStripGeometry.h"

juce::Image ButtonPainter::squareButton (bool on) const
{
    juce::Image image (juce::Image::ARGB, 43, 43, true);
    juce::Graphics g (image);
    const auto key = FilmStripGeometry::squareKey ({ 0.0f, 0.0f, 43.0f, 43.0f });
    style.paintKey (g, key, FilmStripGeometry::keyRim, 5.0f, 4.0f);

    // Centred 8 px below the key's top and 7 px high, so the lamp covers 4.5 to 11.5 px below that
    // edge.
    auto lamp = juce::Rectangle<float> (14.0f, 7.0f).withCentre ({ key.getCentreX(), key.getY() + 8.0f });
    g.setColour (on ? style.amber : juce::Colours::black.withAlpha (0.7f));
    g.fillRoundedRectangle (lamp, 2.0f);

    if (on)
    {
        // The glow is a 2 px line drawn 2 px outside the lamp, so it covers the band from 1 to 3
        // px beyond the lamp's edge.
        g.setColour (style.amber.withAlpha (0.35f));
        g.drawRoundedRectangle (lamp.expanded (2.0f), 3.0f, 2.0f);
    }

    return image;
}

juce::Image ButtonPainter::rectangleButton (bool on) const
{
    juce::Image image (juce::Image::ARGB, 60, 30, true);
    juce::Graphics g (image);
    g.setColour (on ? style.amber : style.knobRim);
    // The outline is centred on the rectangle's edge. At the lit width of 2.5 it reaches 1.25 px
    // outwards, from 58.5 to 59.75, and still fits the 60 px image.
    g.drawRoundedRectangle (juce::Rectangle<float> (1.5f, 1.5f, 57.0f, 27.0f), 4.0f, on ? 2.5f : 1.5f);
    return image;
}

juce::Image ButtonPainter::phaseReset (bool on) const
{
    juce::Image image (juce::Image::ARGB, 44, 42, true);
    juce::Graphics g (image);
    auto cap = juce::Rectangle<float> (32.0f, 32.0f).withCentre ({ 22.0f, 21.0f });
    g.setColour (juce::Colours::black);
    g.fillEllipse (cap.expanded (2.0f));
    g.setColour (on ? style.amber : style.knobBody);
    g.fillEllipse (cap);
    return image;
}

juce::Image ButtonPainter::arrow (bool up, bool on) const
{
    // The two boxes mirror each other in the 17 px height: rows 3 to 13 for up, 4 to 14 for down.
    const juce::Rectangle<float> box (2.0f, up ? 3.0f : 4.0f, 13.0f, 10.0f);
    return ArtworkStyle::arrowImage (17, 17, box, up, on ? style.amber : style.caption);
}

juce::Image ButtonPainter::folder() const
{
    juce::Image image (juce::Image::ARGB, 27, 20, true);
    juce::Graphics g (image);
    g.setColour (style.amber);
    g.fillRoundedRectangle (2.0f, 2.0f, 10.0f, 5.0f, 1.5f);
    // Starts at y 5 while the tab ends at y 7, so the overlap hides the tab's rounded lower
    // corners.
    g.fillRoundedRectangle (2.0f, 5.0f, 23.0f, 13.0f, 2.0f);
    return image;
}

juce::Image ButtonPainter::tray (bool open) const
{
    juce::Image image (juce::Image::ARGB, 1024, 52, true);
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (style.panelLight, 0.0f, 0.0f, style.panel.darker (0.5f), 0.0f, 52.0f, false));
    // Only the top 40 of the 52 rows are filled, and the rest stay transparent. The gradient is
    // set for 52, so the bar ends before reaching its darkest tone.
    g.fillRect (0, 0, 1024, 40);
    g.setColour (style.frame);
    g.drawHorizontalLine (0, 0.0f, 1024.0f);

    // The chevron sits under the expand button, in the middle of the bar.
    juce::Path chevron;
    const auto cx = 511.5f, cy = 20.0f;
    // Open points the tip up and closed points it down; the legend beside it changes with the same
    // flag.
    if (open)
        chevron.addTriangle (cx - 9.0f, cy + 4.0f, cx + 9.0f, cy + 4.0f, cx, cy - 6.0f);
    else
        chevron.addTriangle (cx - 9.0f, cy - 5.0f, cx + 9.0f, cy - 5.0f, cx, cy + 5.0f);

    g.setColour (style.amber);
    g.fillPath (chevron);
    g.setColour (style.caption);
    g.setFont (style.font (13.0f));
    g.drawText (open ? "LESS" : "MORE", juce::Rectangle<float> (cx + 14.0f, 12.0f, 60.0f, 16.0f), juce::Justification::centredLeft, false);
    g.setFont (style.font (16.0f));
    g.drawText ("QUOR TEMBREL", juce::Rectangle<float> (24.0f, 10.0f, 300.0f, 20.0f), juce::Justification::centredLeft, false);
    return image;
}

juce::Image ButtonPainter::onOffSwitch (bool on) const
{
    juce::Image image (juce::Image::ARGB, 37, 20, true);
    juce::Graphics g (image);
    auto track = juce::Rectangle<float> (1.0f, 2.0f, 35.0f, 16.0f);

    g.setColour (on ? juce::Colour (0xff3fa9f5) : juce::Colour (0xff2a2a2a));
    // A corner radius of half the height turns the track into a pill with semicircular ends.
    g.fillRoundedRectangle (track, track.getHeight() / 2.0f);
    g.setColour (juce::Colour (0xff8a8a8a));
    g.drawRoundedRectangle (track, track.getHeight() / 2.0f, 1.0f);

    // The track runs from x 1 to 36, so the knob's centre is at 28 when on and 9 when off. With a
    // radius of 7 set 8 px in, it keeps a 1 px margin from the track's end.
    auto knob = juce::Rectangle<float> (14.0f, 14.0f).withCentre ({ on ? track.getRight() - 8.0f : track.getX() + 8.0f, track.getCentreY() });
    g.setColour (on ? juce::Colours::white : juce::Colour (0xffbdbdbd));
    g.fillEllipse (knob);
    return image;
}
