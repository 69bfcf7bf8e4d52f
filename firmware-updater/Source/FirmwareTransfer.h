#pragma once

#include "QuorMidiPortSystem.h"
#include <functional>
#include <memory>

/** One firmware image on its way to the instrument, sent on a thread of its own while the
    engine watches the progress, the ports and the cancel button. */
class FirmwareTransfer
{
public:
    /** From the definition's SendSysEx instruction, and the bytes at the image's end not sent. */
    struct Settings
    {
        float waitTime = 0.5f;
        int packetSize = 256;
        int tailBytes = 0;
    };

    /** Starts sending at once; the port and the image outlive the transfer. */
    using Starter = std::function<std::unique_ptr<FirmwareTransfer> (QuorMidiOutputPort& port,
                                                                     const juce::MemoryBlock& image,
                                                                     const Settings& settings)>;

    virtual ~FirmwareTransfer() = default;

    virtual bool hasFinished() const = 0;
    virtual size_t getBytesSent() const = 0;

    /** Asks the transfer to end and waits for it; false when it had not ended within the time. */
    virtual bool stop (int timeoutMs) = 0;
};
