#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <functional>
#include <optional>

#include "CommandIds.h"
#include "NumSlider.h"

class PluginAudioProcessor;

/** The Setup page: a full-editor overlay with the editor's own settings (MIDI ports, knob
    behaviour, port warnings, echo of host MIDI) and one row per global setting of the instrument,
    built from the compiled-in settings table. The page stores the editor's settings itself; a
    changed instrument setting goes to the handler its owner sets (setGlobalSettingHandler). */
class PreferencesWindow : public juce::Component,
                          public juce::MultiTimer,
                          public juce::Button::Listener,
                          public juce::ComboBox::Listener,
                          public juce::Slider::Listener,
                          private juce::ChangeListener,
                          public CommandIds
{
public:
    static constexpr int requestGlobalTimer = 2;
    /** Started with timer 2 when the device watch reopens the instrument; it has no work of its own. */
    static constexpr int portsReopenedTimer = 3;

    explicit PreferencesWindow (PluginAudioProcessor* processor);

    void addPreferencesFromTree();
    void recallSettingsFromPrefs();
    void fillMidiPortCombos();

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void handleCommandMessage (int commandId) override;
    void timerCallback (int timerId) override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void sliderValueChanged (juce::Slider*) override {}

    /** A row control's value as the instrument takes it; nothing when it has none to send
        (a combo box with nothing selected, a slider). */
    static std::optional<int> rowValueOf (juce::Component& control);

    /** Hears every change of an instrument setting made on the page: the row's name and value. */
    void setGlobalSettingHandler (std::function<void (const juce::String& rowName, int value)> handler);

    /** The settings table the instrument's rows are built from; it is shared, so a change to it
        shows at the next addPreferencesFromTree(). */
    juce::ValueTree getSettingsTable() const    { return preferencesTree; }
    /** The labels of the instrument's rows, in table order. */
    const juce::OwnedArray<juce::Label>& getRowLabels() const noexcept    { return rowLabels; }
    /** What the firmware line shows: the instrument's version, or that it is not connected. */
    juce::String getFirmwareText() const    { return firmwareLabel.getText(); }

    // The page's fixed parts, which the owner wires (the port boxes) and the tests read.
    enum class FixedLabel
    {
        panelBackground, title, version, firmware, midiInput, midiOutput, knobBehavior, echo, portWarning,
        editorSettings, globalSettings
    };
    enum class FixedBox { midiInput, midiOutput, knobBehavior };
    enum class FixedSwitch { echo, portWarning };

    juce::Label& getFixedLabel (FixedLabel which) noexcept;
    juce::ComboBox& getFixedBox (FixedBox which) noexcept;
    juce::ImageButton& getFixedSwitch (FixedSwitch which) noexcept;
    juce::TextButton& getDoneButton() noexcept    { return doneButton; }
    /** The hidden controls whose look and size the rows copy. */
    std::array<juce::Component*, 5> getTemplates() noexcept;

private:
    void createFixedComponents();
    void addLabel (juce::Label& label, const juce::String& text, float fontSize = 13.0f);
    void addComboBox (juce::ComboBox& box);
    void addSwitch (juce::ImageButton& button, const juce::String& tooltip);
    void addRowControl (const juce::ValueTree& row, juce::Point<int> position);
    void recallRow (juce::Component& control, const juce::String& stored);
    void showStoredPortNames();
    bool markPortBox (juce::ComboBox& box, const juce::StringArray& names);
    void reportPortMissing (bool isInput);
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void announceRowChange (juce::Component& control);

    PluginAudioProcessor* processor;
    juce::PropertiesFile* settings;
    juce::ComponentAnimator animator;
    juce::ValueTree preferencesTree;
    juce::OwnedArray<juce::Label> rowLabels;
    juce::OwnedArray<juce::ComboBox> rowComboBoxes;
    juce::OwnedArray<juce::ImageButton> rowImageButtons;
    juce::OwnedArray<juce::TextButton> rowTextButtons;
    juce::OwnedArray<juce::Slider> rowSliders;
    juce::OwnedArray<NumSlider> rowNumSliders;

    juce::Label panelBackground;
    juce::TextButton doneButton { "exit" };
    juce::Label titleLabel;
    juce::Label versionLabel;
    juce::ComboBox midiOutputBox { "MidiOutputs" };
    juce::ComboBox midiInputBox { "Midiinputs" };
    juce::Label midiInputLabel, midiOutputLabel;
    juce::ImageButton templateImageButton;
    juce::Label templateLabel;
    juce::ComboBox templateComboBox;
    juce::Label firmwareLabel;
    juce::ComboBox knobBehaviorBox;
    juce::Label knobBehaviorLabel;
    juce::ImageButton portWarningButton;
    juce::Label portWarningLabel;
    juce::Label editorSettingsLabel;
    juce::Label globalSettingsLabel;
    juce::Slider templateSlider;
    juce::Component templateNumSlider;
    juce::ImageButton echoButton;
    juce::Label echoLabel;

    std::function<void (const juce::String& rowName, int value)> onGlobalSettingChanged;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreferencesWindow)
};
