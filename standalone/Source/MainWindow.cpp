/*
 * Puts the main component in a fixed-size native window and turns the close button into a quit
 * request to the application.
 */
#include "MainWindow.h"

TembrelEditorApplication::MainWindow::MainWindow (std::unique_ptr<MainComponent> content)
    : juce::DocumentWindow ("Tembrel Editor", juce::Colour (0xffd3d3d3),
                            juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton)
{
    setUsingNativeTitleBar (true);
    setResizable (false, false);
    // Owned and followed: the window changes size with its content's view.
    setContentOwned (content.release(), true);
    // Must follow setContentOwned, which has just given the window its content's size.
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
}

void TembrelEditorApplication::MainWindow::closeButtonPressed()
{
    if (auto* application = juce::JUCEApplicationBase::getInstance())
        application->systemRequestedQuit();
}

MainComponent& TembrelEditorApplication::MainWindow::getMainComponent() const
{
    // The cast holds because the constructor sets a MainComponent as the content.
    return *static_cast<MainComponent*> (getContentComponent());
}
