#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** One row of the library's folder tree: icon and name in the librarian's face. */
class FileBrowserRowLookAndFeel : public juce::LookAndFeel_V2
{
public:
    FileBrowserRowLookAndFeel();

    /** Colours come from `tree` (the file-browser highlight and text colours), falling back to this look-and-feel. */
    void drawFolderRow (juce::Graphics& g, int width, int height, const juce::String& name, bool isSelected, const juce::Component& tree);

private:
    juce::Font font;
};
