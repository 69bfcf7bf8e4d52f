#pragma once

#include <juce_core/juce_core.h>

/** Text helpers that keep preset names to what the instrument can store. */
class QuorConverters
{
public:
    /** Keeps characters whose code has bit 7 clear, reduced to their low seven bits (0 dropped). */
    static juce::String convertStringToAscii (const juce::String& text);

    /** A 7-bit name that is also safe as a file name: "/" becomes "#" and "." becomes "_". */
    static juce::String createLegalPresetName (const juce::String& text);
};
