#pragma once

#include <juce_core/juce_core.h>
#include <vector>

/** The firmware images the updater can install, one set per version (the firmware archives). */
class FirmwareImageSource
{
public:
    virtual ~FirmwareImageSource() = default;

    /** The available versions as MIDIPortsSelector::stringVersionToInt gives them, ascending. */
    virtual std::vector<int> getVersions() const = 0;

    /** Reads the image `entryName` (such as "tembrel-fw-2.2.0.syx") of that version's archive;
        false when there is no such entry or it cannot be read. */
    virtual bool readImage (int version, const juce::String& entryName, juce::MemoryBlock& image) const = 0;
};
