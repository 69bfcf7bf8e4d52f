#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The one look of the updater's labels and buttons, in its window and its dialogs. */
namespace UpdaterLook
{
    /** The window's typeface, made once from the embedded font for as long as something holds it
        through a juce::SharedResourcePointer (the main window does, for its life). */
    struct WindowTypeface
    {
        WindowTypeface();

        juce::Typeface::Ptr typeface;
    };

    /** The window font, at `height`. */
    juce::Font getFont (float height);

    /** Black, read-only text in the window font. */
    void setUpLabel (juce::Label& label, const juce::String& name, const juce::String& text, float fontHeight,
                     juce::Justification justification);

    /** Light grey, darker while on. */
    void setUpButton (juce::TextButton& button, const juce::String& name);
}
