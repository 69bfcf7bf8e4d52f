/*
 * Hands the chickenhead_x6 image and its size to the shared rotary drawing, with 6 and false.
 */
#pragma once

#include "ArtworkData.h"
#include "RotarySwitchLookAndFeel.h"

/** The 6-position rotary switches. */
class Chickenhead_x6_LookAndFeel : public RotarySwitchLookAndFeel
{
public:
    Chickenhead_x6_LookAndFeel() : RotarySwitchLookAndFeel (ArtworkData::chickenhead_x6_png, ArtworkData::chickenhead_x6_pngSize, 6, false) {}
};
