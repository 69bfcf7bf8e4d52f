#pragma once

#include <juce_core/juce_core.h>
#include <atomic>

/** What the processor, its editor and the MIDI threads tell each other about this instance and
    the instrument's last known state. Every call is for any thread. */
class QuorProcessorFlags
{
public:
    /** Only the active instance talks to the instrument. */
    bool isInstanceActive() const noexcept                      { return instanceActive.load(); }
    /** Returns whether the instance was active before. */
    bool setInstanceActive (bool active) noexcept               { return instanceActive.exchange (active); }

    /** The host has handed this instance a saved state (or the editor has sent its own). */
    bool isStateRestored() const noexcept                       { return stateRestored.load(); }
    void setStateRestored (bool restored) noexcept              { stateRestored = restored; }

    /** Something the editor shows has changed since it last refreshed. */
    bool haveParametersChanged() const noexcept                 { return parametersChanged.load(); }
    void setParametersChanged (bool changed) noexcept           { parametersChanged = changed; }
    /** Reads and clears the mark in one step, as the refreshing editor does. */
    bool takeParametersChanged() noexcept                       { return parametersChanged.exchange (false); }

    /** Bytes of the SysEx message being received so far. */
    juce::int64 getSysexBytesReceived() const noexcept          { return sysexBytesReceived.load(); }
    void setSysexBytesReceived (juce::int64 bytes) noexcept     { sysexBytesReceived = bytes; }

    /** The instrument's current program (bank slot), -1 while unknown. */
    int getInstrumentProgram() const noexcept                   { return instrumentProgram.load(); }
    void setInstrumentProgram (int program) noexcept            { instrumentProgram = program; }

    /** The pitch wheel's last position, 0..16383. */
    int getPitchWheel() const noexcept                          { return pitchWheel.load(); }
    void setPitchWheel (int position) noexcept                  { pitchWheel = position; }

private:
    std::atomic<bool> instanceActive { true }, stateRestored { false }, parametersChanged { false };
    std::atomic<juce::int64> sysexBytesReceived { 0 };
    std::atomic<int> instrumentProgram { -1 }, pitchWheel { 8192 };
};
