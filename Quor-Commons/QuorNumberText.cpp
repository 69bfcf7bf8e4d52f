/*
 * Reads the number at the start of a text with std::from_chars, which ignores the locale, and
 * limits it as a double before any cast to int.
 */
#include "QuorNumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

double QuorNumberText::read (const juce::String& text)
{
    auto* p = text.toRawUTF8();

    while (*p == ' ' || *p == '\t')
        ++p;

    bool negative = false;

    // The sign is taken here because from_chars accepts no leading plus.
    if (*p == '+' || *p == '-')
        negative = (*p++ == '-');

    // Requiring a digit keeps out "inf" and "nan", which from_chars would accept.
    auto startsNumber = juce::CharacterFunctions::isDigit (p[0])
                         || (p[0] == '.' && juce::CharacterFunctions::isDigit (p[1]));

    if (! startsNumber)
        return 0.0;

    double value = 0.0;
    auto* end = p + std::strlen (p);
    // On overflow value stays unchanged but stop marks the number's end: "1e-999" contains a minus
    // and gives 0, "1e999" gives infinity.
    auto [stop, error] = std::from_chars (p, end, value, std::chars_format::general);

    // Out of range is either too large or, with a negative exponent, too small.
    if (error == std::errc::result_out_of_range)
        value = std::find (p, stop, '-') != stop ? 0.0 : HUGE_VAL;

    return negative ? -value : value;
}

double QuorNumberText::readLimited (const juce::String& text, double low, double high)
{
    return juce::jlimit (low, high, read (text));
}

int QuorNumberText::readInt (const juce::String& text, int low, int high)
{
    return (int) std::trunc (readLimited (text, (double) low, (double) high));
}

std::optional<int> QuorNumberText::readIntWithin (const juce::String& text, int low, int high)
{
    auto value = std::trunc (read (text));

    if (value < (double) low || value > (double) high)
        return {};

    return (int) value;
}
