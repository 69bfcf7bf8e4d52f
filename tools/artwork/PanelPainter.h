#pragma once

#include "ArtworkStyle.h"
#include "PanelLayout.h"

/** Draws the two 1024 x 686 backgrounds from the panel layout: the section frames with their
    titles, the preset display, and every caption and switch legend, where the controls will lie. */
class PanelPainter
{
public:
    PanelPainter (const ArtworkStyle& style, const PanelLayout& layout) : style (style), layout (layout) {}

    /** The whole panel, seen in the expanded view, with the open tray under it. */
    juce::Image openView (const juce::Image& trayOpen) const;
    /** The upper panel with the closed tray under it, drawn over the open view in the collapsed view.
        The backgrounds carry the tray's picture because the tray button itself is faded out once
        the view has been collapsed. */
    juce::Image closedView (const juce::Image& trayClosed) const;

private:
    juce::Image panelWithTray (const juce::Image& tray, int trayTop) const;
    void paintPanel (juce::Graphics&, int height) const;
    void paintSection (juce::Graphics&, const PanelSection&) const;
    void paintText (juce::Graphics&, const PanelText&) const;
    void paintPresetDisplay (juce::Graphics&) const;

    const ArtworkStyle& style;
    const PanelLayout& layout;
};
