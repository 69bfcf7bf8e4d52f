#include "LibrarianPainter.h"

// Placeholders, drawn flat until the librarian's artwork is done.
juce::Image LibrarianPainter::plain (int width, int height, juce::Colour colour) const
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (colour);
    return image;
}

juce::Image LibrarianPainter::background() const
{
    juce::Image image (juce::Image::ARGB, 1024, 686, true);
    juce::Graphics g (image);
    g.setColour (ArtworkStyle::panel);
    g.fillRect (0, 0, 1024, 432);
    return image;
}

juce::Image LibrarianPainter::miniSquare (bool on) const     { return plain (21, 18, on ? ArtworkStyle::amber : ArtworkStyle::frame); }
juce::Image LibrarianPainter::close (bool on) const          { return plain (17, 17, on ? ArtworkStyle::amber : ArtworkStyle::frame); }
juce::Image LibrarianPainter::folderCreate (bool on) const   { return plain (35, 29, on ? ArtworkStyle::amber : ArtworkStyle::frame); }
juce::Image LibrarianPainter::sortArrow (bool up) const      { return plain (8, 6, up ? ArtworkStyle::amber : ArtworkStyle::caption); }
