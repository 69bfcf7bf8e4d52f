#pragma once

#include "MainComponent.h"
#include "TembrelEditorApplication.h"

/** The standalone's one window: fixed to the size of its MainComponent, with minimise and close
    buttons; closing it ends the application. */
class TembrelEditorApplication::MainWindow final : public juce::DocumentWindow
{
public:
    explicit MainWindow (std::unique_ptr<MainComponent> content);

    void closeButtonPressed() override;

    MainComponent& getMainComponent() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
