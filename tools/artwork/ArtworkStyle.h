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
};
