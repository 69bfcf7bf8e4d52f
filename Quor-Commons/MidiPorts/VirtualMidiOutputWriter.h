#pragma once

#include "QueuedMidiOutputPort.h"
#include "VirtualMidiLink.h"

/** Writes a queued output's bytes to a virtual device, one batch of units as one stream of bytes,
    waiting for as long as the device reads slowly. The device is gone, for good, once the
    connection has ended or the socket file has gone. */
class VirtualMidiOutputWriter final  : public QueuedMidiOutputPort::Writer
{
public:
    explicit VirtualMidiOutputWriter (std::unique_ptr<VirtualMidiLink> link);

    bool write (const juce::uint8* bytes, const std::vector<QueuedMidiOutputPort::Unit>& units) override;
    void interrupt() override;

private:
    std::unique_ptr<VirtualMidiLink> link;

    JUCE_DECLARE_NON_COPYABLE (VirtualMidiOutputWriter)
};
