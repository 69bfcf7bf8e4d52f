/*
 * Hands the chickenhead_x4 image and its size to the shared rotary drawing, with 4 and false.
 */
#pragma once

#include "ArtworkData.h"
#include "RotarySwitchLookAndFeel.h"

/** The 4-position rotary switches. */
class Chickenhead_x4_LookAndFeel : public RotarySwitchLookAndFeel
{
public:
    Chickenhead_x4_LookAndFeel() : RotarySwitchLookAndFeel (ArtworkData::chickenhead_x4_png, ArtworkData::chickenhead_x4_pngSize, 4, false) {}
};
