/*
 * Dims what lies behind it and shows a message, a progress bar and a Cancel button while a
 * transfer runs. The bar keeps a reference to the progress member, so setProgress() only stores a
 * number and the bar picks it up on its own timer. showBarText() and showPercentage() switch what
 * the bar writes, and the last call wins. A click on Cancel hides the overlay, then tells the
 * librarian and the processor to stop.
 */
#include "ProgressWindow.h"
#include "PluginProcessor.h"
#include "WarningWindow.h"

const juce::Colour ProgressWindow::veilColour { 0xc0000000 };

ProgressWindow::ProgressWindow (PluginAudioProcessor* p)
    : processor (p)
{
    cancelButton = std::make_unique<juce::TextButton> ("Cancel");
    cancelButton->addListener (this);
    WarningWindow::styleButton (*cancelButton);
    addAndMakeVisible (*cancelButton);

    messageLabel = std::make_unique<juce::Label> ("progress", juce::String());
    WarningWindow::styleMessage (*messageLabel, 22.0f);
    addAndMakeVisible (*messageLabel);

    progressBar = std::make_unique<juce::ProgressBar> (progress);
    addAndMakeVisible (*progressBar);

    // Runs resized() at once, which uses all three children, so they must exist by now.
    setSize (600, 400);
    progress = 1.0;
    barText = {};
    progressBar->setTextToDisplay (barText);
    progressBar->setPercentageDisplay (false);

    setAlwaysOnTop (true);
    setVisible (true);
    // No operation of the transfer offers cancelling yet.
    cancelButton->setVisible (false);
}

ProgressWindow::~ProgressWindow()
{
    cancelButton->removeListener (this);
}

void ProgressWindow::showMessage (const juce::String& text)
{
    messageLabel->setText (text, juce::dontSendNotification);
}

void ProgressWindow::showBarText (const juce::String& text)
{
    barText = text;
    // This also turns the percentage off, so the text stays until showPercentage() is called.
    progressBar->setTextToDisplay (text);
}

void ProgressWindow::showPercentage()
{
    progressBar->setPercentageDisplay (true);
}

void ProgressWindow::visibilityChanged()
{
    // The bar animates on a timer of its own: only while the overlay is shown.
    progressBar->setVisible (isVisible());

    // Only a component on screen can take the focus. During construction there is no parent yet,
    // so the other branch runs.
    if (isVisible() && (isShowing() || isOnDesktop()))
    {
        setWantsKeyboardFocus (true);
        grabKeyboardFocus();
    }
    else
    {
        setWantsKeyboardFocus (false);
    }
}

void ProgressWindow::paint (juce::Graphics& g)
{
    g.fillAll (veilColour);
}

bool ProgressWindow::keyPressed (const juce::KeyPress& key)
{
    // The editor steps through presets with these keys: none may change during a transfer.
    return isVisible() && (key == juce::KeyPress::upKey || key == juce::KeyPress::downKey);
}

void ProgressWindow::resized()
{
    messageLabel->setBounds (proportionOfWidth (0.25f), proportionOfHeight (0.3499f), proportionOfWidth (0.5006f), proportionOfHeight (0.1321f));
    progressBar->setBounds (proportionOfWidth (0.30f), proportionOfHeight (0.475f), proportionOfWidth (0.40f), proportionOfHeight (0.04f));
    cancelButton->setBounds (proportionOfWidth (0.4695f), proportionOfHeight (0.55f), proportionOfWidth (0.062f),
                             juce::jlimit (18, 27, proportionOfWidth (0.031f)));
}

void ProgressWindow::buttonClicked (juce::Button* button)
{
    if (button != cancelButton.get())
        return;

    setVisible (false);

    // There may be no librarian; the processor is told either way.
    if (auto* librarian = processor->getLibrarianHandle())
        librarian->cancelTransfer();

    processor->cancellGet();
}
