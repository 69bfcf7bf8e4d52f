#pragma once

#include "MidiDeliveryGate.h"
#include "MidiStreamParser.h"
#include "QuorMidiPortSystem.h"
#include "VirtualMidiLink.h"

#include <thread>

/** An input of a virtual device: a thread of its own reads the connection for as long as the port
    lives and the device is there; what arrives between start() and stop() reaches the callback.
    A message cut off by the end of the connection is never delivered. */
class VirtualMidiInputPort final  : public QuorMidiInputPort
{
public:
    VirtualMidiInputPort (std::unique_ptr<VirtualMidiLink> link, juce::MidiInputCallback& callback);
    /** Not from within the port's own callback. */
    ~VirtualMidiInputPort() override;

    void start() override                   { gate.start(); }
    void stop() override                    { gate.stop(); }
    juce::String getName() const override   { return link->getDeviceName(); }

private:
    void run();

    std::unique_ptr<VirtualMidiLink> link;
    MidiDeliveryGate gate;
    MidiStreamParser parser;
    std::atomic<bool> closing { false };
    std::thread reader;

    JUCE_DECLARE_NON_COPYABLE (VirtualMidiInputPort)
};
