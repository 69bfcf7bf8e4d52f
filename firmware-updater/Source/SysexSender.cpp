/*
 * Cuts the image into packets on the sender's own thread, writes each to the port and pauses after
 * it. The byte count and the finished flag are atomics that other threads can poll meanwhile; a
 * stop request ends the current pause and then the loop.
 */
#include "SysexSender.h"
#include "UpdaterThreads.h"

SysexSender::SysexSender (QuorMidiOutputPort& port, const juce::MemoryBlock& image, const Settings& s)
    : juce::Thread ("SysexSender"), output (port), data (image), settings (s)
{
    startThread();
}

SysexSender::~SysexSender()
{
    stopThread (5000);
}

FirmwareTransfer::Starter SysexSender::starter()
{
    return [] (QuorMidiOutputPort& port, const juce::MemoryBlock& image, const Settings& settings)
    {
        return std::make_unique<SysexSender> (port, image, settings);
    };
}

int SysexSender::pauseAfter (size_t length, float waitTime)
{
    // 256 bytes give 98.304, cut to 98; a wait time of 0.5 makes 98.5, cut to 98 again.
    return (int) ((float) (int) ((float) length * 0.384f) + waitTime);
}

void SysexSender::run()
{
    // Signed, so that tail bytes beyond the image send nothing; packets of at least one byte.
    const auto size = (juce::int64) data.getSize();
    const auto packetSize = (juce::int64) juce::jmax (1, settings.packetSize);
    auto remaining = size - juce::jlimit ((juce::int64) 0, size, (juce::int64) settings.tailBytes);

    // The last packet takes what is left when less than two packets remain.
    for (juce::int64 offset = 0; remaining > 0; offset += packetSize)
    {
        // With packets of 256, 600 bytes go out as 256 and 344.
        auto length = remaining < 2 * packetSize ? remaining : packetSize;

        if (! sendBlock ((size_t) offset, (size_t) length))
            break;

        remaining -= length;
    }

    // Set after a stop too, so it does not mean that every byte went out.
    finished = true;
}

bool SysexSender::sendBlock (size_t offset, size_t length)
{
    output.sendRawBytes (static_cast<const juce::uint8*> (data.getData()) + offset, length);
    auto carryOn = UpdaterThreads::pause (pauseAfter (length, settings.waitTime));
    sent += length;
    return carryOn;
}
