#pragma once

#include "ArtworkStyle.h"
#include "EditorControlTable.h"

/** Draws the two 1024 x 686 backgrounds from the editor's control table: the section frames
    with their titles and every visible control's caption, where the control will lie. */
class PanelPainter
{
public:
    explicit PanelPainter (const ArtworkStyle& style) : style (style) {}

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
    void paintCaption (juce::Graphics&, const ControlSpec&) const;
    void paintPresetDisplay (juce::Graphics&) const;

    const ArtworkStyle& style;
};
