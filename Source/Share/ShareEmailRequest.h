#pragma once

#include <juce_core/juce_core.h>

/** The texts of one share, as the panel's four fields hold them. */
struct ShareMessage
{
    juce::String sender, recipient, subject, body;
};

/** The service's e-mail request: the uploaded copies by file name, then the texts, in the order
    the service reads them, encoded by the framework's URL parameters. */
class ShareEmailRequest
{
public:
    static juce::URL build (const juce::URL& emailEndpoint, const juce::StringArray& copyFileNames, const ShareMessage& message);
};
