/*
 * Runs an upload or a GET on a web stream local to the call and returns its HTTP status, or 0
 * without a connection or after a cancel. Both requests go through perform, which publishes the
 * stream under the lock so that cancel can abort it from another thread.
 */
#include "UrlShareTransport.h"

int UrlShareTransport::upload (const juce::URL& endpoint, const juce::File& file)
{
    juce::WebInputStream stream (endpoint.withFileToUpload ("userfile", file, "text/plain"), true);
    return perform (stream);
}

int UrlShareTransport::get (const juce::URL& request)
{
    juce::WebInputStream stream (request, false);
    stream.withConnectionTimeout (emailTimeoutMs).withNumRedirectsToFollow (emailRedirects);
    return perform (stream);
}

void UrlShareTransport::cancel()
{
    std::lock_guard<std::mutex> guard (lock);
    // Never reset, so every later request returns 0 without connecting.
    cancelled = true;

    if (running != nullptr)
        running->cancel();
}

int UrlShareTransport::perform (juce::WebInputStream& stream)
{
    {
        std::lock_guard<std::mutex> guard (lock);

        if (cancelled)
            return 0;

        running = &stream;
    }

    auto status = stream.connect (nullptr) ? stream.getStatusCode() : 0;

    if (status != 0)
        readReply (stream);

    std::lock_guard<std::mutex> guard (lock);
    // Cleared before the caller's stream is destroyed, so cancel cannot reach a dead one.
    running = nullptr;
    return cancelled ? 0 : status;
}

void UrlShareTransport::readReply (juce::WebInputStream& stream)
{
    char buffer[4096];

    for (int total = 0; total < largestReadReply && ! stream.isExhausted();)
    {
        auto got = stream.read (buffer, (int) sizeof (buffer));

        if (got <= 0)
            break;

        total += got;
    }
}
