#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The about box: the updater's name, version and licence. */
class AboutBox final : public juce::Component
{
public:
    AboutBox();

    void setVersionText (const juce::String& version);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::Label title, notice, version;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutBox)
};
