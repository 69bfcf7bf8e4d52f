/*
 * Shows three centred labels on a fixed 320 by 152 panel. The version label starts with a built-in
 * text that setVersionText replaces, so a caller sets it before showing the box.
 */
#include "AboutBox.h"
#include "UpdaterLook.h"

AboutBox::AboutBox()
{
    const std::tuple<juce::Label&, const char*, float> labels[] = {
        { title, "Quor Firmware Updater", 20.0f },
        { notice, "Licensed under the GPLv3", 15.0f },
        { version, "v1.0.0", 15.0f },
    };

    for (auto& [label, text, height] : labels)
    {
        UpdaterLook::setUpLabel (label, "new label", text, height, juce::Justification::centred);
        addAndMakeVisible (label);
    }

    setSize (320, 152);
}

void AboutBox::setVersionText (const juce::String& text)
{
    version.setText (text, juce::dontSendNotification);
}

void AboutBox::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xffd0d0d0));
}

void AboutBox::resized()
{
    // Each x centres its label in the 320 width: (320 - 208) / 2 = 56.
    title.setBounds (56, 24, 208, 24);
    version.setBounds (132, 64, 56, 24);
    notice.setBounds (76, 104, 168, 24);
}
