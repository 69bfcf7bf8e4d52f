/*
 * Carries out the editor's commands: saving, loading, renaming and randomizing presets, stepping
 * through the selector, and opening the preferences and the librarian. Commands meet in three
 * places: the processor's current preset, the selector folder in the settings and the loaded file
 * in the librarian's state. Loading a preset updates these and announces a list and a selection
 * change; updateCategoryAndPresetSelectors later brings the combo box in line. Dialogs and menus
 * deliver their answer to a callback, so a command that asks something is finished there.
 */
#include "EditorCommands.h"
#include "EditorControlBinding.h"
#include "HardwareBank.h"
#include "HardwareBankWriter.h"
#include "PanelLibrarian.h"
#include "PluginAudioProcessorEditor.h"
#include "PluginProcessor.h"
#include "TembrelSettingsKeys.h"
#include "PreferencesPageHolder.h"
#include "PresetSelectorList.h"
#include "PresetsDisplay.h"
#include "QuorConverters.h"
#include "QuorFolderListing.h"
#include "QuorWindowDialogs.h"
#include "WarningWindow.h"

#include <optional>

namespace
{
    // Randomize leaves what would make the instrument silent, unplayable or out of tune.
    const juce::StringArray notRandomized { "VolumeEGSustain", "NotePriority", "OutputLevel", "KeyboardOctave",
                                            "KeyboardTranspose", "FilterEGGateSource", "VolumeEGGateSource" };
    // Rows from this index on are left alone by randomize, whatever their names.
    constexpr int randomizedRows = 72;

    // An empty or relative path gives an empty File, which is no directory, so callers take their
    // fallback or stop.
    juce::File folderNamed (const juce::String& path)
    {
        return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    }

    // The preset-name area over the selector, in editor coordinates, both ends included.
    bool isInPresetNameArea (juce::Point<int> position)
    {
        return position.x >= 711 && position.x <= 879 && position.y >= 293 && position.y <= 304;
    }
}

EditorCommands::EditorCommands (PluginAudioProcessorEditor& e, PluginAudioProcessor& p, EditorControlBinding& b)
    : editor (e), processor (p), binding (b)
{
    // The state is reached through the editor's librarian panel, so that panel must exist before
    // this object is built and must still exist when the destructor removes the listener.
    state().addListener (this);
}

EditorCommands::~EditorCommands()
{
    state().removeListener (this);
}

juce::PropertiesFile& EditorCommands::settings() const    { return processor.getSettings(); }
PanelLibrarian& EditorCommands::librarian() const        { return editor.getLibrarianPanel(); }
LibrarianState& EditorCommands::state() const            { return librarian().getState(); }
QuorDialogs& EditorCommands::dialogs() const             { return processor.getDialogs(); }
// The editor must hold a ComboBox under this name, since the reference is taken straight from the
// cast.
juce::ComboBox& EditorCommands::presetSelector() const   { return *dynamic_cast<juce::ComboBox*> (editor.getControl ("presetSelector")); }
juce::Label& EditorCommands::presetNameLabel() const     { return *dynamic_cast<juce::Label*> (editor.getControl ("presetNameLabel")); }
// Null when the editor has no such control or it is not a button; in buttonClicked a null simply
// matches no clicked button.
juce::Button* EditorCommands::button (const char* member) const    { return dynamic_cast<juce::Button*> (editor.getControl (member)); }

// Null as long as Setup has not been opened, so callers test the result before using it.
PreferencesWindow* EditorCommands::getSetupPage() const
{
    return setupPage != nullptr ? setupPage->getPage() : nullptr;
}

void EditorCommands::instrumentPortsReopened()
{
    if (auto* page = getSetupPage())
    {
        // The timers run out after 20 and 250 ms and the command message is posted, so the page
        // does this work after the call has returned.
        page->startTimer (PreferencesWindow::requestGlobalTimer, 20);
        page->startTimer (PreferencesWindow::portsReopenedTimer, 250);
        page->postCommandMessage (PreferencesWindow::refreshPortsCommand);
    }
}

void EditorCommands::midiPortsRescanned()
{
    if (auto* page = getSetupPage())
        page->fillMidiPortCombos();
}

juce::File EditorCommands::dialogFolder (const juce::File& fallback) const
{
    // A remembered folder that has since been deleted or unplugged counts as none, and the dialog
    // starts in the fallback.
    auto folder = folderNamed (settings().getValue (TembrelSettingsKeys::currentWorkingDirectory));
    return folder.isDirectory() ? folder : fallback;
}

//==============================================================================
bool EditorCommands::buttonClicked (juce::Button* clicked)
{
    if (clicked == button ("saveButton"))
    {
        // The click callback carries no modifier keys, so they are read from the keyboard and
        // mouse at this moment. Any of the four turns a plain save into one that asks for a name.
        auto modifiers = juce::ModifierKeys::getCurrentModifiersRealtime();
        save (modifiers.isPopupMenu() || modifiers.isAltDown() || modifiers.isCtrlDown() || modifiers.isCommandDown());
    }
    else if (clicked == button ("loadButton"))          load();
    else if (clicked == button ("randomizeButton"))     randomize();
    else if (clicked == button ("preferencesButton"))   openPreferences();
    else if (clicked == button ("presetUpButton"))      stepPreset (-1);
    else if (clicked == button ("presetDownButton"))    stepPreset (1);
    else if (clicked == button ("presetSourceButton"))  choosePresetSource();
    else if (clicked == button ("librarianButton"))     openLibrarian();
    else if (clicked == button ("sendAllButton"))       sendAllParameters();
    else return false;

    return true;
}

bool EditorCommands::keyPressed (const juce::KeyPress& key)
{
    // The arrow keys click the buttons instead of stepping directly, so they take the same path
    // through buttonClicked to stepPreset. Other keys return false and stay free for other
    // handlers.
    if (key.getKeyCode() == juce::KeyPress::upKey)
        button ("presetUpButton")->triggerClick();
    else if (key.getKeyCode() == juce::KeyPress::downKey)
        button ("presetDownButton")->triggerClick();
    else
        return false;

    return true;
}

bool EditorCommands::mouseDown (const juce::MouseEvent& event)
{
    // The event may come from a child component, so its position is first converted to editor
    // coordinates, which the area is given in.
    if (! isInPresetNameArea (event.getEventRelativeTo (&editor).getMouseDownPosition()))
        return false;

    if (event.mods.isCtrlDown() || event.mods.isAltDown() || event.mods.isPopupMenu())
        askForNewName();
    else
        showPresetMenu();

    return true;
}

//==============================================================================
void EditorCommands::save (bool askForName)
{
    const auto loaded = state().getLoadedPresetFile();

    // A loaded file that has been deleted or moved is treated like no file: the user is asked for
    // a name.
    if (askForName || ! loaded.existsAsFile())
        return saveUnderNewName();

    auto preset = processor.getCurrentPreset();

    // The warning has been shown by then; stopping here keeps a failed save from reaching the
    // panel or the instrument.
    if (! writeOrReport (preset, loaded))
        return;

    // Over a slot file of the hardware bank, the instrument's bank gets the preset too.
    if (auto slot = PresetSelectorList::slotOfFile (loaded, processor.getFolders().getHardwareBankFolder()); slot >= 0)
    {
        librarian().bankSlotSaved (slot);
        loadIntoPanel (preset, loaded);
        sendRebuilt (preset);
    }

    // For a file outside the hardware bank this is all that follows the write: the record came
    // from the panel, so it needs no loading.
    state().presetListChanged();
}

void EditorCommands::saveUnderNewName()
{
    auto name = processor.getCurrentPreset().getPresetName();
    // A Windows file name cannot contain '|', so a preset called "A|B" is offered as "A!B", and
    // one without a name as "Untitled".
    name = (name.isEmpty() ? juce::String ("Untitled") : name).replaceCharacter ('|', '!');

    QuorDialogs::FileRequest request;
    request.mode = QuorDialogs::FileMode::saveFile;
    request.title = "Save preset as ";
    // The name as it stands, in the folder whatever its first character: the chosen file's name becomes the preset's.
    request.start = QuorFolderListing::entryNamed (dialogFolder (processor.getFolders().getUserFolder()), name);
    request.filter = "*.syx";

    dialogs().chooseFile (request, whileOpen ([this] (const juce::File& chosen) { writeChosenFile (chosen); }));
}

void EditorCommands::writeChosenFile (const juce::File& chosen)
{
    // An empty File means the dialog was cancelled.
    if (chosen == juce::File())
        return;

    // Remembered before anything is written, so the next dialog starts here even if the user then
    // declines to replace the file or the write fails.
    settings().setValue (TembrelSettingsKeys::currentWorkingDirectory, chosen.getParentDirectory().getFullPathName());

    // The file really written, so that the question and the memory are about that very file;
    // beside the chosen one whatever its name begins with.
    auto target = QuorFolderListing::entryNamed (chosen.getParentDirectory(), chosen.getFileNameWithoutExtension() + ".syx");
    // Copied only after the file was chosen, so it holds the panel as it is now. The question
    // below carries this copy along: panel changes made while it is open are not written.
    auto preset = processor.getCurrentPreset();
    // The chosen name, not the old preset name, decides: "Warm Pad.txt" is written as "Warm
    // Pad.syx", and the preset's name is made from "Warm Pad".
    preset.setPresetName (QuorConverters::createLegalPresetName (chosen.getFileNameWithoutExtension()));

    if (! target.exists())
        return writeAndLoad (preset, target);

    dialogs().confirm ("Save preset as ", "\"" + target.getFileName() + "\" already exists. Do you want to replace it?",
                       whileOpen ([this, preset, target] (bool replace)
                       {
                           // Declining leaves the file, the panel and the instrument as they were.
                           if (replace)
                               writeAndLoad (preset, target);
                       }));
}

// The write comes first, because a failure must leave the panel and the instrument on the old
// preset. Only a written file is sent and becomes the loaded one.
void EditorCommands::writeAndLoad (SysexReader preset, const juce::File& target)
{
    if (! writeOrReport (preset, target))
        return;

    sendRebuilt (preset);
    librarian().setRowActive (-1, -1);
    loadIntoPanel (preset, target);
}

bool EditorCommands::writeOrReport (SysexReader& preset, const juce::File& target)
{
    // A slot file is not written while a retrieved bank is being written over the same folder.
    std::optional<juce::ScopedLock> bankFolderHeld;

    // The lock is taken just for targets inside the bank folder and is held until this function
    // returns; other files are written without waiting for a bank transfer.
    if (target.isAChildOf (processor.getFolders().getHardwareBankFolder()))
        bankFolderHeld.emplace (HardwareBankWriter::folderLock());

    if (preset.writePresetToFile (target))
        return true;

    // Reported here for all callers, which need only stop when they get false.
    dialogs().showWarning (errorTitle, "The preset could not be saved to " + target.getFullPathName());
    return false;
}

//==============================================================================
void EditorCommands::load()
{
    QuorDialogs::FileRequest request;
    request.title = "Load preset ";
    request.start = dialogFolder (processor.getFolders().getLibraryFolder());
    request.filter = "*.syx";

    dialogs().chooseFile (request, whileOpen ([this] (const juce::File& chosen) { loadChosenFile (chosen); }));
}

void EditorCommands::loadChosenFile (const juce::File& chosen)
{
    if (chosen == juce::File())
        return;

    settings().setValue (TembrelSettingsKeys::currentWorkingDirectory, chosen.getParentDirectory().getFullPathName());
    auto preset = PresetSelectorList::readValidPreset (chosen);

    // An unreadable or invalid file changes neither the panel nor the instrument, though its
    // folder is already remembered for the next dialog.
    if (! preset.has_value())
        return dialogs().showWarning (errorTitle, invalidPresetText);

    sendRebuilt (*preset);
    loadIntoPanel (*preset, chosen);
    librarian().setRowActive (-1, -1);
    // The instrument's own panel sound then comes back, and the panel shows what it holds.
    librarian().syncUiFromHardware();
}

// Makes a record and its file the current preset on the editor's side only. Nothing goes to the
// instrument from here: callers that want it there also call sendRebuilt, or a program change for
// a hardware slot.
void EditorCommands::loadIntoPanel (const SysexReader& preset, const juce::File& file)
{
    // The checked record is loaded, not the file again: it may have changed since it was read.
    processor.setPresetSelectorFolder (file.getParentDirectory());
    // The selector follows the file: after a preset is loaded from another folder, the next
    // rebuild lists that folder.
    settings().setValue (TembrelSettingsKeys::presetSelectorFolder, file.getParentDirectory().getFullPathName());
    processor.loadPreset (preset, false);
    // Set before the notices below, so that whoever reacts to them finds the new file;
    // reselectCurrentFile compares the list entries with it.
    state().setLoadedPresetFile (file);
    state().presetListChanged();
    state().presetSelectionChanged();
    // The poll then refreshes the controls and the selector, even for a preset of equal values.
    processor.getFlags().setParametersChanged (true);
}

// Takes the record by value, so the rebuilding stays in a local copy. The order matters: the
// checksum is computed before the memory is filled from the preset, and both are done before the
// record is sent.
void EditorCommands::sendRebuilt (SysexReader preset)
{
    preset.ComputePresetChecksum();
    preset.fillMemoryFromPreset();
    processor.sendToPanelSound (preset);
}

//==============================================================================
void EditorCommands::sendAllParameters()
{
    // Every parameter set to its own value: nothing changes and nothing is sent.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    for (int i = 0; i < processor.getNumParameters(); ++i)
        processor.setParameter (i, processor.getParameter (i));
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

void EditorCommands::randomize()
{
    auto& parameters = processor.getParameterTable();
    juce::Random random;

    for (int i = 0; i < juce::jmin (randomizedRows, parameters.getNumParameters()); ++i)
    {
        // The maximum serves as the number of steps between 0 and 1, so a maximum of 4 allows 0,
        // 0.25, 0.5, 0.75 and 1.
        auto steps = parameters.getMax (i);

        // A maximum of 1 is ambiguous: a "float" row is continuous and gets 16383 steps, the range
        // of a 14-bit value, while any other type is a switch with the two values 0 and 1.
        if (juce::approximatelyEqual (steps, 1.0f))
            steps = parameters.getType (i) == "float" ? 16383.0f : 1.0f;

        // Skipping rows without steps also keeps the division below from dividing by zero.
        if (steps <= 0.0f || notRandomized.contains (parameters.getParameterName (i)))
            continue;

        // Rounds to the nearest step and scales back to 0..1. With 4 steps a random 0.6 gives 2.9,
        // cut to 2, hence 0.5. As nextFloat stays below 1, the result cannot exceed 1. The two end
        // values come up half as often as the inner ones, except on a switch, where both are
        // equally likely.
        auto value = (float) (int) (random.nextFloat() * steps + 0.5f) / steps;
        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
        processor.setParameterNotifyingHost (i, value);
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    }
}

//==============================================================================
void EditorCommands::stepPreset (int delta)
{
    auto& selector = presetSelector();
    auto count = selector.getNumItems();

    if (count == 0)
        return;

    auto id = selector.getSelectedId();
    // IDs start at 1, and 0 means that nothing is selected, in which case either direction goes to
    // entry 1. The ends do not wrap: in a list of 16, down from 16 gives 17, which is limited to
    // 16, and up from 1 stays at 1.
    auto next = delta < 0 ? juce::jmax (1, id - 1) : (id == 0 ? 1 : id + 1);
    selector.setSelectedId (juce::jmin (next, count), juce::sendNotificationAsync);
}

void EditorCommands::presetSelectorChanged()
{
    // The list index is the ID less one. With nothing selected it is -1, which readSelectorEntry
    // turns away.
    auto preset = readSelectorEntry (presetSelector().getSelectedId() - 1);

    if (! preset.has_value())
        return;

    const auto file = preset->getFile();

    // The folder setting decides how the instrument gets the preset: from the hardware bank folder
    // by switching its program, from any other folder by sending the whole record. A file in the
    // bank folder that is no slot file is ignored.
    if (settings().getValue (TembrelSettingsKeys::presetSelectorFolder) == processor.getFolders().getHardwareBankFolder().getFullPathName())
    {
        if (auto slot = PresetSelectorList::slotOfFile (file, processor.getFolders().getHardwareBankFolder()); slot >= 0)
            selectHardwareSlot (slot, *preset);

        return;
    }

    librarian().setRowActive (-1, -1);
    sendRebuilt (*preset);
    loadIntoPanel (*preset, file);
}

std::optional<SysexReader> EditorCommands::readSelectorEntry (int index) const
{
    // The preset list lives in the processor and outlasts an editor, while the file identities
    // belong to this object, so the index is checked against both.
    if (! juce::isPositiveAndBelow (index, processor.getSelectorPresets().size())
         || ! juce::isPositiveAndBelow (index, (int) selectorFiles.size())
         || processor.getSelectorPresets()[index] == nullptr)
        return std::nullopt;

    // Read again, so that only a preset valid now reaches the instrument; checked after the read,
    // so that a file put in the listed one's place before or while it was read is not taken.
    auto preset = PresetSelectorList::readValidPreset (processor.getSelectorPresets()[index]->getFile());

    if (preset.has_value() && selectorFiles[(size_t) index].isStillAt (preset->getFile()))
        return preset;

    return std::nullopt;
}

void EditorCommands::selectHardwareSlot (int slot, const SysexReader& preset)
{
    // The instrument holds the slot already: it is switched to, not sent.
    loadIntoPanel (preset, preset.getFile());
    // Slots count from 0, as MIDI program numbers do in JUCE, so the slot is passed on unchanged.
    processor.sendMidiMessage (juce::MidiMessage::programChange (processor.getMidiChannel(), slot));
    processor.getFlags().setInstrumentProgram (slot);
    librarian().bankSlotSelected (slot);
}

void EditorCommands::choosePresetSource()
{
    juce::PopupMenu menu;
    menu.addItem (1, "Hardware");
    menu.addItem (2, "Local folder");

    QuorWindowDialogs::menusOf (dialogs()).showMenu (menu, nullptr, whileOpen ([this] (int chosen)
    {
        // A dismissed menu matches neither number and changes nothing.
        if (chosen == 1)
        {
            // The setting must be in place before the list change is announced, because
            // rebuildSelectorList reads the folder from it.
            settings().setValue (TembrelSettingsKeys::presetSelectorFolder, processor.getFolders().getHardwareBankFolder().getFullPathName());
            librarian().getHardwareBank().reloadFolder();
            state().presetListChanged();
        }
        else if (chosen == 2)
        {
            useLocalFolder();
        }
    }));
}

void EditorCommands::useLocalFolder()
{
    QuorDialogs::FileRequest request;
    request.mode = QuorDialogs::FileMode::chooseFolder;
    request.title = "Choose folder to open ";
    request.start = dialogFolder (processor.getFolders().getLibraryFolder());
    request.filter = "*.syx";

    // The process's working directory stays as it is: the folder lives in the settings only.
    dialogs().chooseFile (request, whileOpen ([this] (const juce::File& chosen)
    {
        if (chosen != juce::File())
        {
            // The parent is remembered for dialogs and the folder itself for the selector:
            // choosing Presets/Bass makes the next dialog open in Presets while the selector lists
            // Bass.
            settings().setValue (TembrelSettingsKeys::currentWorkingDirectory, chosen.getParentDirectory().getFullPathName());
            settings().setValue (TembrelSettingsKeys::presetSelectorFolder, chosen.getFullPathName());
        }

        // Announced after a cancel too; the folder setting is then unchanged and the same folder
        // is listed again.
        state().presetSelectionChanged();
        state().presetListChanged();
    }));
}

//==============================================================================
void EditorCommands::updateCategoryAndPresetSelectors()
{
    // The rebuild must come first: it empties the selector and then asks for a reselection, which
    // the second test carries out in the same pass.
    if (presetListPending)
        rebuildSelectorList();

    if (presetSelectionPending)
        reselectCurrentFile();
}

void EditorCommands::rebuildSelectorList()
{
    const auto folder = folderNamed (settings().getValue (TembrelSettingsKeys::presetSelectorFolder));
    processor.setPresetSelectorFolder (folder);

    // The old list stays and the pending flag is not cleared, so every later pass tries again
    // until the folder is there.
    if (! folder.isDirectory())
        return;

    auto& selector = presetSelector();
    auto& presets = processor.getSelectorPresets();
    // Without a notification, since emptying the list is not a choice by the user and must not
    // load anything.
    selector.clear (juce::dontSendNotification);
    presets.clear();
    selectorFiles.clear();

    for (const auto& entry : PresetSelectorList::findPresets (folder))
    {
        // The presets, the file identities and the selector items are filled in step. The ID is
        // the list size after adding, so the first entry has index 0 and ID 1; readSelectorEntry
        // and showPresetMenu depend on this pairing.
        presets.add (new SysexReader (entry.preset));
        selectorFiles.push_back (entry.identity);
        selector.addItem (PresetSelectorList::displayName (entry.preset), presets.size());
    }

    presetListPending = false;
    presetSelectionPending = true;
}

void EditorCommands::reselectCurrentFile()
{
    auto& selector = presetSelector();
    const auto loaded = state().getLoadedPresetFile();
    // Cleared before the search, as the function leaves by two ways and both settle the request.
    presetSelectionPending = false;

    if (selector.getNumItems() > 0)
    {
        const auto& presets = processor.getSelectorPresets();

        for (int j = 0; j < presets.size(); ++j)
        {
            if (presets[j]->getFile() == loaded)
            {
                // Silent, because the preset is already loaded and a notification would have it
                // loaded and sent again. An entry at index 2 gets ID 3.
                selector.setSelectedId (juce::jmin (j + 1, selector.getNumItems()), juce::dontSendNotification);
                return;
            }
        }
    }

    // The loaded preset is not in the list, so its name is shown as plain text, taken from the
    // file if it still exists and otherwise from the panel.
    auto shown = loaded.existsAsFile() ? SysexReader (loaded) : processor.getCurrentPreset();
    selector.setText (PresetSelectorList::displayName (shown), juce::dontSendNotification);
}

//==============================================================================
void EditorCommands::askForNewName()
{
    dialogs().askText ("Rename", "Please enter a new name for the preset:", presetNameLabel().getText(),
                       whileOpen ([this] (std::optional<juce::String> text)
                       {
                           // A cancelled dialog gives no text and leaves the label alone.
                           // Otherwise the label notifies its listeners at once, as if the name
                           // had been typed into it.
                           if (text.has_value())
                               presetNameLabel().setText (QuorConverters::createLegalPresetName (*text), juce::sendNotificationSync);
                       }));
}

void EditorCommands::showPresetMenu()
{
    auto& selector = presetSelector();
    const auto loaded = state().getLoadedPresetFile();
    juce::PopupMenu menu;

    const auto& presets = processor.getSelectorPresets();

    for (int i = 0; i < presets.size(); ++i)
    {
        // The tick follows the loaded file, not the selector's ID, so it is right even when the
        // selector shows plain text.
        auto ticked = selector.getNumItems() > 0 && presets[i]->getFile() == loaded;
        menu.addItem (i + 1, selector.getItemText (i), true, ticked);
    }

    // Long folders open at the entry shown, not at their top.
    auto options = juce::PopupMenu::Options().withTargetComponent (&selector)
                                             .withItemThatMustBeVisible (selector.getSelectedId())
                                             .withMinimumWidth (selector.getWidth())
                                             .withMaximumNumColumns (1)
                                             .withStandardItemHeight (selector.getHeight());

    QuorWindowDialogs::menusOf (dialogs()).showMenu (menu, options, whileOpen ([this] (int chosen)
    {
        // The menu numbers are the selector's own IDs, so the choice goes through the selector and
        // loads like any selection there. Zero means the menu was dismissed.
        if (chosen > 0)
            presetSelector().setSelectedId (chosen, juce::sendNotificationAsync);
    }));
}

void EditorCommands::renameCurrentPreset (const juce::String& name)
{
    auto preset = processor.getCurrentPreset();
    preset.setPresetName (name);
    const auto loaded = state().getLoadedPresetFile();

    // With a file on disk, the new name is written there first and then shown in the panel.
    // Without one, only the panel preset and the instrument get it.
    if (loaded.existsAsFile())
    {
        // The panel keeps the old name if the file could not be written, so the two do not drift
        // apart.
        if (! writeOrReport (preset, loaded))
            return;

        loadIntoPanel (preset, loaded);

        // A renamed bank slot waits for auto-send like any changed slot; a library file is sent now.
        if (auto slot = PresetSelectorList::slotOfFile (loaded, processor.getFolders().getHardwareBankFolder()); slot >= 0)
        {
            librarian().bankSlotRenamed (slot);
        }
        else
        {
            sendRebuilt (preset);
            librarian().setRowActive (-1, state().getActiveLibraryRow());
        }
    }
    else
    {
        processor.loadPreset (preset, false);
        sendRebuilt (preset);
    }

    // loadIntoPanel has raised these already for a preset with a file; one without a file depends
    // on them here.
    state().presetListChanged();
    state().presetSelectionChanged();
    processor.getFlags().setParametersChanged (true);
    // Both displays are reloaded last, once the file on disk carries the new name.
    librarian().getHardwareBank().reloadFolder();
    librarian().getPresetsDisplay().reload();
}

//==============================================================================
void EditorCommands::openPreferences (bool fadeIn)
{
    processor.rescanMidiPorts();
    processor.requestGlobal();
    editor.setExpandView (true);
    processor.requestGlobal();

    // The holder is made once and kept; opening Setup again reuses it and its callback, which
    // connects each page it is given to the binding.
    if (setupPage == nullptr)
        setupPage = std::make_unique<PreferencesPageHolder> (processor, editor, [this] (PreferencesWindow& page)
        {
            // The binding sends the page's changes, once each; a port change opens Setup anew, without
            // fade, so the new page asks the instrument for its settings through the new port.
            binding.connectSetupPage (page, [this] { openPreferences (false); });
        });

    // The page it replaces may be the one whose click got here: the holder deletes it later.
    setupPage->open (fadeIn);
    settings().setValue (TembrelSettingsKeys::currentPanel, "Setup");
    // Saved at once instead of waiting for a later save of the settings.
    settings().saveIfNeeded();
}

//==============================================================================
bool EditorCommands::isHardwareConnected() const
{
    return editor.getLibrarianPanel().getBankTransfer().isHardwareConnected();
}

void EditorCommands::openLibrarian()
{
    editor.setExpandView (true);
    editor.getLibrarianPanel().fadeInAndShow();
}

bool EditorCommands::areBothPortsOpen() const
{
    // One open port is not enough: requests go out through one and the answers come in through the
    // other.
    return processor.isMidiInputOpen() && processor.isMidiOutputOpen();
}

int EditorCommands::countSlotFiles() const
{
    int count = 0;

    // Just the presence of the 16 slot files is counted, not whether they hold valid presets.
    for (int slot = 0; slot < 16; ++slot)
        if (PresetSelectorList::slotFile (processor.getFolders().getHardwareBankFolder(), slot).existsAsFile())
            ++count;

    return count;
}

void EditorCommands::runStartupCheck()
{
   #if JUCE_WINDOWS
    const auto windowsPlugin = ! processor.isStandalone();
   #else
    const auto windowsPlugin = false;
   #endif
    // A Windows plug-in warns only when asked to, and without looking at its ports.
    const auto warnings = settings().getValue (TembrelSettingsKeys::midiPortWarnings).isEmpty() ? ! windowsPlugin
                                                                              : settings().getBoolValue (TembrelSettingsKeys::midiPortWarnings);
    const auto connected = isHardwareConnected();

    // Outside a Windows plug-in, two open ports keep the warning away even if the instrument has
    // not answered. A Windows plug-in with warnings switched on gets it whenever the instrument is
    // not connected, open ports or not.
    if (warnings && ! connected && (windowsPlugin || ! areBothPortsOpen()))
    {
        editor.repaint();
        editor.showOverlay (std::make_unique<WarningWindow> (&editor, WarningWindow::noConnection));
        // The warning ends the check, so it never appears together with the sync notice below.
        return;
    }

    auto& transfer = editor.getLibrarianPanel().getBankTransfer();

    // Offered when the bank folder is incomplete, for instance with 15 of 16 files, provided the
    // instrument is connected, no sync has started and this instance is the active one.
    if (connected && ! transfer.hasSyncStarted() && countSlotFiles() != 16 && processor.getFlags().isInstanceActive())
    {
        // Given once: the transfer's own notice, due after a global dump, would cover the librarian again after the OK.
        transfer.syncNoticeGiven();
        editor.warnAboutSync();
    }
}
