#include "TembrelEditorApplication.h"
#include "MainWindow.h"
#include "QuitSignals.h"
#include "SingleInstanceLock.h"

#include <iostream>

TembrelEditorApplication::TembrelEditorApplication() = default;

// The window, if still there, goes first: it is the last member.
TembrelEditorApplication::~TembrelEditorApplication() = default;

juce::File TembrelEditorApplication::getLockFile()
{
    return QuorPluginAudioProcessor::getApplicationFolder ("Tembrel").getChildFile ("Tembrel Editor Standalone.lock");
}

void TembrelEditorApplication::initialise (const juce::String&)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        std::cerr << "Tembrel Editor Standalone: no display is available, so no window can be opened." << std::endl;
        setApplicationReturnValue (1);
        quit();
        return;
    }

    instanceLock = std::make_unique<SingleInstanceLock> (getLockFile());

    // Another start of the program: the running one keeps its window, this one ends unseen.
    if (! instanceLock->isHeld())
    {
        quit();
        return;
    }

    quitSignals = std::make_unique<QuitSignals> ([this] { systemRequestedQuit(); });
    mainWindow = std::make_unique<MainWindow> (std::make_unique<MainComponent>());
}

void TembrelEditorApplication::shutdown()
{
    // The window takes the editor and then the processor down, which says goodbye to the instrument.
    mainWindow.reset();
    quitSignals.reset();
    instanceLock.reset();
}
