#pragma once

#include <juce_core/juce_core.h>
#include <optional>

/** The message that changes one of the instrument's global settings:
    F0 04 06 23 id flag value low F7, written as hexadecimal text for reading. */
class GlobalSettingMessage
{
public:
    /** The text for a setting, or nothing when a byte would not fit in 7 bits: such a value
        would break the SysEx message, so it is never sent. */
    static std::optional<juce::String> text (int sysexId, int value, bool withLowByte, int lowByte);
};
