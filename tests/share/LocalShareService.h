/*
 * Serves HTTP on a loopback port from one worker thread, so that tests can watch real requests.
 * The worker accepts a client, reads its whole request, records it, and then picks the reply
 * scripted for its path, handling the next client only when this one is done. Test threads script
 * replies and read the record through the public methods; one mutex guards what both sides share,
 * and a condition variable wakes the waiting tests. Scripts should be set before the client sends,
 * since they are looked up once, when the request is complete.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

/** A small HTTP service on 127.0.0.1 standing in for the sharing service: it records every
    request and answers with a status chosen per path, or redirects, never answers, or answers
    slowly. One request at a time, every wait and every size bounded; it stops with the test. */
class LocalShareService
{
public:
    // `target` keeps the query, and `headers` begins with the request line itself. For
    // "/sendEmail.php?Subject=x" the path is "/sendEmail.php" and the query "Subject=x"; without a
    // '?' the path is the whole target and the query is empty.
    struct Request
    {
        std::string method, target, headers, body;

        std::string path() const     { return target.substr (0, target.find ('?')); }
        std::string query() const    { auto q = target.find ('?'); return q == std::string::npos ? std::string() : target.substr (q + 1); }
    };

    /** One part of a multipart form body. */
    struct FormPart
    {
        // A text stays empty when the part's headers do not carry it, as with `fileName` for a
        // plain form field.
        std::string field, fileName, mimeType, data;
    };

    LocalShareService()
    {
        listener = ::socket (AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        socklen_t size = sizeof (address);

        // Port 0 lets the system choose a free port, which getsockname then reads back, so that
        // test programs running side by side do not collide. If a step fails, `port` stays 0.
        if (::bind (listener, reinterpret_cast<sockaddr*> (&address), size) == 0 && ::listen (listener, 8) == 0
            && ::getsockname (listener, reinterpret_cast<sockaddr*> (&address), &size) == 0)
            port = ntohs (address.sin_port);

        worker = std::thread ([this] { serve(); });
    }

    ~LocalShareService()
    {
        {
            // The guard ends with this block: the worker takes the same mutex to see the flag, so
            // joining while holding it would deadlock.
            std::lock_guard<std::mutex> guard (lock);
            stopping = true;
        }
        changed.notify_all();
        // Joined before the listener is closed, since the worker polls that descriptor until it
        // ends.
        worker.join();
        ::close (listener);
    }

    juce::String address() const    { return "http://127.0.0.1:" + juce::String (port); }

    // Sets the status of the plain "ok" reply. A hold, a redirect or a slow answer for the same
    // path takes precedence, in that order.
    void answer (const std::string& path, int status)
    {
        std::lock_guard<std::mutex> guard (lock);
        statuses[path] = status;
    }

    /** Requests to `path` get no reply until their client gives up (or the service stops). */
    void hold (const std::string& path)
    {
        std::lock_guard<std::mutex> guard (lock);
        held.insert (path);
    }

    void holdUploads()    { hold ("/upload.php"); }

    /** Requests to `path` are sent on to `location` (any text: absolute or relative). */
    void redirect (const std::string& path, const std::string& location, int status = 302)
    {
        std::lock_guard<std::mutex> guard (lock);
        redirects[path] = { status, location };
    }

    /** Requests to `path` get a 200 whose `bodyBytes` come at `bytesPerSecond`, in pieces. */
    void answerSlowly (const std::string& path, int bytesPerSecond, size_t bodyBytes)
    {
        std::lock_guard<std::mutex> guard (lock);
        // The rate must be above 0: handle() takes a rate of 0 to mean that no slow answer is set.
        slow[path] = { bytesPerSecond, bodyBytes };
    }

    // Returns a copy, so callers can go through it without the lock while the worker adds more.
    std::vector<Request> requests() const
    {
        std::lock_guard<std::mutex> guard (lock);
        return received;
    }

    std::vector<Request> requestsTo (const std::string& path) const
    {
        std::vector<Request> matching;

        for (auto& r : requests())
            if (r.path() == path)
                matching.push_back (r);

        return matching;
    }

    // Counts requests to all paths together and returns false if the time runs out first.
    bool waitForRequests (size_t count, int timeoutMs = 20000) const
    {
        std::unique_lock<std::mutex> guard (lock);
        return changed.wait_for (guard, std::chrono::milliseconds (timeoutMs), [&] { return received.size() >= count; });
    }

    /** True once a held upload's client has dropped its connection. */
    bool waitForAbandonedUpload (int timeoutMs = 20000) const
    {
        std::unique_lock<std::mutex> guard (lock);
        return changed.wait_for (guard, std::chrono::milliseconds (timeoutMs), [&] { return abandoned > 0; });
    }

    // Cuts the body at its boundary lines. With "boundary=abc" the delimiter is "--abc": found at
    // 0, it puts the part's headers at 7, after the line break. The data runs from the blank line
    // to the line break before the next delimiter. The closing delimiter has no headers after it,
    // which ends the loop.
    static std::vector<FormPart> formParts (const Request& request)
    {
        std::vector<FormPart> parts;
        auto boundaryAt = request.headers.find ("boundary=");

        if (boundaryAt == std::string::npos)
            return parts;

        auto boundary = "--" + request.headers.substr (boundaryAt + 9, request.headers.find ("\r\n", boundaryAt) - boundaryAt - 9);
        const auto& body = request.body;

        for (auto start = body.find (boundary); start != std::string::npos;)
        {
            auto headersStart = start + boundary.size() + 2;
            auto dataStart = body.find ("\r\n\r\n", headersStart);
            auto end = body.find ("\r\n" + boundary, headersStart);

            if (dataStart == std::string::npos || end == std::string::npos || dataStart > end)
                break;

            auto partHeaders = body.substr (headersStart, dataStart - headersStart);
            // The field name has to come before the file name in the header, because the search
            // text for the first also occurs inside `filename="`.
            parts.push_back ({ between (partHeaders, "name=\"", "\""), between (partHeaders, "filename=\"", "\""),
                               between (partHeaders, "Content-Type: ", "\r\n"), body.substr (dataStart + 4, end - dataStart - 4) });
            // Steps over the line break only, so that the next round starts exactly on the
            // delimiter.
            start = end + 2;
        }

        return parts;
    }

private:
    // 1,048,576 bytes. Headers and body are collected in separate strings, and the limit applies
    // to each.
    static constexpr size_t largestRequest = 1 << 20;
    // Bounds each wait for more bytes, not the request as a whole.
    static constexpr int ioTimeoutMs = 10000;
    static constexpr int longestHoldMs = 60000;

    // Returns the text up to the first `after`, or to the end when `after` is missing. The last
    // header of a part relies on that, as its line break has been cut off.
    static std::string between (const std::string& text, const std::string& before, const std::string& after)
    {
        auto from = text.find (before);

        if (from == std::string::npos)
            return {};

        from += before.size();
        return text.substr (from, text.find (after, from) - from);
    }

    void serve()
    {
        while (! isStopping())
        {
            // The short wait lets an idle worker look at the stop flag about every 20 ms.
            pollfd waiting { listener, POLLIN, 0 };

            if (::poll (&waiting, 1, 20) > 0)
                if (auto client = ::accept (listener, nullptr, nullptr); client >= 0)
                {
                    handle (client);
                    ::close (client);
                }
        }
    }

    // Takes the mutex, so it must not be called with the lock already held.
    bool isStopping() const
    {
        std::lock_guard<std::mutex> guard (lock);
        return stopping;
    }

    // Appends one read of up to 8192 bytes. False means a timeout, an error, a closed connection
    // or too much data, and handle() then drops the request without recording it.
    static bool readSome (int client, std::string& into, int timeoutMs)
    {
        pollfd waiting { client, POLLIN, 0 };
        char buffer[8192];

        if (::poll (&waiting, 1, timeoutMs) <= 0)
            return false;

        auto got = ::read (client, buffer, sizeof (buffer));

        if (got <= 0)
            return false;

        into.append (buffer, (size_t) got);
        return into.size() <= largestRequest;
    }

    static void writeAll (int client, const std::string& text)
    {
        for (size_t sent = 0; sent < text.size();)
        {
            // send may take only part of the text, hence the loop. MSG_NOSIGNAL turns a vanished
            // client into an error return; otherwise SIGPIPE would end the test program.
            auto n = ::send (client, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);

            if (n <= 0)
                return;

            sent += (size_t) n;
        }
    }

    void handle (int client)
    {
        std::string data;

        while (data.find ("\r\n\r\n") == std::string::npos)
            if (! readSome (client, data, ioTimeoutMs))
                return;

        Request request;
        auto headerEnd = data.find ("\r\n\r\n");
        auto requestLine = data.substr (0, data.find ("\r\n"));
        request.method = requestLine.substr (0, requestLine.find (' '));
        // In "POST /upload.php HTTP/1.1" the target starts at 5 and the last space is at 16, so
        // its length is 16 - 4 - 1 = 11.
        request.target = requestLine.substr (request.method.size() + 1, requestLine.rfind (' ') - request.method.size() - 1);
        // Keeps the line break of the last header, which formParts needs to find the end of the
        // boundary.
        request.headers = data.substr (0, headerEnd + 2);
        request.body = data.substr (headerEnd + 4);

        auto lowerHeaders = juce::String (request.headers).toLowerCase();

        // Such a client holds its body back until it gets this interim reply, so reading on
        // without it would stall.
        if (lowerHeaders.contains ("expect: 100-continue"))
            writeAll (client, "HTTP/1.1 100 Continue\r\n\r\n");

        // Parsing stops at the first non-digit, so the headers that follow do no harm. Without the
        // header the length is 0 and no further body is read.
        auto length = (size_t) lowerHeaders.fromFirstOccurrenceOf ("content-length:", false, false).trim().getLargeIntValue();

        while (request.body.size() < length)
            if (! readSome (client, request.body, ioTimeoutMs))
                return;

        int status = 200;
        bool holdReply = false;
        // Both pairs start with zeros, which the choice of reply below reads as "not scripted".
        std::pair<int, std::string> redirection;
        std::pair<int, size_t> pace;
        {
            std::lock_guard<std::mutex> guard (lock);
            // Recorded before any reply goes out, so a client that has its answer can count on
            // finding its request here.
            received.push_back (request);

            if (auto s = statuses.find (request.path()); s != statuses.end())
                status = s->second;

            if (auto r = redirects.find (request.path()); r != redirects.end())
                redirection = r->second;

            if (auto s = slow.find (request.path()); s != slow.end())
                pace = s->second;

            holdReply = held.count (request.path()) > 0;
        }
        // Wakes the waiting tests before the reply, so a held request is seen while its client
        // still hangs.
        changed.notify_all();

        if (holdReply)
            waitForClientToLeave (client);
        else if (redirection.first != 0)
            // Not the first header: the framework's reader drops that one.
            writeAll (client, "HTTP/1.1 " + std::to_string (redirection.first) + " Moved\r\nContent-Length: 0\r\nLocation: "
                                  + redirection.second + "\r\nConnection: close\r\n\r\n");
        else if (pace.first > 0)
            answerAtPace (client, pace.first, pace.second);
        else
            writeAll (client, "HTTP/1.1 " + std::to_string (status) + " Scripted\r\nContent-Type: text/plain\r\n"
                                  "Content-Length: 2\r\nConnection: close\r\n\r\nok");
    }

    // Ten pieces a second; stops early when the client has gone or the service stops.
    void answerAtPace (int client, int bytesPerSecond, size_t bodyBytes)
    {
        writeAll (client, "HTTP/1.1 200 Slow\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string (bodyBytes)
                              + "\r\nConnection: close\r\n\r\n");
        // At 150 bytes a second a piece is 15 bytes, so a body of 450 takes 30 pieces, or about
        // three seconds. The minimum of 1 keeps the loop moving at rates below 10.
        const auto piece = (size_t) std::max (1, bytesPerSecond / 10);

        for (size_t sent = 0; sent < bodyBytes && ! isStopping();)
        {
            auto size = std::min (piece, bodyBytes - sent);

            if (::send (client, std::string (size, 'x').data(), size, MSG_NOSIGNAL) <= 0)
                return;

            sent += size;
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
        }
    }

    // Sends nothing and polls in 20 ms steps. A read of 0 bytes or an error means the client has
    // gone, and only that counts as abandoned; reaching the longest hold or a stop ends the wait
    // uncounted.
    void waitForClientToLeave (int client)
    {
        char ignored[256];

        for (auto end = juce::Time::getMillisecondCounter() + longestHoldMs; juce::Time::getMillisecondCounter() < end && ! isStopping();)
        {
            pollfd waiting { client, POLLIN, 0 };

            if (::poll (&waiting, 1, 20) > 0 && ::read (client, ignored, sizeof (ignored)) <= 0)
            {
                {
                    std::lock_guard<std::mutex> guard (lock);
                    ++abandoned;
                }
                changed.notify_all();
                return;
            }
        }
    }

    int listener = -1;
    int port = 0;
    // Mutable, as is the condition variable, so that the const queries can lock and wait.
    mutable std::mutex lock;
    mutable std::condition_variable changed;
    std::vector<Request> received;
    std::map<std::string, int> statuses;
    std::map<std::string, std::pair<int, std::string>> redirects;
    std::map<std::string, std::pair<int, size_t>> slow;
    std::set<std::string> held;
    bool stopping = false;
    int abandoned = 0;
    std::thread worker;
};
