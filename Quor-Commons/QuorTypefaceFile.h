#pragma once

#include <juce_graphics/juce_graphics.h>
#include <optional>

/** The build-time artwork programs' caption face, read from its font file; nothing when the file
    cannot be read. */
inline std::optional<juce::Font> loadTypefaceFile (const juce::File& file)
{
    juce::MemoryBlock data;

    if (! file.loadFileAsData (data))
        return std::nullopt;

    return juce::Font (juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize()));
}
