/*
 * Runs the parts of an editor window that do not depend on the product: one timer callback serves
 * the probe, the delayed repaint and the pipe's upkeep, and one overlay at a time covers the
 * children. serveEditorPipe() and startProbingForPluginEditor() pull in opposite directions
 * through pipeWanted, which decides whether the secondTimer tick tries to serve the pipe again.
 * The processor holds the editor between attachEditor() and detachEditor(), so the constructor and
 * destructor pair them.
 */
#include "QuorPluginProcessorEditor.h"

QuorPluginProcessorEditor::QuorPluginProcessorEditor (QuorPluginAudioProcessor& p, QuorEditorSetup editorSetup)
    : juce::AudioProcessorEditor (p), quorProcessor (p), setup (std::move (editorSetup)), editorPipe (setup.pipeName)
{
    // The product's part of the object does not exist yet: setUiActive (false) must wait until its
    // constructor has run, because the overlay factory is pure virtual here.
    quorProcessor.attachEditor (*this);
}

QuorPluginProcessorEditor::~QuorPluginProcessorEditor()
{
    // First, so that nothing the processor posts from now on reaches this editor.
    quorProcessor.detachEditor (*this);

    for (auto id : { startupTimer, settingsTimer, probeTimer, repaintOnceTimer, secondTimer })
        stopTimer (id);

    overlay.reset();
    editorPipe.disconnect();
}

void QuorPluginProcessorEditor::timerCallback (int timerId)
{
    switch (timerId)
    {
        case probeTimer:
            probeForPluginEditor();
            break;

        case repaintOnceTimer:
            // A MultiTimer id repeats until it is stopped; stopping it makes this repaint a single
            // one.
            stopTimer (repaintOnceTimer);
            repaint();
            break;

        case secondTimer:
           #if JUCE_WINDOWS
            repaint();
           #else
            // Keeping the pipe served is all this tick does here.
            if (! pipeWanted)
                stopTimer (secondTimer);
           #endif
            // Another editor that served the pipe may have closed: this one takes over.
            if (pipeWanted)
                editorPipe.serve();
            break;

        // startupTimer and settingsTimer end up here without effect; an override that acts on them
        // has to pass the other ids on to this method.
        default:
            break;
    }
}

void QuorPluginProcessorEditor::setSliderDraggingStyle (const juce::String& style)
{
    juce::Slider::SliderStyle newStyle;

    if (style == "Rotary")              newStyle = juce::Slider::Rotary;
    else if (style == "Vertical")       newStyle = juce::Slider::RotaryVerticalDrag;
    else if (style == "Horizontal")     newStyle = juce::Slider::RotaryHorizontalDrag;
    else                                return;

    for (auto* child : getChildren())
    {
        if (auto* slider = dynamic_cast<juce::Slider*> (child))
        {
            auto current = slider->getSliderStyle();

            // Only these three styles are exchanged. With "Vertical", a Rotary knob becomes
            // RotaryVerticalDrag, while a LinearVertical fader keeps its style.
            if (current == juce::Slider::Rotary || current == juce::Slider::RotaryHorizontalDrag
                 || current == juce::Slider::RotaryVerticalDrag)
                slider->setSliderStyle (newStyle);
        }
    }
}

void QuorPluginProcessorEditor::setUiActive (bool active)
{
    if (active)
    {
        deleteOverlay();
        startStartupTicks (uiActiveTickMs);
        return;
    }

    stopTimer (startupTimer);
    repaint();
    showOverlay (createInactiveInstanceOverlay());
}

void QuorPluginProcessorEditor::startStartupTicks (int intervalMs)
{
    // The first tick comes intervalMs after this call and nextStartupTick() then gives 0. Starting
    // an id that is already running restarts its interval.
    tickCounter = 0;
    startTimer (startupTimer, intervalMs);
}

void QuorPluginProcessorEditor::showOverlay (std::unique_ptr<juce::Component> newOverlay)
{
    deleteOverlay();
    overlay = std::move (newOverlay);

    // A null overlay just leaves the editor uncovered.
    if (overlay == nullptr)
        return;

    addAndMakeVisible (*overlay, -1);
    // false brings the overlay forward without taking the keyboard focus.
    overlay->toFront (false);
}

void QuorPluginProcessorEditor::deleteOverlay()
{
    // A component's destructor removes it from its parent, so the editor needs no
    // removeChildComponent() first.
    overlay.reset();
}

void QuorPluginProcessorEditor::serveEditorPipe()
{
    pipeWanted = true;
    editorPipe.serve();
}

void QuorPluginProcessorEditor::startProbingForPluginEditor (std::unique_ptr<QuorProbeActions> actions)
{
    // A probing standalone answers no probe of its own: its first tick drops the pipe for good.
    pipeWanted = false;
    probeActions = std::move (actions);
    startTimer (probeTimer, probeIntervalMs);
}

void QuorPluginProcessorEditor::probeForPluginEditor()
{
    if (! editorPipe.probe())
        return;

    // Stopped before the warning, since a tick during or after it would probe and warn again.
    stopTimer (probeTimer);
    editorPipe.disconnect();

    if (probeActions != nullptr)
    {
        probeActions->showModalWarning (setup.probeWarningTitle, setup.probeWarningText);
        probeActions->quit();
    }
}
