#pragma once

#include <juce_core/juce_core.h>

/** The two requests of a share. Each returns the HTTP status of the reply, 0 when there was
    none (no connection, time-out, a refused redirect or cancelled). Each ends within
    requestTimeLimitMs, however slowly the service answers. */
class ShareTransport
{
public:
    virtual ~ShareTransport() = default;

    /** POSTs the file as multipart form data: one field "userfile", MIME type "text/plain";
        follows no redirect. */
    virtual int upload (const juce::URL& endpoint, const juce::File& file) = 0;

    /** GETs the request with its parameters, following up to 5 redirects. */
    virtual int get (const juce::URL& request) = 0;

    /** From any thread: aborts the running request; every later one fails at once. */
    virtual void cancel() = 0;

    static bool succeeded (int status) noexcept    { return status >= 200 && status < 300; }

    static constexpr int requestTimeLimitMs = 10000;
    static constexpr int emailRedirects = 5;
};
