#pragma once

#include <juce_data_structures/juce_data_structures.h>

class PluginAudioProcessor;

/** Sends one changed global setting to the instrument: the single-setting message for the row
    of that name, then the global-settings request, so that the instrument reports what it took. */
class GlobalSettingSender
{
public:
    /** `table` is the "DATA" tree of the settings rows; the compiled-in table by default. */
    explicit GlobalSettingSender (PluginAudioProcessor& processor);
    GlobalSettingSender (PluginAudioProcessor& processor, juce::ValueTree table);

    /** Sends `value` for the row named `rowName`; false, and nothing sent, when there is no such
        hardware row or the value lies outside the values its row offers (PreferencesTable::valueRangeOf). */
    bool send (const juce::String& rowName, int value);

private:
    static bool isInRange (const juce::ValueTree& row, int value);

    PluginAudioProcessor& processor;
    juce::ValueTree table;
};
