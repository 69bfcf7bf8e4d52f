/*
 * Measures time on steady_clock and offers a wait that interrupt() can end from another thread;
 * once interrupted it stays so, and later waits return false at once.
 */
#include "SteadyMidiPacerClock.h"

#include <chrono>

int64_t SteadyMidiPacerClock::nowMicroseconds()
{
    using namespace std::chrono;
    return duration_cast<microseconds> (steady_clock::now().time_since_epoch()).count();
}

bool SteadyMidiPacerClock::waitFor (int64_t microseconds)
{
    std::unique_lock<std::mutex> guard (lock);
    interrupted.wait_for (guard, std::chrono::microseconds (microseconds), [this] { return isInterrupted; });
    return ! isInterrupted;
}

void SteadyMidiPacerClock::interrupt()
{
    const std::lock_guard<std::mutex> guard (lock);
    isInterrupted = true;
    interrupted.notify_all();
}
