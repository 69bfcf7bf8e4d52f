#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The preset selector's seven-segment display face; the box itself keeps the V2 drawing. */
class ComboboxQuartzFont : public juce::LookAndFeel_V2
{
public:
    static constexpr float fontHeight = 13.0f;

    ComboboxQuartzFont();

    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

private:
    juce::Font comboFont;
};
