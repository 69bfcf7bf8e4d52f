#include "GlobalSettingMessage.h"

namespace
{
    bool isDataByte (int value)    { return value >= 0 && value < 0x80; }
}

std::optional<juce::String> GlobalSettingMessage::text (int sysexId, int value, bool withLowByte, int lowByte)
{
    auto low = withLowByte ? lowByte : 0;

    if (! isDataByte (sysexId) || ! isDataByte (value) || ! isDataByte (low))
        return std::nullopt;

    // Lower-case hexadecimal without leading zeros, as the template's fields are filled.
    return "F0 04 06 23 " + juce::String::toHexString (sysexId) + (withLowByte ? " 1 " : " 0 ")
           + juce::String::toHexString (value) + " " + juce::String::toHexString (low) + " F7";
}
