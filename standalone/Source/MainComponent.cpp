#include "MainComponent.h"

#include "QuorWindowDialogs.h"

namespace
{
    QuorProcessorSetup standaloneSetup (QuorProcessorSetup setup)
    {
        setup.buildName = MainComponent::buildName;
        setup.isStandalone = true;
        setup.portHandlerProgram = nullptr;
        setup.portHandlerProgramSize = 0;

        if (setup.dialogs == nullptr)
            setup.dialogs = QuorWindowDialogs::createForThisMachine();

        return setup;
    }
}

MainComponent::MainComponent (QuorProcessorSetup platform, std::unique_ptr<QuorProbeActions> probeActions)
    : processor (standaloneSetup (std::move (platform)),
                 [] (PluginAudioProcessor& p) { return new PluginAudioProcessorEditor (&p); })
{
    setSize (EditorControlTable::panelWidth, EditorControlTable::collapsedHeight);

    // The factory above makes this editor type; as the only instance it takes the active id.
    editor.reset (static_cast<PluginAudioProcessorEditor*> (processor.createEditor()));
    addAndMakeVisible (*editor);
    editor->startProbingForPluginEditor (std::move (probeActions));

    // The editor has chosen its view from "expandView"; the window takes that size.
    setSize (editor->getWidth(), editor->getHeight());
}

MainComponent::~MainComponent()
{
    // The editor goes first; the processor's destructor then sends the cancel message.
    editor.reset();
}

void MainComponent::childBoundsChanged (juce::Component* child)
{
    if (child == editor.get())
        setSize (editor->getWidth(), editor->getHeight());
}
