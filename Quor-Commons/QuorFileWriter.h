#pragma once

#include <juce_core/juce_core.h>

/** Writes whole files so that a failure never costs the old content: the data goes to a hidden
    temporary file beside the target, which then replaces the target in one rename. */
class QuorFileWriter
{
public:
    static bool replaceWithData (const juce::File& target, const void* data, size_t size);
    static bool replaceWithText (const juce::File& target, const juce::String& text);

    /** Creates `file` holding the bytes. False, and nothing else touched, when anything is
        already there: a write never adds to a file another writer made. A file it created but
        could not fill is removed again. */
    static bool createNewWithData (const juce::File& file, const void* data, size_t size);

    /** Moves a file or folder over `target` in one rename, never by a copy: false, both left as
        they were, when the rename fails (a source gone, another file system). */
    static bool renameOver (const juce::File& source, const juce::File& target);

    /** Whether `file` is a temporary file that a write of `target` left behind when it was cut short. */
    static bool isLeftoverOf (const juce::File& file, const juce::File& target);
};
