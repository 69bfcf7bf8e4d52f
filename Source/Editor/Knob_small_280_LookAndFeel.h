#pragma once

#include "ArtworkData.h"
#include "KnobFilmStripLookAndFeel.h"

/** The small knobs of the wider sweep. */
class Knob_small_280_LookAndFeel : public KnobFilmStripLookAndFeel
{
public:
    Knob_small_280_LookAndFeel() : KnobFilmStripLookAndFeel (ArtworkData::knob_small_280_png, ArtworkData::knob_small_280_pngSize) {}
};
