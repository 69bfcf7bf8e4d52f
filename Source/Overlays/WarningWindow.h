#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "CommandIds.h"

/** A full-window veil over the editor with one message and at most one button, which posts a
    command to the covered component. */
class WarningWindow : public juce::Component,
                      public juce::Button::Listener,
                      public CommandIds
{
public:
    enum Kind { noConnection = 0, needSync = 1, instanceDisabled = 2 };

    static const juce::Colour veilColour, buttonColour;

    WarningWindow (juce::Component* owner, int kind);
    ~WarningWindow() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    void warnNoConnection();
    void warnNeedGetSync();
    void warnInstanceDisabled();

    /** The warning shown now: one of Kind. */
    int getKind() const noexcept                            { return kind; }
    const juce::Label& getMessageLabel() const noexcept     { return *messageLabel; }
    /** The button that acts (OK to sync, Make Active), and the one that only closes the overlay. */
    juce::TextButton& getActionButton() noexcept            { return *actionButton; }
    juce::TextButton& getContinueButton() noexcept          { return *continueButton; }

    /** The overlays' button colours: shared with the progress overlay. */
    static void styleButton (juce::TextButton&);
    /** The overlays' message style: white, centred, not editable. */
    static void styleMessage (juce::Label&, float fontHeight);

private:
    juce::Component* const owner;
    std::unique_ptr<juce::TextButton> actionButton;
    int kind = noConnection;
    std::unique_ptr<juce::Label> messageLabel;
    std::unique_ptr<juce::TextButton> continueButton;

    /** A rectangle in proportions of this overlay (x, y, width, height), with a height in pixels. */
    juce::Rectangle<int> proportional (float x, float y, float width, int height) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WarningWindow)
};
