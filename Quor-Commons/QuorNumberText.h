#pragma once

#include <juce_core/juce_core.h>
#include <optional>

/** Numbers kept as text: settings values, table cells, attributes of definition files. They are
    read with "." as the decimal point whatever the locale, stopping at the first character that
    cannot continue the number ("0,5" reads 0; text that starts with no number reads 0).

    Such text comes from files anyone may edit, so a number is limited while it is still a double:
    no conversion to int or float ever sees a value it cannot hold.
*/
class QuorNumberText
{
public:
    /** The number the text starts with; beyond the range of a double, plus or minus infinity. */
    static double read (const juce::String& text);

    /** The number truncated toward zero, then limited to low..high. */
    static int readInt (const juce::String& text, int low, int high);

    /** The number truncated toward zero, when that lies within low..high. */
    static std::optional<int> readIntWithin (const juce::String& text, int low, int high);

    /** The number limited to low..high. */
    static double readLimited (const juce::String& text, double low, double high);
};
