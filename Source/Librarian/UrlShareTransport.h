#pragma once

#include "ShareTransport.h"
#include <mutex>

/** The requests on the framework's URL streams. */
class UrlShareTransport final : public ShareTransport
{
public:
    int upload (const juce::URL& endpoint, const juce::File& file) override;
    int get (const juce::URL& request) override;
    void cancel() override;

    /** The reply is not used: only this much of it is read before the connection is dropped. */
    static constexpr int largestReadReply = 64 * 1024;

private:
    int perform (juce::WebInputStream& stream);
    void readReply (juce::WebInputStream& stream);

    std::mutex lock;   // guards running and cancelled against cancel() from another thread
    juce::WebInputStream* running = nullptr;
    bool cancelled = false;
};
