#pragma once

#include "QuorPluginAudioProcessor.h"

/** The Tembrel's processor, as the plug-ins and the standalone build it. */
class PluginAudioProcessor : public QuorPluginAudioProcessor
{
public:
    explicit PluginAudioProcessor (QuorProcessorSetup setup);

    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    void setParameter (int index, float newValue) override;
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    // This build carries no panel editor: hosts show their own view of the 72 parameters.
    bool hasEditor() const override    { return false; }
};
