#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The one look of the updater's labels and buttons, in its window and its dialogs. */
namespace UpdaterLook
{
    /** Black, read-only text in the window font. */
    void setUpLabel (juce::Label& label, const juce::String& name, const juce::String& text, float fontHeight,
                     juce::Justification justification);

    /** Light grey, darker while on. */
    void setUpButton (juce::TextButton& button, const juce::String& name);
}
