#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The library table's category boxes: the librarian's face, a thin frame and two small arrows. */
class ComboboxFuturaFont : public juce::LookAndFeel_V2
{
public:
    ComboboxFuturaFont();

    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;

    /** The librarian's compiled-in face at `height`; one typeface serves the whole process. */
    static juce::Font librarianFont (float height);
    /** "Arial", or where it is not installed its metric-compatible free stand-in "Liberation Sans". */
    static juce::Font arialFont (float height, int styleFlags);

private:
    juce::Font font;
};
