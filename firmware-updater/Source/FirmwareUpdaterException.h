#pragma once

#include <juce_core/juce_core.h>

/** A definition error: the message is meant for the user, the code is always 0. */
struct FirmwareUpdaterException
{
    int code = 0;
    juce::String message;
};
