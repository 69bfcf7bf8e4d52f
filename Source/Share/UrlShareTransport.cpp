/*
 * Performs the uploads and the e-mail request on web streams under a total time limit. Each
 * request goes through perform, which registers the stream so that cancel can reach it from
 * another thread, and sets a Deadline to watch over it. Redirects are switched off in the streams:
 * an upload treats one as a failure, while get resolves and checks each target itself. Cancelled
 * and timed-out requests both come back as status 0.
 */
#include "UrlShareTransport.h"
#include "ShareServiceAddress.h"

#include <condition_variable>
#include <thread>

namespace
{
    bool isRedirect (int status)
    {
        return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    }

    /** Cancels a stream that is still running at its deadline; the framework's own limits only
        catch a service that is silent, not one that answers slowly. */
    class Deadline
    {
    public:
        Deadline (juce::WebInputStream& stream, juce::uint32 deadline)
            : watcher ([this, &stream, deadline]
              {
                  std::unique_lock<std::mutex> guard (lock);
                  // The signed difference survives the wrap of the millisecond counter: deadline 5
                  // at time 0xFFFFFFFB leaves 10 ms.
                  auto remaining = (int) (deadline - juce::Time::getMillisecondCounter());

                  // False means the time ran out with done still unset. The predicate is checked
                  // before waiting, so a stop that came earlier is not missed.
                  if (! finished.wait_for (guard, std::chrono::milliseconds (juce::jmax (0, remaining)), [this] { return done; }))
                  {
                      expired = true;
                      stream.cancel();
                  }
              })
        {
        }

        ~Deadline()    { stop(); }

        /** True when the stream was cancelled for running out of time. */
        bool stop()
        {
            {
                std::lock_guard<std::mutex> guard (lock);
                done = true;
            }
            finished.notify_all();

            // After the join the watcher no longer touches the stream, and expired can be read
            // without the lock. The destructor's second call finds nothing to join.
            if (watcher.joinable())
                watcher.join();

            return expired;
        }

    private:
        std::mutex lock;
        std::condition_variable finished;
        bool done = false, expired = false;
        // Declared last so that the thread starts after the lock, the condition and the flags it
        // uses are initialised.
        std::thread watcher;
    };
}

UrlShareTransport::UrlShareTransport (int limitMs) : timeLimitMs (limitMs) {}

int UrlShareTransport::upload (const juce::URL& endpoint, const juce::File& file)
{
    // A form posted elsewhere is no upload: a redirect is a failure here, never followed.
    juce::WebInputStream stream (endpoint.withFileToUpload ("userfile", file, "text/plain"), true);
    stream.withConnectionTimeout (timeLimitMs).withNumRedirectsToFollow (0);
    return perform (stream, juce::Time::getMillisecondCounter() + (juce::uint32) timeLimitMs).status;
}

int UrlShareTransport::get (const juce::URL& request)
{
    // The redirects are followed here, so that each address is checked before anything goes there.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeLimitMs;
    auto current = request;

    // One deadline covers the whole chain of at most six requests. A sixth reply that still
    // redirects is returned as it is, and its 3xx status counts as a failure.
    for (int redirects = 0;; ++redirects)
    {
        juce::WebInputStream stream (current, false);
        stream.withConnectionTimeout (timeLimitMs).withNumRedirectsToFollow (0);
        auto reply = perform (stream, deadline);

        if (! isRedirect (reply.status) || redirects == emailRedirects)
            return reply.status;

        auto next = resolveRedirect (current, reply.location);

        // An unresolved target is an empty text, which has no scheme and is refused here too.
        if (! ShareServiceAddress::isAllowedAddress (next))
            return 0;

        current = juce::URL (next);
    }
}

void UrlShareTransport::cancel()
{
    std::lock_guard<std::mutex> guard (lock);
    // Never reset, so later requests on this transport fail at once; a new share needs a new
    // transport.
    cancelled = true;

    if (running != nullptr)
        running->cancel();
}

UrlShareTransport::Reply UrlShareTransport::perform (juce::WebInputStream& stream, juce::uint32 deadline)
{
    {
        std::lock_guard<std::mutex> guard (lock);

        // Tested under the same lock that registers the stream: a cancel either is seen here or
        // finds the stream in running.
        if (cancelled || (int) (deadline - juce::Time::getMillisecondCounter()) <= 0)
            return {};

        running = &stream;
    }

    Reply reply;
    Deadline limit (stream, deadline);

    if (stream.connect (nullptr))
    {
        reply.status = stream.getStatusCode();
        reply.location = stream.getResponseHeaders()["Location"].trim();

        if (reply.status != 0)
            readReply (stream);
    }

    // Ends the watcher before the result is judged, so the deadline cannot strike between the two.
    auto timedOut = limit.stop();

    std::lock_guard<std::mutex> guard (lock);
    // Cleared under the lock while the caller's stream still exists, so cancel never reaches a
    // destroyed one.
    running = nullptr;
    return (cancelled || timedOut) ? Reply() : reply;
}

void UrlShareTransport::readReply (juce::WebInputStream& stream)
{
    char buffer[4096];

    // Full buffers reach the limit of 65536 bytes after 16 reads.
    for (int total = 0; total < largestReadReply && ! stream.isExhausted();)
    {
        auto got = stream.read (buffer, (int) sizeof (buffer));

        if (got <= 0)
            break;

        total += got;
    }
}

juce::String UrlShareTransport::resolveRedirect (const juce::URL& current, const juce::String& location)
{
    if (location.isEmpty() || location.containsAnyOf (" \t\r\n"))
        return {};

    if (location.contains ("://"))
        return location;

    // Without the parameters, so a slash in a query cannot be mistaken for part of the path.
    auto address = current.toString (false);
    auto scheme = address.upToFirstOccurrenceOf ("://", false, false);
    auto afterScheme = address.fromFirstOccurrenceOf ("://", false, false);
    auto origin = scheme + "://" + afterScheme.upToFirstOccurrenceOf ("/", false, false);

    // Such a location names a host but no scheme, so it keeps the current one; this test must
    // precede the one for a single slash.
    if (location.startsWith ("//"))
        return scheme + ":" + location;

    if (location.startsWithChar ('/'))
        return origin + location;

    auto path = afterScheme.fromFirstOccurrenceOf ("/", true, false).upToLastOccurrenceOf ("/", true, false);
    return origin + (path.isEmpty() ? juce::String ("/") : path) + location;
}
