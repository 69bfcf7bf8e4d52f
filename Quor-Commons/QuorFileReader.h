#pragma once

#include <juce_core/juce_core.h>

/** Reads files the system did not just write itself. Only a regular file (or a link to one)
    within a size is read: a FIFO, a device or a huge file put where a preset, bank, settings
    or definition file belongs is refused without being opened, so it can never block or
    exhaust the thread that reads it. */
class QuorFileReader
{
public:
    /** The whole file into `into`; false (and `into` empty) when it is refused or unreadable. */
    static bool read (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& into);

    /** The whole file as UTF-8 text; false (and `into` empty) when it is refused or unreadable. */
    static bool readText (const juce::File& file, juce::int64 maxBytes, juce::String& into);

    /** True for a regular file, or a link to one, of at most `maxBytes`; looked at, not opened. */
    static bool isRegularFileWithin (const juce::File& file, juce::int64 maxBytes);

    /** True for a regular file or a link to one, whatever its size. */
    static bool isRegularFile (const juce::File& file);
};
