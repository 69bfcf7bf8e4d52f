#pragma once

#include <chrono>
#include <cstddef>

/** A hardware port's output buffer in the kernel: the sequencer writes each event into it without
    waiting for the device, which drains it at the wire rate; what does not fit is lost. */
class DeviceOutputBuffer
{
public:
    static constexpr size_t defaultCapacity = 4096;
    static constexpr double wireBytesPerSecond = 3125.0;

    /** How many of `count` bytes fit now; the rest are the overrun. */
    size_t accept (size_t count);

private:
    void drain();

    double held = 0;
    std::chrono::steady_clock::time_point drainedAt = std::chrono::steady_clock::now();
};
