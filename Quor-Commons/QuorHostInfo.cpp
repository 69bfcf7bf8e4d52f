/*
 * Answers questions about the host by passing them to JUCE's PluginHostType, wrapped in an object
 * that callers see only through the abstract interface.
 */
#include "QuorHostInfo.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
    class DetectedHost final : public QuorHostInfo
    {
    public:
        bool isAbletonLive() const override     { return host.isAbletonLive(); }
        bool isLogic() const override           { return host.isLogic(); }
        bool isProTools() const override        { return host.isProTools(); }
        bool isSonar() const override           { return host.isSonar(); }
        juce::String getHostPath() const override  { return juce::PluginHostType::getHostPath(); }

    private:
        // Made with its owner, so each detect() call builds a fresh one.
        const juce::PluginHostType host;
    };
}

std::shared_ptr<QuorHostInfo> QuorHostInfo::detect()
{
    return std::make_shared<DetectedHost>();
}
