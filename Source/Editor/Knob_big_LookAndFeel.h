/*
 * Hands the large knob artwork to the shared strip drawing and adds nothing else.
 */
#pragma once

#include "ArtworkData.h"
#include "KnobFilmStripLookAndFeel.h"

/** The large knobs. */
class Knob_big_LookAndFeel : public KnobFilmStripLookAndFeel
{
public:
    Knob_big_LookAndFeel() : KnobFilmStripLookAndFeel (ArtworkData::knob_big_png, ArtworkData::knob_big_pngSize) {}
};
