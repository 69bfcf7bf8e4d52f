#pragma once

#include "PluginAudioProcessorEditor.h"
#include "PluginProcessor.h"
#include "QuorProbeActions.h"

/** The standalone window's content: the product's processor, held for the whole run, and the
    panel editor that the processor makes, which covers the whole component. */
class MainComponent final : public juce::Component
{
public:
    static constexpr const char* buildName = "Tembrel Editor Standalone";

    /** `platform` gives the ports, dialogs and host (this machine's where empty); its build name
        and standalone flag are set here. `probeActions` tell the user and quit once a plug-in
        editor has been found. */
    explicit MainComponent (QuorProcessorSetup platform = {},
                            std::unique_ptr<QuorProbeActions> probeActions = QuorProbeActions::createForThisMachine());
    ~MainComponent() override;

    void paint (juce::Graphics&) override {}
    void resized() override {}
    /** The window follows the editor's view: collapsed or expanded. */
    void childBoundsChanged (juce::Component* child) override;

    PluginAudioProcessor& getProcessor() noexcept           { return processor; }
    PluginAudioProcessorEditor& getEditor() const noexcept  { return *editor; }

private:
    PluginAudioProcessor processor;
    std::unique_ptr<PluginAudioProcessorEditor> editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
