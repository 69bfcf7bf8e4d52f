#include "VirtualMidiSocket.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
    constexpr int listenBacklog = 16;

    // Room for bursts (a preset as a few hundred messages, dumps) while a busy peer is not being
    // scheduled; the system caps it at its own maximum.
    constexpr int sendBufferSize = 1 << 20;

    bool makeAddress (const std::string& path, sockaddr_un& address)
    {
        address = {};
        address.sun_family = AF_UNIX;

        if (path.empty() || path.size() >= sizeof (address.sun_path) || path.find ('\0') != std::string::npos)
            return false;

        std::memcpy (address.sun_path, path.data(), path.size());
        return true;
    }

    int withRoomToSend (int handle)
    {
        if (handle >= 0)
            ::setsockopt (handle, SOL_SOCKET, SO_SNDBUF, &sendBufferSize, sizeof (sendBufferSize));

        return handle;
    }

    int newSocket()
    {
        return withRoomToSend (::socket (AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    }

    bool waitFor (int handle, short events, int timeoutMs)
    {
        pollfd entry { handle, events, 0 };

        for (;;)
        {
            auto result = ::poll (&entry, 1, timeoutMs);

            if (result >= 0 || errno != EINTR)
                return result > 0;
        }
    }
}

//==============================================================================
VirtualMidiSocket::VirtualMidiSocket (int h) : handle (h) {}

VirtualMidiSocket::~VirtualMidiSocket()
{
    ::close (handle);
}

namespace
{
    /** A new socket for the address of `path`, kept only when `attach` (connect, or bind and listen) succeeds. */
    template <typename Attach>
    std::unique_ptr<VirtualMidiSocket> socketAt (const std::string& path, Attach&& attach)
    {
        sockaddr_un address;

        if (! makeAddress (path, address))
            return {};

        auto handle = newSocket();

        if (handle < 0)
            return {};

        auto socket = std::make_unique<VirtualMidiSocket> (handle);

        if (! attach (handle, reinterpret_cast<const sockaddr*> (&address), sizeof (address)))
            return {};

        return socket;
    }
}

std::unique_ptr<VirtualMidiSocket> VirtualMidiSocket::connectTo (const std::string& path)
{
    // Non-blocking: a device whose queue of new connections is full refuses at once (EAGAIN).
    return socketAt (path, [] (int handle, const sockaddr* address, socklen_t size) { return ::connect (handle, address, size) == 0; });
}

std::unique_ptr<VirtualMidiSocket> VirtualMidiSocket::listenAt (const std::string& path)
{
    auto listenHere = [] (const std::string& where)
    {
        return socketAt (where, [] (int handle, const sockaddr* address, socklen_t size)
        {
            return ::bind (handle, address, size) == 0 && ::listen (handle, listenBacklog) == 0;
        });
    };

    // Made listening under a hidden name of the same folder, then linked to its own name, which
    // fails when that is taken: a device's file is never there before it takes connections.
    static std::atomic<int> counter { 0 };
    const auto hidden = path.substr (0, path.rfind ('/') + 1) + ".l" + std::to_string (::getpid()) + "-" + std::to_string (++counter);
    sockaddr_un address;

    if (! makeAddress (path, address))
        return {};

    if (! makeAddress (hidden, address))
        return listenHere (path);   // a name too long for a hidden twin: bound in place

    auto listener = listenHere (hidden);
    const auto linked = listener != nullptr && ::link (hidden.c_str(), path.c_str()) == 0;
    ::unlink (hidden.c_str());
    return linked ? std::move (listener) : nullptr;
}

bool VirtualMidiSocket::isAbandoned (const std::string& path)
{
    sockaddr_un address;

    if (! makeAddress (path, address))
        return false;

    VirtualMidiSocket probe (newSocket());
    return probe.handle >= 0
            && ::connect (probe.handle, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0
            && errno == ECONNREFUSED;
}

std::unique_ptr<VirtualMidiSocket> VirtualMidiSocket::accept()
{
    auto accepted = withRoomToSend (::accept4 (handle, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    return accepted >= 0 ? std::make_unique<VirtualMidiSocket> (accepted) : nullptr;
}

//==============================================================================
size_t VirtualMidiSocket::sendWithin (const juce::uint8* data, size_t size, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    size_t sent = 0;

    while (sent < size && ! broken.load())
    {
        auto result = ::send (handle, data + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);

        if (result > 0)
        {
            sent += (size_t) result;
        }
        else if (result < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        {
            auto left = (int) std::ceil (deadline - juce::Time::getMillisecondCounterHiRes());

            if (left <= 0 || ! waitFor (handle, POLLOUT, left))
                break;
        }
        else if (result < 0 && errno != EINTR)
        {
            shutdown();   // the peer is gone (EPIPE, ECONNRESET...)
        }
    }

    return sent;
}

bool VirtualMidiSocket::writeAll (const void* data, size_t size)
{
    if (sendWithin (static_cast<const juce::uint8*> (data), size, writeBoundMs) == size)
        return true;

    shutdown();
    return false;
}

bool VirtualMidiSocket::writeAllWhile (const void* data, size_t size, int sliceMs, const std::function<bool()>& keepWaiting)
{
    auto bytes = static_cast<const juce::uint8*> (data);

    for (size_t sent = 0;;)
    {
        sent += sendWithin (bytes + sent, size - sent, sliceMs);

        if (sent == size)
            return true;

        if (broken.load() || ! keepWaiting())
            break;
    }

    shutdown();
    return false;
}

bool VirtualMidiSocket::writeMessage (const void* data, size_t size)
{
    auto bytes = static_cast<const juce::uint8*> (data);

    if (size == 0)
        return ! broken.load();

    // Once a peer has let its buffer fill up, later messages do not wait for it again.
    auto sent = sendWithin (bytes, size, stalled ? 0 : writeBoundMs);

    if (sent == 0 && ! broken.load())
    {
        stalled = true;
        return true;
    }

    stalled = false;
    return sent == size || writeAll (bytes + sent, size - sent);
}

bool VirtualMidiSocket::waitForData (int timeoutMs)
{
    return waitFor (handle, POLLIN, timeoutMs);
}

int VirtualMidiSocket::read (void* buffer, size_t size)
{
    for (;;)
    {
        auto result = ::recv (handle, buffer, size, MSG_DONTWAIT);

        if (result > 0)
            return (int) result;

        if (result < 0 && errno == EINTR)
            continue;

        return result < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
    }
}

void VirtualMidiSocket::shutdown()
{
    broken = true;
    ::shutdown (handle, SHUT_RDWR);
}
