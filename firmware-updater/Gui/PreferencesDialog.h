#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The preferences: the advanced mode, which shows the MIDI port and firmware selectors. Shown in
    a modal dialog window, which "OK" leaves with 1 and "Cancel" with 0. */
class PreferencesDialog final : public juce::Component,
                                private juce::Button::Listener
{
public:
    /** The toggle can be used only while the update is idle. */
    explicit PreferencesDialog (bool toggleEnabled);

    /** Sets the mode shown, before the dialog is shown. */
    void setAdvancedMode (bool shouldBeAdvanced);
    /** The mode chosen. */
    bool isAdvancedMode() const noexcept    { return advancedMode; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void buttonClicked (juce::Button*) override;

    bool advancedMode = false;
    juce::ToggleButton toggle { "Advanced Mode" };
    juce::TextButton cancelButton { "Cancel" }, okButton { "OK" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreferencesDialog)
};
