#include "UpdaterLabel.h"
#include "MainComponent.h"

void UpdaterLabel::setUp (juce::Label& label, const juce::String& name, const juce::String& text, float fontHeight,
                          juce::Justification justification)
{
    label.setName (name);
    label.setText (text, juce::dontSendNotification);
    label.setFont (MainComponent::getFont (fontHeight));
    label.setJustificationType (justification);
    label.setEditable (false);
    label.setColour (juce::Label::textColourId, juce::Colours::black);
}
