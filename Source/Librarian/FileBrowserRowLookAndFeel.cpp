#include "FileBrowserRowLookAndFeel.h"

// Skeleton.
FileBrowserRowLookAndFeel::FileBrowserRowLookAndFeel() = default;

void FileBrowserRowLookAndFeel::drawFileBrowserRow (juce::Graphics&, int, int, const juce::File&, const juce::String&, juce::Image*,
                                                    const juce::String&, const juce::String&, bool, bool, int,
                                                    juce::DirectoryContentsDisplayComponent&) {}
