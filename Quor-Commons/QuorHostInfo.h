#pragma once

#include <juce_core/juce_core.h>
#include <memory>

/** What the processor needs to know about the program that loaded it. Hosts are told apart
    by name, never by enum number; tests pass their own host. */
class QuorHostInfo
{
public:
    virtual ~QuorHostInfo() = default;

    virtual bool isAbletonLive() const = 0;
    virtual bool isLogic() const = 0;
    virtual bool isProTools() const = 0;
    virtual bool isSonar() const = 0;
    virtual juce::String getHostPath() const = 0;

    /** A plug-in scanner process must not touch the MIDI ports. */
    bool isPluginScanner() const    { return getHostPath().contains ("vst2xscanner"); }

    /** The running host, as the framework detects it. */
    static std::shared_ptr<QuorHostInfo> detect();
};
