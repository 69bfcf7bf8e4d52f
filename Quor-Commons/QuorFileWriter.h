#pragma once

#include <juce_core/juce_core.h>

/** Writes whole files so that a failure never costs the old content: the data goes to a hidden
    temporary file beside the target, which then replaces the target in one rename. */
class QuorFileWriter
{
public:
    static bool replaceWithData (const juce::File& target, const void* data, size_t size);
    static bool replaceWithText (const juce::File& target, const juce::String& text);

    /** Whether `file` is a temporary file that a write of `target` left behind when it was cut short. */
    static bool isLeftoverOf (const juce::File& file, const juce::File& target);
};
