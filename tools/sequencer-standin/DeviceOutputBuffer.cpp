/*
 * Models the buffer as a byte count that falls with the time elapsed between calls, so it needs
 * neither a thread nor stored data.
 */
#include "DeviceOutputBuffer.h"

#include <algorithm>

size_t DeviceOutputBuffer::accept (size_t count)
{
    drain();
    // Rounds down: with 4000.5 bytes held, 95 fit.
    const auto room = (size_t) ((double) defaultCapacity - held);
    const auto fitting = std::min (count, room);
    held += (double) fitting;
    return fitting;
}

void DeviceOutputBuffer::drain()
{
    const auto now = std::chrono::steady_clock::now();
    const std::chrono::duration<double> elapsed = now - drainedAt;
    held = std::max (0.0, held - elapsed.count() * wireBytesPerSecond);
    drainedAt = now;
}
