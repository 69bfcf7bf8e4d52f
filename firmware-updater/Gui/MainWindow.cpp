/*
 * Puts a MainComponent into a native window with a one-menu bar, and passes menu choices and the
 * close button on to it. The window owns the component; `mainComponent` is a plain pointer to the
 * same object. The item ids that getMenuForIndex hands out come back in menuItemSelected.
 */
#include "MainWindow.h"

namespace
{
    constexpr int menuHeight = 24;
    // The ids start at 1 because a JUCE menu uses 0 for "nothing chosen".
    enum MenuItem { aboutItem = 1, preferencesItem = 2 };
}

QuorFirmwareUpdaterApplication::MainWindow::MainWindow (const juce::String& title, const juce::String& productName,
                                                        MainComponent::Environment environment)
    : juce::DocumentWindow (title, juce::Colours::lightgrey, juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton)
{
    setUsingNativeTitleBar (true);
    mainComponent = new MainComponent (productName, std::move (environment));
    setContentOwned (mainComponent, true);

    setMenuBar (&menuBar, menuHeight);
    // The menu bar takes its height out of the window, which therefore grows by as much.
    centreWithSize (getWidth(), getHeight() + menuHeight);
    setVisible (true);
}

QuorFirmwareUpdaterApplication::MainWindow::~MainWindow()
{
    // `menuBar` is destroyed before the base class, which must not keep a pointer to it.
    setMenuBar (nullptr);
}

void QuorFirmwareUpdaterApplication::MainWindow::closeButtonPressed()
{
    mainComponent->requestQuit();
}

//==============================================================================
juce::StringArray QuorFirmwareUpdaterApplication::MainWindow::MenuBar::getMenuBarNames()
{
    return { "Preferences" };
}

juce::PopupMenu QuorFirmwareUpdaterApplication::MainWindow::MenuBar::getMenuForIndex (int, const juce::String&)
{
    juce::PopupMenu menu;
    menu.addItem (aboutItem, "About Tembrel Firmware Updater");
    menu.addSeparator();
    menu.addItem (preferencesItem, "Preferences...");
    return menu;
}

void QuorFirmwareUpdaterApplication::MainWindow::MenuBar::menuItemSelected (int menuItemID, int)
{
    if (menuItemID == aboutItem)
        window.getMainComponent().showAboutBox();
    else if (menuItemID == preferencesItem)
        window.getMainComponent().showPreferences();
}
