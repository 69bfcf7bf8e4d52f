#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

class PluginAudioProcessor;
class PluginAudioProcessorEditor;
class PreferencesWindow;

/** Ties the editor's controls to the instrument's parameters both ways. A control edits the
    parameter named like it, looked up at every call, so a renamed control edits its new
    parameter; the back channel shows every parameter on the controls named after it.
    Everything here runs on the message thread. */
class EditorControlBinding
{
public:
    /** The wheel's MIDI position at rest. */
    static constexpr int pitchWheelCentre = 8192;

    /** `dragSensitivity` and `fineDragSensitivity` are the editor's, read at every move. */
    EditorControlBinding (PluginAudioProcessorEditor& editor, PluginAudioProcessor& processor,
                          const int& dragSensitivity, const int& fineDragSensitivity);

    void sliderValueChanged (juce::Slider&);
    void sliderDragStarted (juce::Slider&);
    void sliderDragEnded (juce::Slider&);
    void buttonClicked (juce::Button&);
    void comboBoxChanged (juce::ComboBox&);

    /** Shows the processor's parameters, the pitch wheel and the panel buttons on the controls. */
    void updateParametersFromFilter();

    /** Wires a new Setup page: a changed instrument setting goes out once, through the page's own
        report; a port chosen on it is opened and remembered, then `rebuildPage` builds the page anew. */
    void connectSetupPage (PreferencesWindow& page, std::function<void()> rebuildPage);

    /** The wheel's MIDI position 0..16383 for a wheel value 0..1; 0.5 is the centre. */
    static int pitchWheelPosition (double wheelValue);

private:
    int parameterIndexOf (const juce::Component&) const;
    /** Moves the parameter as the user does: the host hears it and the instrument always gets it. */
    void sendParameter (int index, float realValue);
    void sendPitchWheel (double wheelValue);
    void choosePort (juce::ComboBox& box, bool isInput);

    void showParameterOn (juce::Component& child, bool& hovered);
    void showPresetName();
    void showPanelButtons();

    PluginAudioProcessorEditor& editor;
    PluginAudioProcessor& processor;
    const int& dragSensitivity;
    const int& fineDragSensitivity;

    JUCE_DECLARE_NON_COPYABLE (EditorControlBinding)
};
