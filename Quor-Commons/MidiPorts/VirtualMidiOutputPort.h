#pragma once

#include "QuorMidiPortSystem.h"
#include "VirtualMidiLink.h"

#include <mutex>

/** An output to a virtual device. Sends from several threads go out one whole message after the
    other; a malformed message, a device that is gone and a device that has stopped reading make
    the message drop. Raw bytes that cannot all go end the connection, since the device would
    otherwise read the rest of a broken message glued to the next one. */
class VirtualMidiOutputPort final  : public QuorMidiOutputPort
{
public:
    explicit VirtualMidiOutputPort (std::unique_ptr<VirtualMidiLink> link);

    void sendMessageNow (const juce::MidiMessage& message) override;
    void sendRawBytes (const void* data, size_t size) override;
    juce::String getName() const override   { return link->getDeviceName(); }

private:
    std::unique_ptr<VirtualMidiLink> link;
    std::mutex sendLock;

    JUCE_DECLARE_NON_COPYABLE (VirtualMidiOutputPort)
};
