#pragma once

#include "MidiPacerClock.h"

#include <condition_variable>
#include <mutex>

/** The machine's steady clock, whose waits wake on interrupt(). */
class SteadyMidiPacerClock final  : public MidiPacerClock
{
public:
    int64_t nowMicroseconds() override;
    bool waitFor (int64_t microseconds) override;
    void interrupt() override;

private:
    std::mutex lock;
    std::condition_variable interrupted;
    bool isInterrupted = false;
};
