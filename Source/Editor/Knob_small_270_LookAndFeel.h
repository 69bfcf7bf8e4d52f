#pragma once

#include "ArtworkData.h"
#include "KnobFilmStripLookAndFeel.h"

/** The small knobs of the mixer's sweep. */
class Knob_small_270_LookAndFeel : public KnobFilmStripLookAndFeel
{
public:
    Knob_small_270_LookAndFeel() : KnobFilmStripLookAndFeel (ArtworkData::knob_small_270_png, ArtworkData::knob_small_270_pngSize) {}
};
