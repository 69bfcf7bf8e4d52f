/*
 * Models a device's buffer as a byte count that grows with each admitted event and shrinks with
 * time at the wire's rate.
 */
#include "MidiWirePacer.h"

#include <algorithm>
#include <cmath>

MidiWirePacer::MidiWirePacer (MidiPacerClock& c)
    : clock (c), drainedUntil (c.nowMicroseconds())
{
}

bool MidiWirePacer::admit (size_t size)
{
    drain();

    // A burst starts on an empty wire however large its first event is.
    while (outstandingBytes > 0.0 && outstandingBytes + (double) size > burstBytes)
    {
        // With 1000 bytes outstanding and 124 more to send, the excess is 100 bytes, a wait of
        // 32000 microseconds.
        const auto excess = outstandingBytes + (double) size - burstBytes;

        if (! clock.waitFor ((int64_t) std::ceil (excess * 1.0e6 / wireBytesPerSecond)))
            return false;

        drain();
    }

    outstandingBytes += (double) size;
    return true;
}

void MidiWirePacer::drain()
{
    const auto now = clock.nowMicroseconds();
    outstandingBytes = std::max (0.0, outstandingBytes - (double) (now - drainedUntil) * wireBytesPerSecond / 1.0e6);
    drainedUntil = now;
}
