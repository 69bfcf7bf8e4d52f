#include "PanelPainter.h"

namespace
{
    constexpr float captionHeight = 11.0f;
}

void PanelPainter::paintPanel (juce::Graphics& g, int height) const
{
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
    auto area = section.bounds().toFloat().reduced (3.0f);
    g.setColour (juce::Colours::black.withAlpha (0.25f));
    g.fillRoundedRectangle (area, 6.0f);
    g.setColour (style.frame);
    g.drawRoundedRectangle (area, 6.0f, 1.2f);

    if (*section.title == 0)
        return;

    g.setColour (style.title);
    g.setFont (style.font (12.0f));
    g.drawText (section.title, area.withHeight (16.0f).translated (0.0f, 3.0f), juce::Justification::centred, false);
}

void PanelPainter::paintCaption (juce::Graphics& g, const ControlSpec& control) const
{
    auto bounds = control.bounds().toFloat();
    juce::Rectangle<float> area;

    switch (control.captionPlace)
    {
        case CaptionPlace::inside:  area = bounds; break;
        case CaptionPlace::right:   area = { bounds.getRight() + 3.0f, bounds.getY(), 60.0f, bounds.getHeight() }; break;
        case CaptionPlace::below:   area = { bounds.getX() - 4.0f, bounds.getBottom(), bounds.getWidth() + 8.0f, captionHeight + 2.0f }; break;
        case CaptionPlace::above:   area = { bounds.getX() - 8.0f, bounds.getY() - captionHeight - 2.0f, bounds.getWidth() + 16.0f, captionHeight + 2.0f }; break;
        case CaptionPlace::bottomEdge:
            area = bounds.withTop (bounds.getBottom() - (float) EditorControlTable::captionStrip).expanded (2.0f, 0.0f);
            break;
    }

    g.setColour (style.caption);
    g.setFont (style.font (captionHeight));
    g.drawFittedText (control.caption, area.toNearestInt(),
                      control.captionPlace == CaptionPlace::right ? juce::Justification::centredLeft : juce::Justification::centred,
                      1, 0.7f);
}

void PanelPainter::paintPresetDisplay (juce::Graphics& g) const
{
    // The window behind the transparent preset selector.
    const auto* selector = EditorControlTable::findMember ("presetSelector");
    auto window = selector->bounds().toFloat().withX (704.0f).withRight (936.0f).expanded (0.0f, 5.0f);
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

    for (const auto& control : EditorControlTable::controls())
        if (! control.hidden && *control.caption != 0)
            paintCaption (g, control);

    // Below the tray the view ends: nothing of the lower panel shows there.
    g.setColour (style.panel.darker (0.5f));
    g.fillRect (0, trayTop, EditorControlTable::panelWidth, EditorControlTable::backgroundHeight - trayTop);
    g.drawImageAt (tray, 0, trayTop);
    return image;
}

juce::Image PanelPainter::openView (const juce::Image& trayOpen) const
{
    return panelWithTray (trayOpen, EditorControlTable::expandedHeight - 40);
}

juce::Image PanelPainter::closedView (const juce::Image& trayClosed) const
{
    return panelWithTray (trayClosed, EditorControlTable::collapsedHeight - 40);
}
