/*
 * Converts between readable text and 16-bit preset words, with one rule per kind of row: "float"
 * rows are scaled by 16383, option rows go through a list of texts, and the others are plain
 * integers. The constructor builds the option lists by stepping the table through its values.
 * After that, parse and format use the same lists and scale, so each reads what the other writes.
 */
#include "ParameterValueText.h"
#include "BinaryData.h"

#include <charconv>

namespace
{
    /** The whole text (blanks around it aside) as one number, "." as decimal point whatever the locale. */
    template <typename Number>
    bool readWhole (const juce::String& text, Number& result)
    {
        auto s = text.trim().toStdString();
        auto* end = s.data() + s.size();
        std::from_chars_result r;

        // The fixed format takes no exponent: "1e-3" stops at the "e" and fails the end test
        // below, as "12a" does for integers.
        if constexpr (std::is_floating_point_v<Number>)
            r = std::from_chars (s.data(), end, result, std::chars_format::fixed);
        else
            r = std::from_chars (s.data(), end, result);

        return ! s.empty() && r.ec == std::errc() && r.ptr == end;
    }

    juce::String withThreeDecimals (double value)
    {
        char buffer[32];
        auto r = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::fixed, 3);
        return juce::String (buffer, (size_t) (r.ptr - buffer));
    }
}

ParameterValueText::ParameterValueText()
    : table (BinaryData::PARAMETERS_csv, (size_t) BinaryData::PARAMETERS_csvSize),
      optionTexts ((size_t) table.getNumParameters())
{
    // The host texts of the options, taken from the table itself; half a step in, so that the
    // table's float conversion cannot truncate to the item below.
    for (int k = 0; k < table.getNumParameters(); ++k)
    {
        if (! table.isOptionList (k))
            continue;

        // Both ends count: a row from 0 to 3 is set to 0.5, 1.5, 2.5 and 3.5 and yields four
        // texts.
        for (int i = 0; i <= (int) (table.getMax (k) - table.getMin (k)); ++i)
        {
            table.setValue (k, table.getMin (k) + (float) i + 0.5f);
            optionTexts[(size_t) k].add (table.getParameterText (k));
        }

        table.setValue (k, 0.0f);
    }
}

ParameterValueText::Parsed ParameterValueText::parse (int k, const juce::String& text) const
{
    Parsed result;
    auto name = table.getParameterName (k);

    if (isFloat (k))
    {
        double v = 0.0;

        // Written as a negated range test so that "nan", which from_chars accepts, is refused as
        // well.
        if (! readWhole (text, v) || ! (v >= 0.0 && v <= 1.0))
            return { false, 0, name + ": '" + text + "' is not a number from 0 to 1" };

        // Truncates: 0.5 gives 8191.5 and is stored as 8191, which format shows as 0.500 again.
        return { true, (juce::uint16) (int) (v * floatScale), {} };
    }

    const auto& options = optionTexts[(size_t) k];

    if (! options.isEmpty())
    {
        // The list starts at the row's minimum: in a row that begins at 1, the second option
        // becomes word 2.
        for (int i = 0; i < options.size(); ++i)
            if (options[i].equalsIgnoreCase (text.trim()))
                return { true, (juce::uint16) ((int) table.getMin (k) + i), {} };

        return { false, 0, name + ": '" + text + "' is none of " + options.joinIntoString (", ") };
    }

    // Read as an int so that 70000 meets the range test before the cast to 16 bits could wrap it.
    int n = 0;

    if (! readWhole (text, n) || n < (int) table.getMin (k) || n > (int) table.getMax (k))
        return { false, 0, name + ": '" + text + "' is not a whole number from " + juce::String ((int) table.getMin (k))
                               + " to " + juce::String ((int) table.getMax (k)) };

    return { true, (juce::uint16) n, {} };
}

juce::String ParameterValueText::format (int k, juce::uint16 word) const
{
    if (isFloat (k))
        return withThreeDecimals (word / floatScale);

    const auto& options = optionTexts[(size_t) k];

    if (options.isEmpty())
        return juce::String (word);

    // A word below the minimum gives a negative index, which ends in the "out of range" text.
    auto index = (int) word - (int) table.getMin (k);
    return juce::isPositiveAndBelow (index, options.size()) ? options[index] : "out of range (" + juce::String (word) + ")";
}

juce::uint16 ParameterValueText::defaultWord (int k) const
{
    // Truncates as parse does, so a default and the same number written in text give the same
    // word.
    auto value = (double) table.getDefaultValue (k);
    return (juce::uint16) (int) (isFloat (k) ? value * floatScale : value);
}

int ParameterValueText::findParameter (const juce::String& name) const
{
    auto id = table.getParameterIDFromName (name.trim());

    if (id >= 0)
        return id;

    int controller = -1;

    // Names go first, so a number is tried as a controller only when no parameter has it as its
    // name. Zero and below match nothing.
    if (! readWhole (name, controller) || controller <= 0)
        return -1;

    for (int k = 0; k < table.getNumParameters(); ++k)
        if (table.getMidiCCMSB (k) == controller)
            return k;

    return -1;
}
