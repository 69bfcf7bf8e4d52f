#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The instrument's global settings as the compiled-in PREFERENCES table describes them: one
    row per setting with its names, its place in the global-settings dump, its SysEx id and the
    control that edits it. Free of GUI code, so the processor decodes dumps with it too. */
class PreferencesTable
{
public:
    /** A "DATA" tree with one child per line of a ";"-separated table, typed by its Name field. */
    static juce::ValueTree createValueTreeFromCsvBinary (const void* data, size_t numBytes);

    /** The compiled-in table, parsed once. */
    static const juce::ValueTree& get();

    /** The items of a row's Label field: its quoted tokens, unquoted, in order. */
    static juce::StringArray itemsOf (const juce::ValueTree& row);

    /** The values a row's control offers and the instrument takes: Min..Max, except a number
        field, which offers a full MIDI value 0..127 whatever its row says. */
    static juce::Range<int> valueRangeOf (const juce::ValueTree& row);
};
