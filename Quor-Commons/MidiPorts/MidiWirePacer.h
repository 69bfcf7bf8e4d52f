#pragma once

#include "MidiPacerClock.h"

#include <cstddef>

/** Keeps what is on its way to a device within the device's buffer: bytes leave at once until
    burstBytes are outstanding, then at the rate the MIDI wire drains them. */
class MidiWirePacer
{
public:
    static constexpr double wireBytesPerSecond = 3125.0;
    /** Well within a hardware port's kernel buffer (4 KB), whatever else writes to it. */
    static constexpr double burstBytes = 1024.0;

    explicit MidiWirePacer (MidiPacerClock& clock);

    /** Waits until `size` more bytes fit in the burst, then counts them as outstanding. False,
        with nothing counted, once the clock is interrupted. */
    bool admit (size_t size);

private:
    void drain();

    MidiPacerClock& clock;
    double outstandingBytes = 0.0;
    int64_t drainedUntil;
};
