#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PluginAudioProcessor;

/** A full-window veil with a message, a progress bar and the bar's text, shown while the
    librarian talks to the instrument. The librarian drives it, on the message thread. */
class ProgressWindow : public juce::Component,
                       public juce::Button::Listener
{
public:
    static const juce::Colour veilColour;

    explicit ProgressWindow (PluginAudioProcessor* processor);
    ~ProgressWindow() override;

    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    /** The message over the bar. */
    void showMessage (const juce::String& text);
    /** The text in the bar, shown in place of a percentage. */
    void showBarText (const juce::String& text);
    const juce::String& getBarText() const noexcept    { return barText; }
    /** The bar's fill, 0..1; from the first measured step on, the bar shows its percentage. */
    void setProgress (double fraction) noexcept        { progress = fraction; }
    void showPercentage();
    double getProgress() const noexcept                { return progress; }
    /** Hidden while no operation offers cancelling. */
    juce::TextButton& getCancelButton() noexcept       { return *cancelButton; }

private:
    PluginAudioProcessor* const processor;
    double progress = 1.0;
    std::unique_ptr<juce::ProgressBar> progressBar;
    juce::String barText;
    std::unique_ptr<juce::TextButton> cancelButton;
    std::unique_ptr<juce::Label> messageLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgressWindow)
};
