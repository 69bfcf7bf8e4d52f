#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "DefaultLookAndFeel.h"
#include "QuorEditorHandle.h"
#include "QuorEditorPipe.h"
#include "QuorPluginAudioProcessor.h"
#include "QuorProbeActions.h"

/** The names and texts of the product that its editor base shows or uses. */
struct QuorEditorSetup
{
    /** The pipe by which a standalone finds a plug-in editor of the same product. */
    juce::String pipeName;
    /** The notice a probing standalone shows before it quits for a plug-in editor. */
    juce::String probeWarningTitle, probeWarningText;
};

/** The common base of the product's editor window: the overlay slot, the knobs' drag style, the
    editor pipe and the shared look-and-feel. Everything here runs on the message thread. */
class QuorPluginProcessorEditor : public juce::AudioProcessorEditor,
                                  public juce::MultiTimer,
                                  public QuorEditorHandle
{
public:
    /** Timer ids: 1 the start-up ticks (setUiActive) and 2 the refresh after global settings
        arrive, which the base starts and stops and the product editor acts on; 3 the standalone's
        probe; 11 one delayed repaint; 12 a once-a-second tick that keeps the editor pipe served
        (and repaints on Windows). */
    enum TimerId { startupTimer = 1, settingsTimer = 2, probeTimer = 3, repaintOnceTimer = 11, secondTimer = 12 };

    static constexpr int uiActiveTickMs = 500, probeIntervalMs = 1000;

    QuorPluginProcessorEditor (QuorPluginAudioProcessor& processor, QuorEditorSetup setup);
    ~QuorPluginProcessorEditor() override;

    bool keyPressed (const juce::KeyPress&) override    { return false; }
    void focusOfChildComponentChanged (FocusChangeType) override {}
    void timerCallback (int timerId) override;

    /** "Rotary", "Vertical" or "Horizontal" for every rotary knob among the direct children;
        any other text changes nothing. */
    void setSliderDraggingStyle (const juce::String& style);

    /** false shows the product's inactive-instance overlay; true removes any overlay and
        restarts the start-up ticks. */
    void setUiActive (bool active) override;
    juce::Component& getEditorComponent() override  { return *this; }
    void globalSettingsArrived() override           { startTimer (settingsTimer, 10); }

    /** Replaces the overlay (deleting the previous one) and shows it in front of every child. */
    void showOverlay (std::unique_ptr<juce::Component> overlay);

    /** The overlay shown now, if any (it may be hidden). */
    juce::Component* getOverlayComponent() const noexcept    { return overlay.get(); }

    /** Serves the editor pipe for the standalone's probe; an active instance's editor does this once. */
    void serveEditorPipe();
    bool servesEditorPipe() const noexcept          { return editorPipe.isServing(); }

    /** The standalone's probe: drops this editor's pipe and looks once a second for a plug-in
        editor; when one answers, `actions` tells the user and quits. */
    void startProbingForPluginEditor (std::unique_ptr<QuorProbeActions> actions);

protected:
    /** The veil over an inactive instance's editor, whose button makes the instance active. */
    virtual std::unique_ptr<juce::Component> createInactiveInstanceOverlay() = 0;
    void deleteOverlay();

    /** Counts the start-up ticks from 0 again and starts them, `intervalMs` apart. */
    void startStartupTicks (int intervalMs);
    /** The start-up tick now due, counted from 0 since the ticks last started. */
    int nextStartupTick() noexcept                          { return tickCounter++; }

    /** The knobs' drag sensitivities, plain and with shift held. */
    const int& getDragSensitivity() const noexcept          { return dragSensitivity; }
    const int& getFineDragSensitivity() const noexcept      { return fineDragSensitivity; }

private:
    void probeForPluginEditor();

    juce::SharedResourcePointer<DefaultLookAndFeel> defaultLookAndFeel;
    int tickCounter = 0;
    const int dragSensitivity = 100;
    const int fineDragSensitivity = 400;
    QuorPluginAudioProcessor& quorProcessor;
    const QuorEditorSetup setup;
    std::unique_ptr<juce::Component> overlay;
    QuorEditorPipe editorPipe;
    bool pipeWanted = false;
    std::unique_ptr<QuorProbeActions> probeActions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorPluginProcessorEditor)
};
