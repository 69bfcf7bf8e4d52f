#pragma once

#include "ArtworkStyle.h"

/** Draws the librarian panel's background and its small buttons. The background carries the
    frames, titles and captions where the panel places its tables and buttons. */
class LibrarianPainter
{
public:
    explicit LibrarianPainter (const ArtworkStyle& style) : style (style) {}

    /** 1024 x 686: frames, titles and captions, opaque to y 432, then a shadow, then transparent. */
    juce::Image background() const;
    /** 21 x 18 toggle. */
    juce::Image miniSquare (bool on) const;
    /** 17 x 17 close / clear cross. */
    juce::Image close (bool on) const;
    /** 35 x 29 new-folder icon. */
    juce::Image folderCreate (bool on) const;
    /** 8 x 6 sort arrow. */
    juce::Image sortArrow (bool up) const;

    /** A caption of a librarian button or toggle: the text's own extent, and the control it names. */
    struct Caption
    {
        juce::String text;
        juce::Rectangle<float> box;
        juce::Rectangle<int> control;
    };

    /** Every caption printed at the panel's caption size, where it lies for the caption face `face`. */
    static std::vector<Caption> captions (const juce::Font& face);

private:
    void paintPanel (juce::Graphics&) const;
    void paintWell (juce::Graphics&, juce::Rectangle<int> area) const;
    void paintFrame (juce::Graphics&, juce::Rectangle<int> area) const;
    void paintTitles (juce::Graphics&) const;
    void paintCaptions (juce::Graphics&) const;
    void paintSearchField (juce::Graphics&) const;
    void paintSortTabs (juce::Graphics&) const;
    void paintSlotMarks (juce::Graphics&) const;

    const ArtworkStyle& style;
};
