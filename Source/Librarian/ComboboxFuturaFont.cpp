#include "ComboboxFuturaFont.h"

// Skeleton.
ComboboxFuturaFont::ComboboxFuturaFont() = default;

void ComboboxFuturaFont::drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&) {}
juce::Font ComboboxFuturaFont::getComboBoxFont (juce::ComboBox&) { return font; }
void ComboboxFuturaFont::positionComboBoxText (juce::ComboBox&, juce::Label&) {}
