/*
 * Builds the request by adding parameters to a copy of the endpoint; two presets give "files[]"
 * twice, and an empty subject or body is left out altogether.
 */
#include "ShareEmailRequest.h"

juce::URL ShareEmailRequest::build (const juce::URL& emailEndpoint, const juce::StringArray& copyFileNames, const ShareMessage& message)
{
    auto request = emailEndpoint;

    for (const auto& name : copyFileNames)
        request = request.withParameter ("files[]", name);

    if (message.subject.isNotEmpty())
        request = request.withParameter ("Subject", message.subject);

    if (message.body.isNotEmpty())
        request = request.withParameter ("emailBody", message.body);

    return request.withParameter ("userEmail", message.sender)
                  .withParameter ("destEmail", message.recipient);
}
