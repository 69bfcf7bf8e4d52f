#pragma once

#include "ShareTransport.h"
#include <mutex>

/** The requests on the framework's URL streams. Each has a connect and a total time limit, and
    a redirect is followed only to an address the sharing service may have (see
    ShareServiceAddress::isAllowedAddress): nothing leaves this computer in the clear. */
class UrlShareTransport final : public ShareTransport
{
public:
    explicit UrlShareTransport (int timeLimitMs = requestTimeLimitMs);

    int upload (const juce::URL& endpoint, const juce::File& file) override;
    int get (const juce::URL& request) override;
    void cancel() override;

    /** The reply is not used: only this much of it is read before the connection is dropped. */
    static constexpr int largestReadReply = 64 * 1024;

    /** Where a redirect's Location leads from `current`; empty when it cannot be told. */
    static juce::String resolveRedirect (const juce::URL& current, const juce::String& location);

private:
    struct Reply
    {
        int status = 0;
        juce::String location;
    };

    Reply perform (juce::WebInputStream& stream, juce::uint32 deadline);
    void readReply (juce::WebInputStream& stream);

    const int timeLimitMs;
    std::mutex lock;   // guards running and cancelled against cancel() from another thread
    juce::WebInputStream* running = nullptr;
    bool cancelled = false;
};
