#pragma once

#include <cstdint>

/** The time a paced output keeps, and its waits, which closing the port cuts short. */
class MidiPacerClock
{
public:
    virtual ~MidiPacerClock() = default;

    virtual int64_t nowMicroseconds() = 0;

    /** Waits `microseconds`; false, at once, once interrupt() has been called. */
    virtual bool waitFor (int64_t microseconds) = 0;

    /** Ends a wait under way and every later one: the port is closing. Any thread may call it. */
    virtual void interrupt() = 0;
};
