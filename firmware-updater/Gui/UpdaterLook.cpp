/*
 * Supplies the embedded font and the shared styling of labels and buttons. setUpLabel gets its
 * font through getFont, so all text styled here has the same typeface.
 */
#include "UpdaterLook.h"
#include "UpdaterArtworkData.h"

UpdaterLook::WindowTypeface::WindowTypeface()
    : typeface (juce::Typeface::createSystemTypefaceFor (UpdaterArtworkData::LeagueSpartanMedium_otf,
                                                         UpdaterArtworkData::LeagueSpartanMedium_otfSize))
{
}

juce::Font UpdaterLook::getFont (float height)
{
    // Joins the shared typeface while something else holds it, as MainComponent does. Without
    // another holder, each call would load the font again.
    juce::SharedResourcePointer<WindowTypeface> shared;
    return juce::Font (shared->typeface).withHeight (height);
}

void UpdaterLook::setUpLabel (juce::Label& label, const juce::String& name, const juce::String& text, float fontHeight,
                              juce::Justification justification)
{
    label.setName (name);
    // Sent without notification, so that setting up a label does not trigger its listeners.
    label.setText (text, juce::dontSendNotification);
    label.setFont (getFont (fontHeight));
    label.setJustificationType (justification);
    label.setEditable (false);
    label.setColour (juce::Label::textColourId, juce::Colours::black);
}

void UpdaterLook::setUpButton (juce::TextButton& button, const juce::String& name)
{
    button.setName (name);
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::lightgrey);
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colours::grey);
}
