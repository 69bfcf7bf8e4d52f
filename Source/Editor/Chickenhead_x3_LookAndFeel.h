/*
 * Hands the chickenhead_x3 image and its size to the shared rotary drawing, with 3 and true.
 */
#pragma once

#include "ArtworkData.h"
#include "RotarySwitchLookAndFeel.h"

/** The 3-position rotary switches. */
class Chickenhead_x3_LookAndFeel : public RotarySwitchLookAndFeel
{
public:
    Chickenhead_x3_LookAndFeel() : RotarySwitchLookAndFeel (ArtworkData::chickenhead_x3_png, ArtworkData::chickenhead_x3_pngSize, 3, true) {}
};
