#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "FileIdentity.h"
#include "LibrarianStateListener.h"
#include "SysexReader.h"

class EditorControlBinding;
class LibrarianState;
class PanelLibrarian;
class PluginAudioProcessor;
class PluginAudioProcessorEditor;
class PreferencesPageHolder;
class PreferencesWindow;
class QuorDialogs;

/** What the editor does besides moving parameters: save, save as, load, rename, randomize, the
    preset selector and its list, the preset source, the arrow keys, the preset menu, the Setup
    page and the start-up check. Every question goes through the processor's dialogs. It keeps
    the preset selector's pending work from the librarian's requests until timer 4 serves it.
    Message thread only; owned by the editor. */
class EditorCommands : private LibrarianStateListener
{
public:
    static constexpr const char* errorTitle = "Error : Quor Tembrel";
    static constexpr const char* invalidPresetText = "This is not a valid Tembrel Preset";

    /** `binding` wires each Setup page these commands open. */
    EditorCommands (PluginAudioProcessorEditor& editor, PluginAudioProcessor& processor, EditorControlBinding& binding);
    ~EditorCommands();

    /** A click on a command button; false for every other button. */
    bool buttonClicked (juce::Button* button);
    bool keyPressed (const juce::KeyPress& key);
    /** A press on the preset-name area; false for presses elsewhere. */
    bool mouseDown (const juce::MouseEvent& event);

    /** Saves over the current file, or asks for a new one when `askForName` or there is none. */
    void save (bool askForName);
    void load();
    void randomize();
    void stepPreset (int delta);
    void choosePresetSource();
    /** The Setup page, built anew; without fade after a port was chosen on it. */
    void openPreferences (bool fadeIn = true);
    void openLibrarian();
    void showPresetMenu();
    void askForNewName();

    /** The preset selector's entry was picked. */
    void presetSelectorChanged();
    /** The preset-name label was edited to `name`. */
    void renameCurrentPreset (const juce::String& name);

    /** Rebuilds the selector's list and selection when asked to (timer 4). */
    void updateCategoryAndPresetSelectors();
    /** The selector's list waits to be rebuilt. */
    bool isPresetListPending() const noexcept         { return presetListPending; }
    /** The selector waits to show the loaded preset again. */
    bool isPresetSelectionPending() const noexcept    { return presetSelectionPending; }

    /** Once after start-up: the no-connection overlay, or the sync warning. */
    void runStartupCheck();

    PreferencesWindow* getSetupPage() const;
    /** The device watch reopened the instrument: an open Setup page asks for the settings and shows the ports. */
    void instrumentPortsReopened();
    /** The device watch rescanned the ports: an open Setup page lists them afresh. */
    void midiPortsRescanned();

private:
    // LibrarianStateListener: the librarian's requests become pending work.
    void presetListRequested() override         { presetListPending = true; }
    void presetSelectionRequested() override    { presetSelectionPending = true; }

    void saveUnderNewName();
    void writeChosenFile (const juce::File& chosen);
    void writeAndLoad (SysexReader preset, const juce::File& target);
    bool writeOrReport (SysexReader& preset, const juce::File& target);
    void loadChosenFile (const juce::File& chosen);
    void loadIntoPanel (const SysexReader& preset, const juce::File& file);
    void selectHardwareSlot (int slot, const SysexReader& preset);
    void useLocalFolder();
    void rebuildSelectorList();
    /** The selector's entry at `index`, read again from its file if that is still the file listed and valid. */
    std::optional<SysexReader> readSelectorEntry (int index) const;
    void sendAllParameters();
    void reselectCurrentFile();

    /** Sends a preset to the instrument's edit buffer, its dump rebuilt from its words. */
    void sendRebuilt (SysexReader preset);
    PanelLibrarian& librarian() const;
    LibrarianState& state() const;
    juce::File dialogFolder (const juce::File& fallback) const;
    juce::PropertiesFile& settings() const;
    QuorDialogs& dialogs() const;
    bool isHardwareConnected() const;
    bool areBothPortsOpen() const;
    int countSlotFiles() const;

    juce::ComboBox& presetSelector() const;
    juce::Label& presetNameLabel() const;
    juce::Button* button (const char* member) const;

    /** Runs `action` only if these commands still exist when a dialog answers. */
    template <typename Action>
    auto whileOpen (Action action) const
    {
        return [weak = std::weak_ptr<bool> (alive), action] (auto&&... args)
        {
            if (weak.lock() != nullptr)
                action (std::forward<decltype (args)> (args)...);
        };
    }

    PluginAudioProcessorEditor& editor;
    PluginAudioProcessor& processor;
    EditorControlBinding& binding;
    std::unique_ptr<PreferencesPageHolder> setupPage;
    // Which file each selector entry was read from, in the order of the processor's selector presets.
    std::vector<FileIdentity> selectorFiles;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
    // The librarian listed its tables as it was built, before these commands listened.
    bool presetListPending = true, presetSelectionPending = true;

    JUCE_DECLARE_NON_COPYABLE (EditorCommands)
};
