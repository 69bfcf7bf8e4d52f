#pragma once

#include <juce_core/juce_core.h>

/** The e-mail address check of SEND: the sender first, then the recipient, each empty or not an
    address; the first failure decides the message. */
class ShareAddressCheck
{
public:
    static constexpr const char* errorTitle = "Please correct the following error/s:";
    static constexpr const char* senderError = "Sender's email address is missing or is not valid.";
    static constexpr const char* recipientError = "Recipient's email address is missing or is not valid.";

    /** The message to show, or empty when both addresses pass. */
    static juce::String findError (const juce::String& sender, const juce::String& recipient);
};
