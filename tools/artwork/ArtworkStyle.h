#pragma once

#include <juce_graphics/juce_graphics.h>

/** The panel's palette and typeface, shared by every painter of the artwork tool. */
struct ArtworkStyle
{
    juce::Font labelFont;   // League Spartan, for captions and titles

    static inline const juce::Colour panel { 0xff1c1e21 }, panelLight { 0xff2a2d31 }, frame { 0xff454950 },
                                     caption { 0xffe2e2e2 }, title { 0xffffbf00 }, amber { 0xffffb000 },
                                     knobBody { 0xff34373c }, knobRim { 0xff6c7178 }, pointer { 0xfff4f4f4 },
                                     display { 0xff0b0d0b };

    juce::Font font (float height) const    { return labelFont.withHeight (height); }

    /** A push key's body lit from above, inside a black rim `rim` wider than `key`. */
    void paintKey (juce::Graphics& g, juce::Rectangle<float> key, float rim, float rimCorner, float corner) const
    {
        g.setColour (juce::Colours::black);
        g.fillRoundedRectangle (key.expanded (rim), rimCorner);
        g.setGradientFill (juce::ColourGradient (knobBody.brighter (0.3f), 0.0f, key.getY(),
                                                 knobBody.darker (0.4f), 0.0f, key.getBottom(), false));
        g.fillRoundedRectangle (key, corner);
    }

    /** An image of `width` x `height` holding one triangle that fills `box`, tip up or down. */
    static juce::Image arrowImage (int width, int height, juce::Rectangle<float> box, bool up, juce::Colour colour)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        juce::Path triangle;
        const auto base = up ? box.getBottom() : box.getY(), tip = up ? box.getY() : box.getBottom();
        triangle.addTriangle (box.getX(), base, box.getRight(), base, box.getCentreX(), tip);
        g.setColour (colour);
        g.fillPath (triangle);
        return image;
    }
};
