#pragma once

#include "QuorXmlGuard.h"

#include <juce_data_structures/juce_data_structures.h>

/** The settings file, giving back every text as it was set.

    The framework saves a value that reads as XML as that element, and reads back the element, not
    the text: "<b>Sam</b> from the band" would come back as "<b>Sam</b>". Such a value is held with
    textMark in front, which the framework saves as plain text; getText reads it without the mark,
    and every reader of a text that may begin with markup reads it there. XML that comes back as
    it is (the elements some settings hold by design) is left for the framework to store as XML.

    The framework also reads every value again as XML whenever it saves, with no limit on nesting:
    one value of markup nested too deep, or declaring entities, would end or hang every start.
    Such a value is dropped, with a log line, as the file is loaded and whenever a value is set;
    the other values are kept.
*/
class QuorSettingsFile  : public juce::PropertiesFile
{
public:
    /** For the whole file and for each value: a few dozen short values, one level below the root. */
    static constexpr QuorXmlGuard::Limits limits { 4 << 20, 64 };

    /** A Unicode noncharacter, which no text from a keyboard or a device holds; a stored value
        that begins with it was marked. */
    static constexpr juce::juce_wchar textMark = 0xfdd0;

    QuorSettingsFile (const juce::File& file, const Options& options);

    /** The text that was set under the key (any settings, marked or not). */
    static juce::String getText (const juce::PropertySet& settings, juce::StringRef key, const juce::String& defaultText = {});

protected:
    void propertyChanged() override;

private:
    /** A value held as XML sits two levels down in the file, below PROPERTIES and VALUE. */
    static constexpr QuorXmlGuard::Limits xmlValueLimits { limits.maxBytes, limits.maxDepth - 2 };

    /** Takes such values out of the file itself before the framework loads it: its loader grows an
        escaped value a few bytes at a time, which takes minutes for a long one. Returns the file. */
    static const juce::File& withoutValuesTheReaderCannotTake (const juce::File& file, const Options& options);

    /** Drops the values the reader cannot take and marks those the framework would save as other
        XML than they are; true when a value was dropped. */
    bool holdValuesAsSaved();

    static juce::String withoutMark (const juce::String& value);
    static bool mayBeKept (const juce::String& value);
    static bool wouldComeBackOtherwise (const juce::String& value);
    static void logDropped (const juce::File& file, const juce::String& key, const juce::String& value);
};
