#pragma once

#include "ArtworkStyle.h"

/** Draws the editor's button images (each in an off and an on state), the tray and the icons. */
class ButtonPainter
{
public:
    explicit ButtonPainter (const ArtworkStyle& style) : style (style) {}

    /** 43 x 43: a square key with a lamp that lights when on. */
    juce::Image squareButton (bool on) const;
    /** 60 x 30: a frame open in the middle, so that the caption on the panel shows through. */
    juce::Image rectangleButton (bool on) const;
    /** 44 x 42: a round push button. */
    juce::Image phaseReset (bool on) const;
    /** 17 x 17 arrows of the preset stepper. */
    juce::Image arrow (bool up, bool on) const;
    /** 27 x 20 folder icon. */
    juce::Image folder() const;
    /** 37 x 20: the Setup page's on/off switch, its knob to the right on a lit track when on. */
    juce::Image onOffSwitch (bool on) const;
    /** 1024 x 52: the bar under the panel, whose chevron shows whether the lower panel is open. */
    juce::Image tray (bool open) const;

private:
    const ArtworkStyle& style;
};
