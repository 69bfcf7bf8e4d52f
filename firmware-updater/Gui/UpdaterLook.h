#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The one look of the updater's labels, in its window and its dialogs: black, read-only text
    in the window font. */
namespace UpdaterLabel
{
    void setUp (juce::Label& label, const juce::String& name, const juce::String& text, float fontHeight,
                juce::Justification justification);
}
