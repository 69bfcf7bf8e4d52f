#include "PluginProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    QuorProcessorSetup setup;
    setup.buildName = JucePlugin_Name;
    return new PluginAudioProcessor (std::move (setup));
}
