#pragma once

#include "MainComponent.h"
#include "QuorFirmwareUpdaterApplication.h"

/** The updater's one window: its MainComponent under a menu bar with the about box and the
    preferences. */
class QuorFirmwareUpdaterApplication::MainWindow final : public juce::DocumentWindow
{
public:
    MainWindow (const juce::String& title, const juce::String& productName, MainComponent::Environment environment);
    ~MainWindow() override;

    MainComponent& getMainComponent() const    { return *mainComponent; }
    juce::MenuBarModel& getMenuBar()           { return menuBar; }

    void closeButtonPressed() override;

private:
    /** One menu, "Preferences", with the about box and the preferences dialog. */
    class MenuBar final : public juce::MenuBarModel
    {
    public:
        explicit MenuBar (MainWindow& owner) : window (owner) {}

        juce::StringArray getMenuBarNames() override;
        juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
        void menuItemSelected (int menuItemID, int topLevelMenuIndex) override;

    private:
        MainWindow& window;
    };

    MainComponent* mainComponent = nullptr;
    MenuBar menuBar { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
