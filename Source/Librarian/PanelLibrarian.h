#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_audio_devices/juce_audio_devices.h>
#include <atomic>

#include "SysexReader.h"

class PluginAudioProcessor;
class ProgressWindow;
class PresetsDisplay;
class CategoriesEditor;
class Presetsbrowser;
class HardwareBank;
class PanelShare;

/** The librarian, faded in over the editor: the bank table, the library table, the folder
    browser, the category editor and the share panel, and the exchanges with the instrument
    (bank retrieve, save and restore, presets to slots or to the edit buffer, one global setting).
    Message thread, except `handleIncomingMidiMessage`. */
class PanelLibrarian : public juce::Component,
                       public juce::TextEditor::Listener,
                       public juce::DragAndDropContainer,
                       public juce::MidiInputCallback,
                       public juce::MultiTimer,
                       public juce::Button::Listener
{
public:
    enum Command
    {
        transferEndedCommand = 201,
        hardwareAnsweredCommand = 202,
        bankDumpArrivedCommand = 204,
        warnAboutSyncCommand = 205
    };

    enum TimerId
    {
        retrieveTimer = 1,
        syncUiTimer = 2,
        progressTimer = 3,
        saveDialogTimer = 4,
        syncWarningTimer = 5,
        restoreTimer = 6,
        browseBackTimer = 7,
        dragOverTimer = 8,
        activeRowTimer = 10
    };

    explicit PanelLibrarian (PluginAudioProcessor* processor);
    ~PanelLibrarian() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void handleCommandMessage (int commandId) override;
    void textEditorTextChanged (juce::TextEditor& editor) override;
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;
    void timerCallback (int timerId) override;
    void buttonClicked (juce::Button* button) override;

    void fadeInAndShow();
    void fadeOutAndHide();
    void connectToHardware();
    void syncUiFromHardware();
    void setRowActive (int bankRow, int libraryRow);
    void repaintRowActive();
    void autoSync();
    /** False, and nothing sent, when the slot has no valid preset or no output is open. */
    bool sendPresetToHardware (int slot);
    void sendToPanelSound (const juce::File& presetFile);
    void sendToPanelSound (SysexReader record);
    void sendGlobalSysexToHardware (int sysexId, int value, bool withLowByte, int lowByte);
    void exportBankPresetsSysex();
    void importBankPresetsSysex();
    void display();
    void updateSearch();
    /** The new-folder dialog, from the new-folder button and the folder browser's menus. */
    void createNewFolder();

    //==============================================================================
    PluginAudioProcessor* processor;
    juce::PropertiesFile* properties;
    juce::File lastLoadedPresetFile;
    juce::ComponentAnimator animator;
    bool presetListDirty = false, presetSelectionDirty = false;
    bool saveBankRequested = false, restoringBank = false;
    std::atomic<bool> hardwareConnected { false };   // written by the MIDI thread
    std::atomic<int> invalidSysexLength { 0 };       // written by the MIDI thread
    bool syncStarted = false, bankSyncedOnce = false;
    juce::MidiMessage bankMessage;                    // written by the MIDI thread before it posts 204
    int tickCount = 0;

    std::unique_ptr<ProgressWindow> progressWindow;   // made and placed by the editor
    std::unique_ptr<juce::Label> shieldLabel;
    std::unique_ptr<PresetsDisplay> presetsDisplay;
    std::unique_ptr<CategoriesEditor> categoriesEditor;
    std::unique_ptr<juce::ImageButton> autoSendButton;
    std::unique_ptr<Presetsbrowser> presetsBrowser;
    std::unique_ptr<HardwareBank> hardwareBank;
    std::unique_ptr<juce::TextEditor> searchEditor;
    std::unique_ptr<juce::ImageButton> saveBankButton, restoreBankButton, retrieveButton, sendAllButton;
    std::unique_ptr<juce::ImageButton> searchSubfoldersButton, clearSearchButton, newFolderButton, closeButton;
    std::unique_ptr<juce::ImageButton> sortCategoryButton, sortNameButton, categoriesButton, shareButton;
    std::unique_ptr<PanelShare> panelShare;
    std::unique_ptr<juce::ImageButton> categoryHeaderButton, nameHeaderButton;
    juce::Image backgroundImage;

    static const char* pushbutton_rectangle_off_png;
    static const int pushbutton_rectangle_off_pngSize;
    static const char* pushbutton_rectangle_on_png;
    static const int pushbutton_rectangle_on_pngSize;
    static const char* pushbutton_square_minioff_png;
    static const int pushbutton_square_minioff_pngSize;
    static const char* pushbutton_square_minion_png;
    static const int pushbutton_square_minion_pngSize;
    static const char* closeoff_png;
    static const int closeoff_pngSize;
    static const char* closeon_png;
    static const int closeon_pngSize;
    static const char* folder_createoff_png;
    static const int folder_createoff_pngSize;
    static const char* folder_createon_png;
    static const int folder_createon_pngSize;
    static const char* arrow_dwn_png;
    static const int arrow_dwn_pngSize;
    static const char* arrow_up_png;
    static const int arrow_up_pngSize;
    static const char* tb_librarian_back_b_89perc_png2;
    static const int tb_librarian_back_b_89perc_png2Size;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelLibrarian)
};
