/*
 * Paints both backgrounds through one routine, panelWithTray; the two views differ only in the
 * tray picture and the height at which it starts. Later layers cover earlier ones: gradient,
 * section frames, preset window, texts, then a dark band, then the tray. Positions come from the
 * layout and the control table, colours and fonts from the style. The painter keeps only
 * references to style and layout, so both must outlive it.
 */
#include "PanelPainter.h"

void PanelPainter::paintPanel (juce::Graphics& g, int height) const
{
    // Both gradient points have x 0, so the colour changes only downwards, from panelLight at the
    // top to panel at `height`.
    g.setGradientFill (juce::ColourGradient (style.panelLight, 0.0f, 0.0f, style.panel, 0.0f, (float) height, false));
    g.fillRect (0, 0, EditorControlTable::panelWidth, height);

    g.setColour (style.caption);
    g.setFont (style.font (15.0f));
    g.drawText ("QUOR  TEMBREL", juce::Rectangle<int> (18, 4, 300, 18), juce::Justification::centredLeft, false);
    g.setColour (style.title);
    g.drawText ("EDITOR", juce::Rectangle<int> (706, 4, 300, 18), juce::Justification::centredRight, false);
}

void PanelPainter::paintSection (juce::Graphics& g, const PanelSection& section) const
{
    const auto frame = PanelLayout::frameOf (section);
    g.setColour (juce::Colours::black.withAlpha (0.25f));
    g.fillRoundedRectangle (frame, 6.0f);
    g.setColour (style.frame);
    g.drawRoundedRectangle (frame, 6.0f, 1.2f);
}

void PanelPainter::paintText (juce::Graphics& g, const PanelText& text) const
{
    g.setColour (text.kind == PanelText::Kind::title ? style.title : style.caption);
    g.setFont (style.font (text.fontHeight));
    // The box is the text's own width: drawn as it is, never squeezed.
    g.drawText (text.text, text.box, juce::Justification::centred, false);
}

void PanelPainter::paintPresetDisplay (juce::Graphics& g) const
{
    // The window behind the transparent preset selector.
    const auto window = PanelLayout::presetDisplay();
    g.setColour (style.display);
    g.fillRoundedRectangle (window, 3.0f);
    g.setColour (style.frame);
    g.drawRoundedRectangle (window, 3.0f, 1.0f);
}

juce::Image PanelPainter::panelWithTray (const juce::Image& tray, int trayTop) const
{
    juce::Image image (juce::Image::RGB, EditorControlTable::panelWidth, EditorControlTable::backgroundHeight, true);
    juce::Graphics g (image);
    paintPanel (g, EditorControlTable::backgroundHeight);

    for (const auto& section : EditorControlTable::sections())
        paintSection (g, section);

    paintPresetDisplay (g);

    for (const auto& text : layout.getTexts())
        paintText (g, text);

    // Below the tray the view ends: nothing of the lower panel shows there.
    g.setColour (style.panel.darker (0.5f));
    // Sections and texts are painted for the full panel in both views, so this band has to follow
    // them to hide those below trayTop. It must also precede the tray, which it would otherwise
    // cover.
    g.fillRect (0, trayTop, EditorControlTable::panelWidth, EditorControlTable::backgroundHeight - trayTop);
    g.drawImageAt (tray, 0, trayTop);
    return image;
}

juce::Image PanelPainter::openView (const juce::Image& trayOpen) const
{
    // The tray's top edge lies 40 pixels above the expanded height.
    return panelWithTray (trayOpen, EditorControlTable::expandedHeight - 40);
}

juce::Image PanelPainter::closedView (const juce::Image& trayClosed) const
{
    return panelWithTray (trayClosed, EditorControlTable::collapsedHeight - 40);
}
