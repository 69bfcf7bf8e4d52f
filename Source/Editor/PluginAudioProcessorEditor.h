#pragma once

#include "QuorPluginProcessorEditor.h"
#include "EditorControlBinding.h"
#include "EditorControlTable.h"
#include "LibrarianEditorHandle.h"
#include "Chickenhead_x3_LookAndFeel.h"
#include "Chickenhead_x4_LookAndFeel.h"
#include "Chickenhead_x6_LookAndFeel.h"
#include "ComboboxQuartzFont.h"
#include "FilterPoles_LookAndFeel.h"
#include "Knob_big_LookAndFeel.h"
#include "Knob_small_270_LookAndFeel.h"
#include "Knob_small_280_LookAndFeel.h"
#include "Wheel_LookAndFeel.h"

class EditorCommands;
class PanelLibrarian;
class PluginAudioProcessor;
class ProgressWindow;
class WarningWindow;

/** The instrument's panel: every control of the editor's control table over the panel's
    background, in a collapsed (upper panel) and an expanded (whole panel) view. Controls that
    edit a parameter carry the parameter's name. Everything here runs on the message thread. */
class PluginAudioProcessorEditor : public QuorPluginProcessorEditor,
                                   public juce::Label::Listener,
                                   public juce::Button::Listener,
                                   public juce::ComboBox::Listener,
                                   public juce::Slider::Listener,
                                   public LibrarianEditorHandle
{
public:
    static constexpr int tooltipDelayMs = 500;
    /** Rebuilds the preset selector's list when asked to; started by the parameter poll. */
    static constexpr int presetListTimer = 4;
    /** Timer 1's period once the start-up ticks are done. */
   #if JUCE_WINDOWS
    static constexpr int pollIntervalMs = 60;
   #else
    static constexpr int pollIntervalMs = 50;
   #endif
    /** Timer 1's tick that checks the connection, about two seconds after opening. */
    static constexpr int startupCheckTick = 29;

    /** The pipe by which the standalone finds an open plug-in editor. */
    static const char* const editorPipeName;

    explicit PluginAudioProcessorEditor (PluginAudioProcessor* processor);
    ~PluginAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback (int timerId) override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void handleCommandMessage (int commandId) override;
    void childrenChanged() override;
    void globalSettingsArrived() override;
    void instrumentPortsReopened() override;
    void midiPortsRescanned() override;

    void labelTextChanged (juce::Label*) override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    void warnAboutSync() override;
    /** The overlay shown now, if any (it may be hidden). */
    WarningWindow* getOverlay() const noexcept;

    void setTooltipsActive (bool active);
    void setExpandView (bool expand);
    /** The back channel: the controls show what the instrument, the host or a preset changed. */
    void updateParametersFromFilter();
    void updateCategoryAndPresetSelectors();

    EditorCommands& getCommands() const noexcept    { return *commands; }

    /** The control built from the table row called `member` (for example "trayButton"). */
    juce::Component* getControl (const juce::String& member) const;
    /** Every control, in table order. */
    const std::vector<std::unique_ptr<juce::Component>>& getControls() const noexcept    { return controls; }
    /** The librarian's progress overlay, which the editor creates and places. */
    ProgressWindow* getProgressWindow() const noexcept;
    PanelLibrarian& getLibrarianPanel() const;

protected:
    std::unique_ptr<juce::Component> createInactiveInstanceOverlay() override;

private:
    void createControl (const ControlSpec&);
    std::unique_ptr<juce::Component> makeSlider (const ControlSpec&);
    std::unique_ptr<juce::Component> makeComboBox (const ControlSpec&);
    std::unique_ptr<juce::Component> makeLabel (const ControlSpec&);
    std::unique_ptr<juce::Component> makeImageButton (const ControlSpec&);
    std::unique_ptr<juce::Component> makeTextButton (const ControlSpec&);
    juce::LookAndFeel* lookAndFeelFor (ControlLook);

    void prepareControlsOfActiveInstance();
    void openSavedPorts();
    void createProgressWindow();
    void restoreShownPanel();
    void startupTick();
    void pollParameters();
    void refreshFromGlobalSettings();
    /** Timer 4's tick: brings the preset selector up to date, then rests until it is out of date again. */
    void refreshSelectors();
    bool selectorsOutOfDate() const;
    /** Names the envelope widgets after the filter's or the amplifier's envelope parameters. */
    void showEnvelope (bool amplifier);
    /** Hidden children of the collapsed view neither show nor take clicks. */
    static void setShownInView (juce::Component&, bool shown);

    template <typename Type>
    Type* control (const char* member) const    { return dynamic_cast<Type*> (getControl (member)); }

    PluginAudioProcessor* const processor;
    juce::TooltipWindow tooltipWindow { nullptr, 700 };
    Chickenhead_x3_LookAndFeel chickenheadX3;
    Chickenhead_x4_LookAndFeel chickenheadX4;
    Chickenhead_x6_LookAndFeel chickenheadX6;
    Knob_small_270_LookAndFeel knobSmall270;
    Knob_small_280_LookAndFeel knobSmall280;
    Knob_big_LookAndFeel knobBig;
    FilterPoles_LookAndFeel filterPoles;
    Wheel_LookAndFeel wheel;
    ComboboxQuartzFont quartzFont;
    juce::Image closedViewImage;
    std::vector<std::unique_ptr<juce::Component>> controls;
    juce::Image openViewImage;
    EditorControlBinding binding { *this, *processor, getDragSensitivity(), getFineDragSensitivity() };
    std::unique_ptr<EditorCommands> commands;
    bool globalSettingsPending = false;   // a dump arrived that no Setup page has shown yet

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginAudioProcessorEditor)
};
