/*
 * Carries bytes to or from a virtual device over a Unix stream socket, after one opening line that
 * names the connection's role. If any step of connecting fails, the descriptor is left at -1,
 * which isConnected() reports.
 */
#include "DeviceSocket.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

DeviceSocket::DeviceSocket (const std::string& socketPath, const char* role)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;

    // The path needs room for its ending zero; one too long leaves the object unconnected.
    if (socketPath.size() >= sizeof (address.sun_path))
        return;

    std::memcpy (address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

    const std::string roleLine = std::string (role) + "\n";

    if (fd >= 0 && (::connect (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0
                     || ! writeAll (reinterpret_cast<const uint8_t*> (roleLine.data()), roleLine.size())))
    {
        ::close (fd);
        fd = -1;
    }
}

DeviceSocket::~DeviceSocket()
{
    if (fd >= 0)
        ::close (fd);
}

bool DeviceSocket::writeAll (const uint8_t* bytes, size_t count)
{
    while (count > 0)
    {
        // Without MSG_NOSIGNAL, sending to a departed device would raise SIGPIPE and end the whole
        // program.
        auto written = ::send (fd, bytes, count, MSG_NOSIGNAL);

        if (written < 0 && errno == EINTR)
            continue;

        if (written <= 0)
            return false;

        // A stream may take part of the bytes, so the loop goes on with the rest.
        bytes += written;
        count -= (size_t) written;
    }

    return true;
}

size_t DeviceSocket::read (uint8_t* buffer, size_t capacity)
{
    for (;;)
    {
        auto got = ::recv (fd, buffer, capacity, 0);

        if (got < 0 && errno == EINTR)
            continue;

        return got > 0 ? (size_t) got : 0;
    }
}

void DeviceSocket::shutDown()
{
    ::shutdown (fd, SHUT_RDWR);
}
