#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** One row of the library's folder tree: icon and name in the librarian's face. */
class FileBrowserRowLookAndFeel : public juce::LookAndFeel_V2
{
public:
    FileBrowserRowLookAndFeel();

    void drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File& file, const juce::String& filename,
                             juce::Image* icon, const juce::String& fileSizeDescription, const juce::String& fileTimeDescription,
                             bool isDirectory, bool isItemSelected, int itemIndex, juce::DirectoryContentsDisplayComponent& dcc) override;

private:
    juce::Font font;
};
