/*
 * Starts the base processor with the embedded parameter table and routes host parameter writes to
 * the parameters manager, raising `parametersChanged` when it returns true.
 */
#include "PluginProcessor.h"
#include "BinaryData.h"

PluginAudioProcessor::PluginAudioProcessor (QuorProcessorSetup setup)
    : QuorPluginAudioProcessor (BinaryData::PARAMETERS_csv, (size_t) BinaryData::PARAMETERS_csvSize, "0.9.3.0", std::move (setup))
{
}

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

void PluginAudioProcessor::setParameter (int index, float newValue)
{
    if (parametersManager.setHostValue (index, newValue))
        parametersChanged = true;
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
