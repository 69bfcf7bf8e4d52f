/*
 * Builds the plug-in instance that JUCE asks for: it fills a setup with the build's name, the
 * embedded port handler program and the dialogs, then moves it into a new processor, which the
 * caller owns.
 */
#include "PluginAudioProcessorEditor.h"
#include "PluginProcessor.h"
#include "PortHandlerData.h"
#include "QuorWindowDialogs.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    QuorProcessorSetup setup;
    setup.buildName = JucePlugin_Name;
    setup.portHandlerProgram = PortHandlerData::Tembrel_MidiPortHandlerx64_exe;
    setup.portHandlerProgramSize = (size_t) PortHandlerData::Tembrel_MidiPortHandlerx64_exeSize;
    setup.dialogs = QuorWindowDialogs::createForThisMachine();
    return new PluginAudioProcessor (std::move (setup), [] (PluginAudioProcessor& processor)
    {
        return new PluginAudioProcessorEditor (&processor);
    });
}
