#pragma once

#include "DeviceSocket.h"

#include <alsa/asoundlib.h>
#include <functional>
#include <thread>

/** Reads what a virtual device sends and hands it on as the kernel's driver of a hardware port
    makes it: sequencer events, a long SysEx in chunks of at most 256 bytes. */
class DeviceInputReader
{
public:
    /** The event's data pointer holds only during the call. */
    using EventHandler = std::function<void (const snd_seq_event_t&)>;

    DeviceInputReader (const std::string& socketPath, EventHandler handler);
    ~DeviceInputReader();

    bool isConnected() const noexcept    { return socket.isConnected(); }

private:
    void run();

    DeviceSocket socket;
    EventHandler handler;
    std::thread reader;
};
