/*
 * Draws one folder row in layers: highlight, icon, then name. Colours are looked up on the tree
 * component, so the same drawing serves any tree.
 */
#include "FileBrowserRowLookAndFeel.h"

#include "ComboboxFuturaFont.h"

FileBrowserRowLookAndFeel::FileBrowserRowLookAndFeel()
    : font (ComboboxFuturaFont::librarianFont (13.0f))
{
}

void FileBrowserRowLookAndFeel::drawFolderRow (juce::Graphics& g, int width, int height, const juce::String& name,
                                               bool isSelected, const juce::Component& tree)
{
    using Colours = juce::DirectoryContentsDisplayComponent;

    if (isSelected)
        g.fillAll (tree.findColour (Colours::highlightColourId));

    // The icon's area ends at x = 30, clear of the text at 32. A larger picture is shrunk to fit,
    // a smaller one is not enlarged.
    if (auto* picture = getDefaultFolderImage())
        picture->drawWithin (g, juce::Rectangle<int> (2, 2, 28, height - 4).toFloat(),
                             juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);

    g.setColour (tree.findColour (Colours::textColourId));
    g.setFont (font);
    g.drawFittedText (name, 32, 0, width - 32, height, juce::Justification::centredLeft, 1);
}
