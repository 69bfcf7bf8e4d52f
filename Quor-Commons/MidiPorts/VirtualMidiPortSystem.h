#pragma once

#include "QuorMidiPortSystem.h"
#include "VirtualMidiFolder.h"

class VirtualMidiLink;

/** The virtual ports of a folder of device sockets: inputs and outputs both list every device,
    sorted by name in byte order, read afresh at each call. */
class VirtualMidiPortSystem final  : public QuorMidiPortSystem
{
public:
    explicit VirtualMidiPortSystem (const juce::File& folder);

    juce::StringArray getInputNames() override    { return getDeviceNames(); }
    juce::StringArray getOutputNames() override   { return getDeviceNames(); }

    std::unique_ptr<QuorMidiInputPort> openInput (int index, juce::MidiInputCallback& callback) override;
    std::unique_ptr<QuorMidiOutputPort> openOutput (int index) override;

private:
    juce::StringArray getDeviceNames() const;
    std::unique_ptr<VirtualMidiLink> openLink (int index, const char* role) const;

    VirtualMidiFolder folder;
};
