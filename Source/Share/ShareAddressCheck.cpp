/*
 * Tests both addresses for emptiness before the form of either, so sender "abc" with an empty
 * recipient reports the recipient.
 */
#include "ShareAddressCheck.h"

juce::String ShareAddressCheck::findError (const juce::String& sender, const juce::String& recipient)
{
    if (sender.isEmpty())
        return senderError;

    if (recipient.isEmpty())
        return recipientError;

    if (! juce::URL::isProbablyAnEmailAddress (sender))
        return senderError;

    if (! juce::URL::isProbablyAnEmailAddress (recipient))
        return recipientError;

    return {};
}
