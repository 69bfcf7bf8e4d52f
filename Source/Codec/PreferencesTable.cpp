/*
 * Parses the compiled-in settings table into a value tree and interprets single rows of it. The
 * first line names the columns, and each later line becomes a child whose type is its second field
 * and whose properties are named by the columns. The parsed tree is built on first use and shared
 * by later callers, so it is handed out as const.
 */
#include "PreferencesTable.h"
#include "BinaryData.h"

namespace
{
    // Strips at most one quote from each end, without asking whether the two match.
    juce::String unquoted (const juce::String& field)
    {
        auto isQuote = [] (juce::juce_wchar c) { return c == '"' || c == '\''; };
        auto text = field;

        if (isQuote (text[0]))
            text = text.substring (1);

        if (text.isNotEmpty() && isQuote (text.getLastCharacter()))
            text = text.dropLastCharacters (1);

        return text;
    }
}

juce::ValueTree PreferencesTable::createValueTreeFromCsvBinary (const void* data, size_t numBytes)
{
    // Doubled quotes collapse first, in the whole text; a ";" inside quotes still splits.
    auto text = juce::String::fromUTF8 (static_cast<const char*> (data), (int) numBytes).replace ("\"\"", "\"");
    juce::StringArray lines;
    lines.addTokens (text, "\n", {});

    juce::ValueTree root ("DATA");

    if (lines.isEmpty())
        return root;

    juce::StringArray columns;
    columns.addTokens (lines[0], ";", {});

    for (int l = 1; l < lines.size(); ++l)
    {
        juce::StringArray fields;
        fields.addTokens (lines[l], ";", {});
        // A blank or short line yields an empty field here, which is no valid identifier, so the
        // line is skipped.
        auto type = unquoted (fields[1]);

        if (! juce::Identifier::isValidIdentifier (type))
            continue;

        juce::ValueTree row (type);

        for (int c = 0; c < columns.size(); ++c)
        {
            auto name = unquoted (columns[c]);

            if (juce::Identifier::isValidIdentifier (name))
                row.setProperty (name, unquoted (fields[c]), nullptr);
        }

        root.appendChild (row, nullptr);
    }

    return root;
}

const juce::ValueTree& PreferencesTable::get()
{
    static const juce::ValueTree table = createValueTreeFromCsvBinary (BinaryData::PREFERENCES_csv, (size_t) BinaryData::PREFERENCES_csvSize);
    return table;
}

// A raw field """Off"" ""On""" collapses to ""Off" "On"" and loses its outer quotes in parsing;
// the remaining "Off" "On" splits here into Off and On.
juce::StringArray PreferencesTable::itemsOf (const juce::ValueTree& row)
{
    juce::StringArray items;
    items.addTokens (row.getProperty ("Label").toString(), " ", "\"");

    for (auto& item : items)
        item = unquoted (item);

    items.removeEmptyStrings();
    return items;
}

// The end of the range is itself an allowed value, whereas juce::Range::contains leaves the end
// out. Text that is not a number reads as 0.
juce::Range<int> PreferencesTable::valueRangeOf (const juce::ValueTree& row)
{
    if (row["JuceControl"].toString() == "NumSlider")
        return { 0, 127 };

    return { row["Min"].toString().getIntValue(), row["Max"].toString().getIntValue() };
}
