#pragma once

#include "FirmwareArchives.h"
#include "FirmwareUpdater.h"
#include "UpdaterLook.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The updater's window content. It finds the firmware archives and the state-machine definition,
    starts the engine and is its window: the engine's callbacks arrive here, on the message thread,
    and fill the instructions, versions, progress and the install/cancel button. In the advanced
    mode the window grows to show the MIDI port and firmware selectors, whose pop-up menus this
    component draws. */
class MainComponent final : public juce::Component,
                            public FirmwareUpdaterCallback,
                            private juce::Button::Listener,
                            private juce::ComboBox::Listener,
                            public juce::LookAndFeel_V2
{
public:
    /** Where the updater looks and what it talks to; the defaults are the running program's. */
    struct Environment
    {
        juce::File program = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
        juce::File desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
        std::shared_ptr<QuorMidiPortSystem> ports = QuorMidiPortSystem::createForThisMachine();
        FirmwareUpdater::Timing timing {};
        std::function<void()> quit = [] { juce::JUCEApplication::getInstance()->systemRequestedQuit(); };
    };

    explicit MainComponent (const juce::String& productName);
    MainComponent (const juce::String& productName, Environment environment);
    ~MainComponent() override;

    void showAboutBox();
    void showPreferences();
    void setAdvancedMode (bool shouldBeAdvanced);

    bool isAdvancedMode() const noexcept    { return advancedMode; }
    void requestQuit() const                { environment.quit(); }

    // FirmwareUpdaterCallback
    void stateChanged (const juce::String& from, const juce::String& to) override;
    void updateTextField (const juce::String& componentId, const juce::String& text, bool visible) override;
    void updateButton (const juce::String& componentId, const juce::String& text, bool enabled) override;
    void print (const juce::String& text) override;
    void downloadingProgress (double fraction) override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // The selectors' look
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Font getPopupMenuFont() override;

private:
    bool createEngine();
    void startEngine();
    void showAlertThenQuit (const juce::String& title, const juce::String& message);

    void setUpWidgets();
    void place (juce::Component& component, juce::Rectangle<int> bounds);
    void setUpLabel (juce::Label& label, const juce::String& name, const juce::String& text, float fontHeight,
                     juce::Justification justification, juce::Rectangle<int> bounds);
    void addCaption (const juce::String& text, float fontHeight, juce::Justification justification, juce::Rectangle<int> bounds);
    void setUpComboBox (juce::ComboBox& box, const juce::String& name, juce::Rectangle<int> bounds);
    void fillSelectors();

    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;

    const juce::String productName;
    const Environment environment;
    juce::SharedResourcePointer<UpdaterLook::WindowTypeface> typeface;

    FirmwareArchives firmwares;
    MIDIPortsSelector ports;
    std::unique_ptr<FirmwareUpdater> engine;

    bool advancedMode = false;
    bool idle = false;   // the current state lets the user change ports and firmware

    juce::LookAndFeel_V3 defaultLookAndFeel;
    double progress = 0.0;

    juce::Label instructionsField, device, installedVersion, availableVersion, installing;
    juce::ProgressBar progressBar { progress };
    juce::TextButton installCancel;
    juce::ComboBox midiInputs, midiOutputs, firmwareVersions;
    juce::OwnedArray<juce::Label> captions;
    std::vector<std::pair<juce::Component*, juce::Rectangle<int>>> layout;
    juce::Image logo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
