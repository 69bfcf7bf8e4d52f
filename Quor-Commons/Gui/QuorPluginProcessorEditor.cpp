/*
 * Drives an editor window's timers, its single warning overlay, its knobs' drag style and the pipe
 * that tells a standalone a plug-in editor is open. The processor switches the editor through
 * setUiActive(), which either restarts the start-up ticks or stops them and covers the window.
 * pipeWanted links the pipe methods to the timer: while it is set, each secondTimer tick tries to
 * serve the pipe, and starting the probe clears it.
 */
#include "QuorPluginProcessorEditor.h"
#include "PluginProcessor.h"
#include "WarningWindow.h"

// The serving and the probing side must use the same name, or the probe finds nothing.
const char* const QuorPluginProcessorEditor::editorPipeName = "Tembrel Editor Plugin";

QuorPluginProcessorEditor::QuorPluginProcessorEditor (PluginAudioProcessor* p)
    : juce::AudioProcessorEditor (p), processor (p), editorPipe (editorPipeName)
{
    // Children without a look of their own take this one from their parent.
    setLookAndFeel (&defaultLookAndFeel->lookAndFeel);
    processor->attachEditor (*this);
}

QuorPluginProcessorEditor::~QuorPluginProcessorEditor()
{
    // First, so that nothing the processor posts from now on reaches this editor.
    processor->detachEditor (*this);

    for (auto id : { startupTimer, settingsTimer, probeTimer, repaintOnceTimer, secondTimer })
        stopTimer (id);

    // The shared look may be destroyed along with this editor's members, which go before the
    // Component base does; the component has to let go of it first.
    setLookAndFeel (nullptr);
    warningOverlay.reset();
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
            // Timer ids repeat until stopped, so this makes the repaint happen once.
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

        // The start-up and settings ids do nothing here.
        default:
            break;
    }
}

void QuorPluginProcessorEditor::setSliderDraggingStyle (const juce::String& style)
{
    juce::Slider::SliderStyle newStyle;

    // The comparison is exact and case-sensitive; an unknown text returns before any slider is
    // touched.
    if (style == "Rotary")              newStyle = juce::Slider::Rotary;
    else if (style == "Vertical")       newStyle = juce::Slider::RotaryVerticalDrag;
    else if (style == "Horizontal")     newStyle = juce::Slider::RotaryHorizontalDrag;
    else                                return;

    for (auto* child : getChildren())
    {
        if (auto* slider = dynamic_cast<juce::Slider*> (child))
        {
            auto current = slider->getSliderStyle();

            // Linear sliders fail this test and keep their style, even when they sit among the
            // knobs.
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
        // Counting starts over on each activation, with the first tick uiActiveTickMs later.
        tickCounter = 0;
        startTimer (startupTimer, uiActiveTickMs);
        return;
    }

    // An inactive instance gets no start-up ticks until it is activated again.
    stopTimer (startupTimer);
    repaint();
    showOverlay (std::make_unique<WarningWindow> (this, WarningWindow::instanceDisabled));
}

// Unlike setUiActive (false), this leaves the start-up ticks running. It takes the same overlay
// slot, so it replaces an inactive-instance warning that is showing.
void QuorPluginProcessorEditor::warnAboutSync()
{
    repaint();
    showOverlay (std::make_unique<WarningWindow> (this, WarningWindow::needSync));
}

// The overlay must not be null, as it is dereferenced right after the move.
void QuorPluginProcessorEditor::showOverlay (std::unique_ptr<WarningWindow> overlay)
{
    deleteOverlay();
    warningOverlay = std::move (overlay);
    addAndMakeVisible (*warningOverlay, -1);
    warningOverlay->toFront (false);
}

void QuorPluginProcessorEditor::deleteOverlay()
{
    // The component's destructor also takes it out of the editor's children.
    warningOverlay.reset();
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
    // A failed probe leaves the timer running, so the next try comes one interval later.
    if (! editorPipe.probe())
        return;

    // The warning may run a nested message loop, in which a timer still running would probe again
    // and open a second box.
    stopTimer (probeTimer);
    editorPipe.disconnect();

    if (probeActions != nullptr)
    {
        probeActions->showModalWarning ("Warning : Quor Tembrel", "Editor Plug-in has been loaded,\n The Standalone will now quit.");
        probeActions->quit();
    }
}
