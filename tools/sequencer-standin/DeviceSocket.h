#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

/** One connection to a virtual device's socket, in the role "input" (read what the device sends)
    or "output" (send to it). */
class DeviceSocket
{
public:
    DeviceSocket (const std::string& socketPath, const char* role);
    ~DeviceSocket();

    DeviceSocket (const DeviceSocket&) = delete;
    DeviceSocket& operator= (const DeviceSocket&) = delete;

    bool isConnected() const noexcept    { return fd >= 0; }
    bool writeAll (const uint8_t* bytes, size_t count);
    /** Blocks until bytes come; 0 once the device or shutDown() ended the connection. */
    size_t read (uint8_t* buffer, size_t capacity);
    /** Wakes a blocked read from another thread. */
    void shutDown();

private:
    int fd = -1;
};
