#pragma once

#include "FirmwareTransfer.h"

#include <juce_core/juce_core.h>
#include <atomic>

/** Streams one firmware image to the instrument on a thread of its own. The image is already one
    complete SysEx stream: it goes out in packets of its bytes as they are, each followed by a
    pause long enough for the instrument's MIDI input to take it. Stopping ends the pause at once.
*/
class SysexSender final : public FirmwareTransfer, private juce::Thread
{
public:
    /** Starts sending at once; the port and the image outlive the sender. */
    SysexSender (QuorMidiOutputPort& output, const juce::MemoryBlock& image, const Settings& settings);
    ~SysexSender() override;

    /** Starts a SysexSender: what the engine uses to send firmware. */
    static Starter starter();

    /** The pause in ms after a packet of `length` bytes: 0.384 ms a byte, whole, plus the wait time, whole. */
    static int pauseAfter (size_t length, float waitTime);

    bool hasFinished() const override       { return finished; }
    size_t getBytesSent() const override    { return sent; }
    bool stop (int timeoutMs) override      { return stopThread (timeoutMs); }

private:
    void run() override;
    bool sendBlock (size_t offset, size_t length);

    QuorMidiOutputPort& output;
    const juce::MemoryBlock& data;
    const Settings settings;

    std::atomic<bool> finished { false };
    std::atomic<size_t> sent { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SysexSender)
};
