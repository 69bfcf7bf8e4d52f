#pragma once

#include "QuorXmlGuard.h"

#include <juce_data_structures/juce_data_structures.h>

/** The settings file, holding no value that the framework's XML reader could not take.

    The framework reads every value again as XML whenever it saves, with no limit on nesting:
    one value of deeply nested markup would end every start. Such a value is dropped, with a log
    line, as the file is loaded and whenever a value is set; the other values are kept.
*/
class QuorSettingsFile  : public juce::PropertiesFile
{
public:
    /** For the whole file and for each value: a few dozen short values, one level below the root. */
    static constexpr QuorXmlGuard::Limits limits { 4 << 20, 64 };

    QuorSettingsFile (const juce::File& file, const Options& options);

protected:
    void propertyChanged() override;

private:
    /** Takes such values out of the file itself before the framework loads it: its loader grows an
        escaped value a few bytes at a time, which takes minutes for a long one. Returns the file. */
    static const juce::File& withoutValuesTheReaderCannotTake (const juce::File& file, const Options& options);

    bool dropValuesTheReaderCannotTake();
    static void logDropped (const juce::File& file, const juce::String& key, const juce::String& value);
};
