#pragma once

#include "QuorParametersManager.h"

/** Preset words written the way a person reads them: option rows by their option text, "float"
    rows as a number from 0 to 1, whole-number rows as an integer within the row's range. */
class ParameterValueText
{
public:
    ParameterValueText();

    struct Parsed
    {
        bool ok = false;
        juce::uint16 word = 0;
        juce::String error;
    };

    /** The preset word of parameter k for `text`, or why the text is no value of that row. */
    Parsed parse (int k, const juce::String& text) const;

    /** The readable text of a preset word of parameter k. */
    juce::String format (int k, juce::uint16 word) const;

    /** The word that the table's Default column gives parameter k. */
    juce::uint16 defaultWord (int k) const;

    /** The parameter named `name`, or the one whose value travels on controller `name`; -1 for none. */
    int findParameter (const juce::String& name) const;

    bool isFloat (int k) const    { return table.getType (k) == "float"; }
    const QuorParametersManager& getTable() const noexcept    { return table; }

private:
    QuorParametersManager table;
    std::vector<juce::StringArray> optionTexts;   // per row; empty for rows without options

    static constexpr double floatScale = 16383.0;

    JUCE_DECLARE_NON_COPYABLE (ParameterValueText)
};
