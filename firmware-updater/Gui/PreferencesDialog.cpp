/*
 * Lets the user pick the mode and ends the surrounding modal window with an exit code. Nothing is
 * applied here: the caller reads isAdvancedMode after "OK", so a toggle followed by "Cancel" has
 * no effect.
 */
#include "PreferencesDialog.h"
#include "UpdaterLook.h"

PreferencesDialog::PreferencesDialog (bool toggleEnabled)
{
    toggle.setName ("new toggle button");
    toggle.setEnabled (toggleEnabled);
    toggle.setColour (juce::ToggleButton::textColourId, juce::Colours::black);
    toggle.setColour (juce::ToggleButton::tickColourId, juce::Colours::black);
    toggle.setColour (juce::ToggleButton::tickDisabledColourId, juce::Colours::grey);

    cancelButton.setExplicitFocusOrder (1);
    okButton.setExplicitFocusOrder (2);

    for (auto* button : { &cancelButton, &okButton })
        UpdaterLook::setUpButton (*button, "new button");

    for (auto* button : std::initializer_list<juce::Button*> { &toggle, &cancelButton, &okButton })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }

    setSize (320, 96);
}

void PreferencesDialog::setAdvancedMode (bool shouldBeAdvanced)
{
    advancedMode = shouldBeAdvanced;
    // Without a notification buttonClicked is not called, so the member is set separately above.
    toggle.setToggleState (shouldBeAdvanced, juce::dontSendNotification);
}

void PreferencesDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xffd0d0d0));
}

void PreferencesDialog::resized()
{
    toggle.setBounds (100, 16, 120, 24);
    cancelButton.setBounds (58, 56, 96, 24);
    okButton.setBounds (168, 56, 96, 24);
}

void PreferencesDialog::buttonClicked (juce::Button* button)
{
    if (button == &toggle)
    {
        // JUCE flips the toggle before it reports the click, so this is already the new state.
        advancedMode = toggle.getToggleState();
        return;
    }

    // Outside a dialog window there is no such parent, and the click does nothing.
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (button == &okButton ? 1 : 0);
}
