/*
 * Lays a dark veil with a message and at most one button over the owner, and turns a click into a
 * command for it. The constructor builds the children, takes the owner's bounds and calls the warn
 * method for the requested kind. Each warn method sets kind, text and button visibility together,
 * so calling another one later switches the warning completely. Commands are posted, not called,
 * so the owner handles them after the click has returned.
 */
#include "WarningWindow.h"

const juce::Colour WarningWindow::veilColour { 0xbd000000 };
const juce::Colour WarningWindow::buttonColour { 0xffbabcff };

void WarningWindow::styleButton (juce::TextButton& button)
{
    button.setColour (juce::TextButton::buttonColourId, buttonColour);
    // Off and on share one colour, so the caption looks the same in either toggle state.
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::black);
    button.setColour (juce::TextButton::textColourOnId, juce::Colours::black);
}

void WarningWindow::styleMessage (juce::Label& label, float fontHeight)
{
    label.setFont (juce::Font (fontHeight));
    label.setJustificationType (juce::Justification::centred);
    label.setEditable (false, false, false);
    label.setColour (juce::Label::textColourId, juce::Colours::white);
}

WarningWindow::WarningWindow (juce::Component* ownerComponent, int kindToShow)
    : owner (ownerComponent)
{
    messageLabel = std::make_unique<juce::Label> ("warning", juce::String());
    styleMessage (*messageLabel, 18.0f);
    addAndMakeVisible (*messageLabel);

    continueButton = std::make_unique<juce::TextButton> ("Continue");
    continueButton->addListener (this);
    styleButton (*continueButton);
    addAndMakeVisible (*continueButton);

    // Runs resized() straight away: the label and the Continue button must exist before this line,
    // while the action button, which resized() does not touch, can follow.
    setSize (1440, 852);
    // The owner is dereferenced here, so it must not be null.
    setBounds (owner->getBounds());
    setAlwaysOnTop (true);

    actionButton = std::make_unique<juce::TextButton> ("OK");
    actionButton->addListener (this);
    styleButton (*actionButton);
    addChildComponent (*actionButton);

    kind = noConnection;

    switch (kindToShow)
    {
        case noConnection:      warnNoConnection(); break;
        case needSync:          warnNeedGetSync(); break;
        case instanceDisabled:  warnInstanceDisabled(); break;
        // An unknown value keeps the kind at noConnection, with no message text and Continue
        // visible.
        default:                break;
    }
}

WarningWindow::~WarningWindow()
{
    actionButton->removeListener (this);
    continueButton->removeListener (this);
}

// At 1440 by 852, the arguments 0.4722, 0.4895, 0.07 and 28 give x 680, y 417, width 101 and
// height 28: only the height does not scale with the overlay.
juce::Rectangle<int> WarningWindow::proportional (float x, float y, float width, int height) const
{
    return { proportionOfWidth (x), proportionOfHeight (y), proportionOfWidth (width), height };
}

void WarningWindow::warnNoConnection()
{
    kind = noConnection;
    messageLabel->setText ("The Editor cannot connect to the hardware.\n"
                           "Please connect your Tembrel and set MIDI In and Out on Setup page.\n", juce::dontSendNotification);
    messageLabel->setBounds (proportional (0.10f, 0.3735f, 0.80f, proportionOfHeight (0.10f)));
    continueButton->setBounds (proportional (0.4722f, 0.4895f, 0.07f, 28));
    actionButton->setVisible (false);
    continueButton->setVisible (true);
}

void WarningWindow::warnNeedGetSync()
{
    kind = needSync;
    messageLabel->setText (juce::String ("The Editor and Tembrel are not synchronized.") + "\n"
                           + "Click OK to get all presets from the hardware.", juce::dontSendNotification);
    messageLabel->setBounds (proportional (0.10f, 0.3735f, 0.80f, proportionOfHeight (0.10f)));
    actionButton->setBounds (proportional (0.4722f, 0.49f, 0.07f, 28));
    actionButton->setButtonText ("OK");
    actionButton->setVisible (true);
    continueButton->setVisible (false);
}

void WarningWindow::warnInstanceDisabled()
{
    kind = instanceDisabled;
    messageLabel->setText ("Tembrel Editor is already running !\n", juce::dontSendNotification);
    messageLabel->setBounds (proportional (0.10f, 0.23f, 0.80f, proportionOfHeight (0.40f)));
    continueButton->setVisible (false);
    actionButton->setBounds (proportional (0.45f, 0.4895f, 0.10f, 28));
    actionButton->setButtonText ("Make Active");
    // The instance becomes active when the processor makes it so, not from this overlay.
    actionButton->setVisible (false);
}

void WarningWindow::paint (juce::Graphics& g)
{
    g.fillAll (veilColour);
}

void WarningWindow::resized()
{
    messageLabel->setBounds (proportional (0.10f, 0.3732f, 0.80f, proportionOfHeight (0.0998f)));
    messageLabel->setFont (juce::Font (22.0f));
    // The height is 4% of the width, held to 20..24: 22 at a width of 550, 24 at 600 and wider.
    continueButton->setBounds (proportional (0.4722f, 0.49f, 0.07f, juce::jlimit (20, 24, proportionOfWidth (0.04f))));
}

void WarningWindow::buttonClicked (juce::Button* button)
{
    if (button == continueButton.get())
    {
        setVisible (false);
    }
    else if (button == actionButton.get() && kind == needSync)
    {
        owner->postCommandMessage (retrieveAllCommand);
        setVisible (false);
    }
    else if (button == actionButton.get() && button->getButtonText() == "Make Active")
    {
        // The overlay stays up here, unlike after OK. The branch is chosen by the button's text,
        // so this literal and the caption set in warnInstanceDisabled() must change together.
        owner->postCommandMessage (makeActiveCommand);
    }
}
