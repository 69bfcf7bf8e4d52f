#pragma once

#include "QuorHostInfo.h"

/** A host that tests can make into any of the hosts the processor tells apart. */
struct FakeHostInfo final : QuorHostInfo
{
    bool live = false, logic = false, proTools = false, sonar = false;
    juce::String path { "/usr/bin/testhost" };

    bool isAbletonLive() const override         { return live; }
    bool isLogic() const override               { return logic; }
    bool isProTools() const override            { return proTools; }
    bool isSonar() const override               { return sonar; }
    juce::String getHostPath() const override   { return path; }
};
