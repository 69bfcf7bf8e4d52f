/*
 * Gives combo boxes a font made from an embedded typeface and places their text label to suit it.
 */
#include "ComboboxQuartzFont.h"
#include "ArtworkData.h"

namespace
{
    /** One typeface for every selector of the process. */
    struct DisplayTypeface
    {
        juce::Typeface::Ptr typeface = juce::Typeface::createSystemTypefaceFor (ArtworkData::Digital_ttf, (size_t) ArtworkData::Digital_ttfSize);
    };

    juce::Font displayFont()
    {
        juce::SharedResourcePointer<DisplayTypeface> shared;
        // The font keeps its own reference to the typeface; if the data gave none, JUCE's default
        // font stands in.
        return shared->typeface != nullptr ? juce::Font (shared->typeface) : juce::Font();
    }
}

ComboboxQuartzFont::ComboboxQuartzFont()
    : comboFont (displayFont())
{
    comboFont.setHeight (fontHeight);
}

juce::Font ComboboxQuartzFont::getComboBoxFont (juce::ComboBox&)
{
    return comboFont;
}

void ComboboxQuartzFont::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setJustificationType (juce::Justification::left);
    // A box 200 wide and 20 high gets a label at x 20, 181 wide and 19 high.
    label.setBounds (20, 2, box.getWidth() + 1 - box.getHeight(), box.getHeight() - 1);
    label.setFont (getComboBoxFont (box));
}
