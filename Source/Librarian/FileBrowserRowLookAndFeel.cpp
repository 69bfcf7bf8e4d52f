#include "FileBrowserRowLookAndFeel.h"

#include "ComboboxFuturaFont.h"

FileBrowserRowLookAndFeel::FileBrowserRowLookAndFeel()
    : font (ComboboxFuturaFont::librarianFont (13.0f))
{
}

// The display component's own colour wins; a component's findColour falls back to its look-and-feel.
static juce::Colour colourOf (const juce::DirectoryContentsDisplayComponent& dcc, int colourId, const juce::LookAndFeel& fallback)
{
    if (auto* component = dynamic_cast<const juce::Component*> (&dcc))
        return component->findColour (colourId);

    return fallback.findColour (colourId);
}

void FileBrowserRowLookAndFeel::drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File&, const juce::String& filename,
                                                    juce::Image*, const juce::String& fileSizeDescription, const juce::String& fileTimeDescription,
                                                    bool isDirectory, bool isItemSelected, int, juce::DirectoryContentsDisplayComponent& dcc)
{
    using Display = juce::DirectoryContentsDisplayComponent;

    if (isItemSelected)
        g.fillAll (colourOf (dcc, Display::highlightColourId, *this));

    if (auto* picture = isDirectory ? getDefaultFolderImage() : getDefaultDocumentFileImage())
        picture->drawWithin (g, juce::Rectangle<int> (2, 2, 28, height - 4).toFloat(),
                             juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);

    g.setColour (colourOf (dcc, Display::textColourId, *this));
    g.setFont (font);

    if (width <= 450 || isDirectory)
    {
        g.drawFittedText (filename, 32, 0, width - 32, height, juce::Justification::centredLeft, 1);
        return;
    }

    const int nameEnd = juce::roundToInt (width * 0.7);
    const int sizeEnd = juce::roundToInt (width * 0.8);
    g.drawFittedText (filename, 32, 0, nameEnd - 32, height, juce::Justification::centredLeft, 1);

    g.setFont (font.withHeight ((float) height * 0.5f));
    g.setColour (juce::Colours::darkgrey);
    g.drawFittedText (fileSizeDescription, nameEnd, 0, sizeEnd - nameEnd - 8, height, juce::Justification::centredRight, 1);
    g.drawFittedText (fileTimeDescription, sizeEnd, 0, width - sizeEnd - 8, height, juce::Justification::centredRight, 1);
}
