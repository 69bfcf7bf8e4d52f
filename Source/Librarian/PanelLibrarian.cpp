/*
 * Builds and lays out the librarian panel, and joins its tables, the MIDI side and the settings.
 * Button clicks go to the transfer object or the slot sender, which call back into this panel to
 * send MIDI, run timers and show progress. What arrives from the instrument on the MIDI thread is
 * kept by the transfer object and then posted as a command, so that widgets are touched on the
 * message thread. Active rows and modified marks live in the shared state, and the bank table is
 * read again from disk whenever a transfer ends.
 */
#include "PanelLibrarian.h"

#include "ArtworkData.h"
#include "BankDump.h"
#include "CategoriesEditor.h"
#include "FileTreeBrowser.h"
#include "HardwareBank.h"
#include "HardwareBankWriter.h"
#include "InstrumentProtocol.h"
#include "LibrarianEditorHandle.h"
#include "NewFolderDialog.h"
#include "PanelShare.h"
#include "PluginProcessor.h"
#include "TembrelSettingsKeys.h"
#include "PresetsDisplay.h"
#include "QuorFileReader.h"
#include "Presetsbrowser.h"
#include "ProgressWindow.h"
#include "WriteHardwareBankToDisk.h"

// Defines an image pointer together with its byte count, so the two cannot drift apart. The member
// and the artwork are separate parameters because the background's member name differs from its
// artwork name.
#define QUOR_LIBRARIAN_IMAGE(member, artwork) \
    const char* PanelLibrarian::member = ArtworkData::artwork; \
    const int PanelLibrarian::member##Size = ArtworkData::artwork##Size;

QUOR_LIBRARIAN_IMAGE (pushbutton_rectangle_off_png, pushbutton_rectangle_off_png)
QUOR_LIBRARIAN_IMAGE (pushbutton_rectangle_on_png, pushbutton_rectangle_on_png)
QUOR_LIBRARIAN_IMAGE (pushbutton_square_minioff_png, pushbutton_square_minioff_png)
QUOR_LIBRARIAN_IMAGE (pushbutton_square_minion_png, pushbutton_square_minion_png)
QUOR_LIBRARIAN_IMAGE (closeoff_png, closeoff_png)
QUOR_LIBRARIAN_IMAGE (closeon_png, closeon_png)
QUOR_LIBRARIAN_IMAGE (folder_createoff_png, folder_createoff_png)
QUOR_LIBRARIAN_IMAGE (folder_createon_png, folder_createon_png)
QUOR_LIBRARIAN_IMAGE (arrow_dwn_png, arrow_dwn_png)
QUOR_LIBRARIAN_IMAGE (arrow_up_png, arrow_up_png)
QUOR_LIBRARIAN_IMAGE (tb_librarian_back_b_89perc_png2, tb_librarian_back_b_89perc_png)

#undef QUOR_LIBRARIAN_IMAGE

namespace
{
    constexpr int fadeMs = 250;
}

//==============================================================================
PanelLibrarian::PanelLibrarian (PluginAudioProcessor* p)
    : processor (p), properties (&p->getSettings()), state (p->getSettings()),
      bankFiles (p->getSharedDialogs(), p->getSettings(), p->getFolders().getUserFolder()),
      transfer ({ *this, *this, *this, bankFiles, state }),
      slotSender (*this, state)
{
    // The editor places the overlay over itself; without an editor it stays unplaced.
    progressWindow = std::make_unique<ProgressWindow> (processor);
    progressWindow->setVisible (false);

    shieldLabel = std::make_unique<juce::Label> ("new label", juce::String());
    shieldLabel->setFont (juce::Font (15.0f));
    shieldLabel->setJustificationType (juce::Justification::centredLeft);
    shieldLabel->setEditable (false, false, false);
    shieldLabel->setColour (juce::Label::backgroundColourId, juce::Colour (0x0b000000));
    shieldLabel->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    shieldLabel->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    addAndMakeVisible (*shieldLabel);

    presetsDisplay = std::make_unique<PresetsDisplay> (this);
    addAndMakeVisible (*presetsDisplay);
    // The callback uses presetsDisplay, which is created just above, and reloads the preset table
    // through it when the editor reports a change.
    categoriesEditor = std::make_unique<CategoriesEditor> (processor->getPresetCategoriesFile(), [this] { presetsDisplay->reload(); });
    addChildComponent (*categoriesEditor);
    autoSendButton = makeImageButton (pushbutton_square_minioff_png, pushbutton_square_minioff_pngSize,
                                      pushbutton_square_minion_png, pushbutton_square_minion_pngSize);
    presetsBrowser = std::make_unique<Presetsbrowser> (this);
    addAndMakeVisible (*presetsBrowser);
    hardwareBank = std::make_unique<HardwareBank> (this);
    addAndMakeVisible (*hardwareBank);

    searchEditor = std::make_unique<juce::TextEditor> ("new text editor");
    searchEditor->setMultiLine (false);
    searchEditor->setReturnKeyStartsNewLine (false);
    searchEditor->setReadOnly (false);
    searchEditor->setScrollbarsShown (true);
    searchEditor->setCaretVisible (true);
    searchEditor->setPopupMenuEnabled (true);
    searchEditor->setColour (juce::TextEditor::textColourId, juce::Colour (0xfff8f8f8));
    searchEditor->setColour (juce::TextEditor::backgroundColourId, juce::Colours::black);
    searchEditor->setText (juce::String());
    addAndMakeVisible (*searchEditor);

    auto rectangleButton = [this]
    {
        return makeImageButton (pushbutton_rectangle_off_png, pushbutton_rectangle_off_pngSize,
                                pushbutton_rectangle_on_png, pushbutton_rectangle_on_pngSize);
    };
    auto miniButton = [this]
    {
        return makeImageButton (pushbutton_square_minioff_png, pushbutton_square_minioff_pngSize,
                                pushbutton_square_minion_png, pushbutton_square_minion_pngSize);
    };
    auto arrowButton = [this] { return makeImageButton (arrow_dwn_png, arrow_dwn_pngSize, arrow_up_png, arrow_up_pngSize); };
    auto closeImageButton = [this] { return makeImageButton (closeoff_png, closeoff_pngSize, closeon_png, closeon_pngSize); };

    saveBankButton = rectangleButton();
    restoreBankButton = rectangleButton();
    retrieveButton = rectangleButton();
    sendAllButton = rectangleButton();
    searchSubfoldersButton = miniButton();
    clearSearchButton = closeImageButton();
    newFolderButton = makeImageButton (folder_createoff_png, folder_createoff_pngSize, folder_createon_png, folder_createon_pngSize);
    closeButton = closeImageButton();
    sortCategoryButton = arrowButton();
    sortNameButton = arrowButton();
    categoriesButton = rectangleButton();
    shareButton = rectangleButton();

    // The share panel is added after the tables and buttons made so far, so it lies over them when
    // it is shown across the whole panel.
    panelShare = std::make_unique<PanelShare> (processor);
    addChildComponent (*panelShare);

    // These two have no images: they are invisible click areas over the column headings, and a
    // click on one is passed on to the arrow button of that column.
    categoryHeaderButton = makeImageButton (nullptr, 0, nullptr, 0);
    nameHeaderButton = makeImageButton (nullptr, 0, nullptr, 0);

    backgroundImage = juce::ImageCache::getFromMemory (tb_librarian_back_b_89perc_png2, tb_librarian_back_b_89perc_png2Size);
    // Setting the size calls resized(), which places every child through its pointer, so this must
    // come after the last child is created. A child added to the layout table but created below
    // this line would be a null pointer here.
    setSize (1024, 686);
    searchEditor->addListener (this);
    panelShare->setVisible (false);

    for (auto* toggle : { searchSubfoldersButton.get(), autoSendButton.get(), categoriesButton.get(),
                          sortCategoryButton.get(), sortNameButton.get() })
        toggle->setClickingTogglesState (true);

    // The toggles are restored after everything is built, because the subfolder toggle notifies at
    // once and buttonClicked() then uses presetsDisplay and compares against the other buttons.
    restoreToggles();
    categoriesEditor->setVisible (false);
    // The arrow starts switched off, so switching it on with a notification runs buttonClicked()
    // and makes the table sort by name, the initial order.
    sortNameButton->setToggleState (true, juce::sendNotificationSync);
}

PanelLibrarian::~PanelLibrarian()
{
    // A bank still being written finishes first; its completion then finds nothing to tell.
    bankWriter.reset();
    searchEditor->removeListener (this);

    // A sending of bank slots ends here too: the slots not yet out keep their marks.
    for (auto id : { retrieveTimer, syncUiTimer, progressTimer, saveDialogTimer, syncWarningTimer, restoreTimer,
                     browseBackTimer, dragOverTimer, activeRowTimer, slotSendTimer })
        stopTimer (id);
}

// Builds a button that shows `on` while pressed or toggled on and `off` otherwise. Null image data
// gives an empty image, which leaves the button clickable but unseen. The button is already
// registered with this panel and added to it, so the caller has nothing to do but keep the
// returned pointer.
std::unique_ptr<juce::ImageButton> PanelLibrarian::makeImageButton (const char* offImage, int offSize, const char* onImage, int onSize)
{
    auto button = std::make_unique<juce::ImageButton> ("new button");
    auto off = offImage != nullptr ? juce::ImageCache::getFromMemory (offImage, offSize) : juce::Image();
    auto on = onImage != nullptr ? juce::ImageCache::getFromMemory (onImage, onSize) : juce::Image();
    button->setImages (false, true, true,
                       off, 1.0f, juce::Colour(),
                       juce::Image(), 1.0f, juce::Colour(),
                       on, 1.0f, juce::Colour(), 0.0f);
    button->addListener (this);
    addAndMakeVisible (*button);
    return button;
}

// A setting that was never stored reads as empty text and leaves the toggle as it is; this is why
// the text is tested before the number. The subfolder toggle notifies, so that the preset table
// learns its state. Auto-send does not, since its handler would start sending slots to the
// instrument while the panel is still being built.
void PanelLibrarian::restoreToggles()
{
    if (properties->getValue (TembrelSettingsKeys::searchSubfolders).isNotEmpty())
        searchSubfoldersButton->setToggleState (properties->getIntValue (TembrelSettingsKeys::searchSubfolders) != 0, juce::sendNotificationSync);

    if (properties->getValue (TembrelSettingsKeys::autoSend).isNotEmpty())
        autoSendButton->setToggleState (properties->getIntValue (TembrelSettingsKeys::autoSend) != 0, juce::dontSendNotification);
}

//==============================================================================
void PanelLibrarian::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xa0000000));
    g.drawImage (backgroundImage, { 0.0f, 0.0f, 1024.0f, 686.0f });
}

void PanelLibrarian::resized()
{
    layOutChildren();
}

void PanelLibrarian::layOutChildren()
{
    // Positions are fixed pixels within the 1024 x 686 background. The preset table and the
    // categories editor share one rectangle because they replace each other, and the share panel
    // covers the whole area. Every pointer listed here must be set before the first resize.
    const std::pair<juce::Component*, juce::Rectangle<int>> bounds[] = {
        { shieldLabel.get(), { 0, 0, 1024, 432 } },
        { presetsDisplay.get(), { 367, 79, 340, 342 } },
        { categoriesEditor.get(), { 367, 79, 340, 342 } },
        { autoSendButton.get(), { 966, 403, 21, 18 } },
        { presetsBrowser.get(), { 24, 79, 342, 320 } },
        { hardwareBank.get(), { 714, 79, 290, 322 } },
        { searchEditor.get(), { 75, 47, 222, 18 } },
        { saveBankButton.get(), { 716, 36, 60, 30 } },
        { restoreBankButton.get(), { 789, 36, 60, 30 } },
        { retrieveButton.get(), { 862, 36, 60, 30 } },
        { sendAllButton.get(), { 939, 36, 60, 30 } },
        { searchSubfoldersButton.get(), { 317, 403, 21, 18 } },
        { clearSearchButton.get(), { 299, 47, 17, 17 } },
        { newFolderButton.get(), { 32, 386, 35, 29 } },
        { closeButton.get(), { 24, 18, 17, 17 } },
        { sortCategoryButton.get(), { 418, 69, 8, 6 } },
        { sortNameButton.get(), { 577, 69, 8, 6 } },
        { categoriesButton.get(), { 453, 36, 60, 30 } },
        { shareButton.get(), { 617, 36, 60, 30 } },
        { panelShare.get(), getLocalBounds() },
        { categoryHeaderButton.get(), { 368, 65, 70, 12 } },
        { nameHeaderButton.get(), { 531, 65, 70, 12 } },
    };

    for (const auto& [child, area] : bounds)
        child->setBounds (area);
}

void PanelLibrarian::mouseDown (const juce::MouseEvent& event)
{
    // Only clicks below the shield reach the panel itself: they close it.
    if (event.eventComponent != this)
        return;

    fadeOutAndHide();
    hardwareBank->reloadFolder();
}

// Hiding the panel lands here too and reloads nothing. On showing, the library may have changed on
// disk in the meantime, so the tables and the folder tree are read again.
void PanelLibrarian::visibilityChanged()
{
    if (! isVisible())
        return;

    presetsDisplay->reload();
    categoriesEditor->reload();
    presetsBrowser->refreshFolders();
}

// The panel must be visible before display() is called, since that returns at once for a hidden
// panel. The stored panel name is written to disk straight away.
void PanelLibrarian::fadeInAndShow()
{
    properties->setValue (TembrelSettingsKeys::currentPanel, "Librarian");
    properties->saveIfNeeded();
    animator.fadeIn (this, fadeMs);
    setVisible (true);
    display();
}

// Counterpart of fadeInAndShow(): stores the editor as the current panel and announces the preset
// list as changed, so that what listens to the state can follow edits made in the librarian.
void PanelLibrarian::fadeOutAndHide()
{
    animator.fadeOut (this, fadeMs);
    setVisible (false);
    state.presetListChanged();
    properties->setValue (TembrelSettingsKeys::currentPanel, "Editor");
    properties->saveIfNeeded();

    // The editor may be closed, or may have no such button. Its toggle is reset without a
    // notification, so its click handler does not run for a panel that is already closing.
    if (auto* editor = processor->getEditor())
        if (auto* button = dynamic_cast<juce::Button*> (editor->getEditorComponent().findChildWithID ("librarianButton")))
            button->setToggleState (false, juce::dontSendNotification);
}

// Starts the timer that brings the browser back to its stored folder, and shows the status text
// when no instrument is connected. The active slot is scrolled into view if there is one; a
// negative row means none.
void PanelLibrarian::display()
{
    if (! isVisible())
        return;

    // Becoming visible has just listed the library and its folders (visibilityChanged).
    startTimer (browseBackTimer, 600);
    hardwareBank->showStatus (! transfer.isHardwareConnected());

    if (state.getActiveBankRow() >= 0)
        hardwareBank->getTable().scrollToEnsureRowIsOnscreen (state.getActiveBankRow());
}

void PanelLibrarian::textEditorTextChanged (juce::TextEditor&)
{
    updateSearch();
}

// Typing leads here, and so does the clear button, which empties the field with a change
// notification. The text is handed over before the reload, because the reload is what applies it.
void PanelLibrarian::updateSearch()
{
    presetsDisplay->setSearchText (searchEditor->getText());
    presetsDisplay->reload();
}

void PanelLibrarian::createNewFolder()    { NewFolderDialog::open (*this); }

//==============================================================================
void PanelLibrarian::buttonClicked (juce::Button* button)
{
    // Toggle buttons have already changed state when this runs, so getToggleState() gives the new
    // value. Buttons are told apart by address, so one handler serves them all.
    if (button == retrieveButton.get())                 transfer.retrieve();
    else if (button == saveBankButton.get())            transfer.save();
    else if (button == restoreBankButton.get())         transfer.restore();
    else if (button == sendAllButton.get())             sendAll();
    else if (button == autoSendButton.get())
    {
        properties->setValue (TembrelSettingsKeys::autoSend, autoSendButton->getToggleState());
        properties->saveIfNeeded();
        // Switching auto-send on sends the slots that were marked while it was off; switching it
        // off makes this call return without sending.
        autoSync();
    }
    else if (button == searchSubfoldersButton.get())
    {
        presetsDisplay->setSearchSubfolders (searchSubfoldersButton->getToggleState());
        presetsDisplay->reload();
        properties->setValue (TembrelSettingsKeys::searchSubfolders, searchSubfoldersButton->getToggleState());
        properties->saveIfNeeded();
    }
    else if (button == clearSearchButton.get())         searchEditor->setText ({}, true);
    else if (button == closeButton.get())               fadeOutAndHide();
    else if (button == sortCategoryButton.get())        presetsDisplay->sortOrderChanged (1, sortCategoryButton->getToggleState());
    else if (button == sortNameButton.get())            presetsDisplay->sortOrderChanged (2, sortNameButton->getToggleState());
    else if (button == categoryHeaderButton.get())      sortCategoryButton->triggerClick();
    else if (button == nameHeaderButton.get())          sortNameButton->triggerClick();
    else if (button == categoriesButton.get())          toggleCategoriesEditor();
    else if (button == shareButton.get())               shareSelectedPresets();
    else if (button == newFolderButton.get())           createNewFolder();
}

// Exactly one of the two views is visible after this. Sharing works on the rows selected in the
// preset table, so its button is disabled while that table is hidden.
void PanelLibrarian::toggleCategoriesEditor()
{
    const auto showEditor = ! categoriesEditor->isVisible();
    categoriesEditor->setVisible (showEditor);
    presetsDisplay->setVisible (! showEditor);
    shareButton->setEnabled (! showEditor);
}

void PanelLibrarian::shareSelectedPresets()
{
    // The old list is emptied first, so a click without a selection does not leave the files of an
    // earlier share behind.
    panelShare->setFilesToShare ({});

    if (presetsDisplay->getTable().getNumSelectedRows() == 0)
    {
        processor->getDialogs().showWarning (errorTitle, "Please select some presets first !");
        return;
    }

    panelShare->setFilesToShare (presetsDisplay->selectedFiles());
    panelShare->setVisible (true);
}

//==============================================================================
void PanelLibrarian::cancelTransfer()
{
    transfer.cancel();
    // A retrieve emptied the table: it shows what is on disk again.
    hardwareBank->reloadFolder();
}

// Sets the bit of every slot, so the whole bank goes out whether or not a slot is marked as
// modified. autoSync() uses the same sender with the marked slots alone.
void PanelLibrarian::sendAll()
{
    slotSender.send (BankSlotSender::Slots().set());
}

// Records the change in the shared state and in the table row together, so that both agree. A slot
// outside 0 to 15 marks nothing and returns false, which tells the callers to skip the sync as
// well.
bool PanelLibrarian::markSlotModified (int slot)
{
    if (! juce::isPositiveAndBelow (slot, BankDump::numSlots))
        return false;

    state.setSlotModified (slot, true);
    hardwareBank->setRowModified (slot, true);
    return true;
}

void PanelLibrarian::bankSlotSaved (int slot)
{
    if (! markSlotModified (slot))
        return;

    // A save is meant for the instrument: auto-send is on for this one sync only.
    const auto autoSend = autoSendButton->getToggleState();
    // Without a notification the temporary state is neither stored in the settings nor synced a
    // second time by the button's handler. The user's choice is put back once the sync has been
    // started.
    autoSendButton->setToggleState (true, juce::dontSendNotification);
    autoSync();
    autoSendButton->setToggleState (autoSend, juce::dontSendNotification);
}

// Unlike a save, a rename follows the auto-send button: with it off, the slot stays marked and
// goes out with a later sync.
void PanelLibrarian::bankSlotRenamed (int slot)
{
    if (markSlotModified (slot))
        autoSync();
}

// The slot becomes the active row and -1 clears the library's active row, since a sound comes from
// one of the two tables. The instrument is then asked for its copy, after a short delay, unless
// the bank table rules that out.
void PanelLibrarian::bankSlotSelected (int slot)
{
    setRowActive (slot, -1);

    if (hardwareBank->asksInstrumentAfterProgramChange (slot))
        syncUiFromHardware();
}

// Gathers the marked slots into one set and hands it over in a single call. With slots 2 and 5
// marked, bits 2 and 5 are set and the other slots are not sent.
void PanelLibrarian::autoSync()
{
    if (! autoSendButton->getToggleState())
        return;

    BankSlotSender::Slots modified;

    for (int slot = 0; slot < BankDump::numSlots; ++slot)
        modified[(size_t) slot] = state.isSlotModified (slot);

    slotSender.send (modified);
}

//==============================================================================
// MIDI thread: the transfer keeps what arrived; everything else is posted to the message thread.
void PanelLibrarian::globalDumpArrived (int size)
{
    // The transfer is told before anything is posted, so the check that runs later on the message
    // thread finds this dump's result. A dump of unknown size still proves that the instrument
    // answers, so the status text is hidden either way.
    const auto sizeKnown = transfer.globalDumpArrived (size);
    postCommandMessage (hardwareAnsweredCommand);

    if (sizeKnown)
        postCommandMessage (globalDumpArrivedCommand);
}

void PanelLibrarian::slotDumpArrived()
{
    transfer.slotDumpArrived();
    postCommandMessage (hardwareAnsweredCommand);
}

void PanelLibrarian::bankDumpArrived (const juce::uint8* bytes, int size)
{
    // The bytes are handed over during this call, and one of two commands follows: write the bank
    // when it is complete, refuse it otherwise.
    const auto complete = transfer.bankDumpArrived (bytes, size);
    postCommandMessage (hardwareAnsweredCommand);
    postCommandMessage (complete ? bankDumpArrivedCommand : invalidBankDumpCommand);
}

juce::ImageButton& PanelLibrarian::getButton (PanelButton which) const noexcept
{
    switch (which)
    {
        case PanelButton::autoSend:          return *autoSendButton;
        case PanelButton::saveBank:          return *saveBankButton;
        case PanelButton::restoreBank:       return *restoreBankButton;
        case PanelButton::retrieve:          return *retrieveButton;
        case PanelButton::sendAll:           return *sendAllButton;
        case PanelButton::searchSubfolders:  return *searchSubfoldersButton;
        case PanelButton::clearSearch:       return *clearSearchButton;
        case PanelButton::newFolder:         return *newFolderButton;
        case PanelButton::close:             return *closeButton;
        case PanelButton::sortCategory:      return *sortCategoryButton;
        case PanelButton::sortName:          return *sortNameButton;
        case PanelButton::categories:        return *categoriesButton;
        case PanelButton::share:             return *shareButton;
        case PanelButton::categoryHeader:    return *categoryHeaderButton;
        case PanelButton::nameHeader:        break;
    }

    return *nameHeaderButton;
}

// Dims the arrow of the column that is not sorted by. Sorting by name gives the category arrow an
// alpha of 0.4 and the name arrow 1.0.
void PanelLibrarian::showSortColumn (bool byCategory)
{
    // The library table is built before the arrows.
    if (sortCategoryButton == nullptr || sortNameButton == nullptr)
        return;

    sortCategoryButton->setAlpha (byCategory ? 1.0f : 0.4f);
    sortNameButton->setAlpha (byCategory ? 0.4f : 1.0f);
}

// Runs on the message thread and carries out what other threads posted. Commands carry no data, so
// each branch relies on what was stored before posting.
void PanelLibrarian::handleCommandMessage (int commandId)
{
    switch (commandId)
    {
        case transferEndedCommand:
            hardwareBank->showStatus (false);
            showProgress (false);
            hardwareBank->reloadFolder();
            break;

        case hardwareAnsweredCommand:   hardwareBank->showStatus (false); break;
        case invalidBankDumpCommand:    transfer.refuseBankDump(); break;
        case bankDumpArrivedCommand:    transfer.writeReceivedBank(); break;
        case globalDumpArrivedCommand:  transfer.checkSyncAfterGlobalDump(); break;

        // The warning needs an open editor that implements LibrarianEditorHandle; without one
        // nothing is shown.
        case warnAboutSyncCommand:
            if (auto* editor = processor->getEditor())
                if (auto* view = dynamic_cast<LibrarianEditorHandle*> (&editor->getEditorComponent()))
                    view->warnAboutSync();
            break;

        default: break;
    }
}

// Starts writing a received bank to the slot files. MidiMessage takes a copy of the bytes, so
// `bank` need not outlive this call. The writer stays in bankWriter until bankWriterFinished()
// releases it, and the safe pointer keeps a late report from reaching a deleted panel.
void PanelLibrarian::writeBankFolder (const juce::MemoryBlock& bank)
{
    bankWriter = std::make_unique<WriteHardwareBankToDisk> (getBankFolder(), juce::MidiMessage (bank.getData(), (int) bank.getSize()));
    bankWriter->start (writeBankWithProgressWindow, [safe = juce::Component::SafePointer<PanelLibrarian> (this)] (bool succeeded)
    {
        if (safe != nullptr)
            safe->bankWriterFinished (succeeded);
    });
}

void PanelLibrarian::bankWriterFinished (bool succeeded)
{
    // The writer is still on the stack that reports it: it goes once that call has returned.
    juce::MessageManager::callAsync ([writer = std::shared_ptr<WriteHardwareBankToDisk> (bankWriter.release())] {});
    // bankWriter is already empty at this point, so whatever the transfer does next does not meet
    // the finished writer.
    transfer.bankFolderWritten (succeeded);
}

// A negative slot stands for the whole bank. Slots count from 0 in the code but from 1 in the
// message, so slot 0 is reported as slot 1.
void PanelLibrarian::warnBankFolderNotWritten (int slot)
{
    const auto what = slot < 0 ? juce::String ("The bank") : "The preset of slot " + juce::String (slot + 1);
    processor->getDialogs().showWarning (errorTitle, what + " could not be written to disk.\nPlease check that the hardware bank's folder can be written, then retrieve the bank again.");
}

//==============================================================================
void PanelLibrarian::timerCallback (int timerId)
{
    switch (timerId)
    {
        case syncUiTimer:
            // Timers repeat until stopped, so this one is stopped first and asks the instrument
            // once. Without an active bank row the panel sound is requested, otherwise the preset
            // of that slot.
            stopTimer (syncUiTimer);
            if (state.getActiveBankRow() < 0)
                processor->requestPanelSound();
            else
                processor->requestPreset (state.getActiveBankRow());
            break;
        case browseBackTimer:   browseBack(); break;
        case dragOverTimer:     endDragOver(); break;
        case activeRowTimer:
            stopTimer (activeRowTimer);
            repaintRowActive();
            break;
        case slotSendTimer:     slotSender.pollFired(); break;
        default:                transfer.timerFired (timerId); break;
    }
}

// While the browser is still loading, the timer is left running and the next tick tries again. The
// table's selection is saved before the browse and restored after it, because going to another
// folder changes what the table lists.
void PanelLibrarian::browseBack()
{
    if (presetsBrowser->isStillLoading())
        return;

    presetsDisplay->saveSelection();

    presetsBrowser->browseTo (juce::File (properties->getValue (TembrelSettingsKeys::librarianBrowserFolder)));

    presetsDisplay->restoreSavedSelection();
    stopTimer (browseBackTimer);
}

// Checks the real mouse state on each tick and keeps the timer running while the left button is
// held. Once it is released, the drop highlights are removed from the table and the tree.
void PanelLibrarian::endDragOver()
{
    if (juce::ModifierKeys::getCurrentModifiersRealtime().isLeftButtonDown())
        return;

    presetsDisplay->endBankDragOver();

    presetsBrowser->getTree().setIsDraggedOverBackground (false);

    stopTimer (dragOverTimer);
}

//==============================================================================
void PanelLibrarian::connectToHardware()
{
    transfer.connect();
}

// A missing port ends the connection as far as the transfer is concerned, whichever direction it
// serves.
void PanelLibrarian::instrumentPortMissing (bool isInput)
{
    transfer.instrumentLost();

    // Without its input nothing can come back from the instrument: the bank table says so.
    if (isInput)
        hardwareBank->setStatus ("HARDWARE DISCONNECTED", true);
}

void PanelLibrarian::syncUiFromHardware()
{
    // Starting a running timer begins its wait anew. Stepping through slots 3, 4 and 5 within 250
    // ms of each other therefore asks the instrument once, for slot 5, since the row is read when
    // the timer fires.
    startTimer (syncUiTimer, 250);
}

// The state changes at once while the repaint waits 100 ms, so several changes in quick succession
// cost one refresh of the tables. A value of -1 means no active row in that table.
void PanelLibrarian::setRowActive (int bankRow, int libraryRow)
{
    state.setActiveRows (bankRow, libraryRow);
    startTimer (activeRowTimer, 100);
}

void PanelLibrarian::repaintRowActive()
{
    auto refresh = [] (juce::TableListBox& table)
    {
        table.updateContent();
        table.repaint();
    };

    // Both tables drop the old marks before either scrolls to its new one.
    refresh (hardwareBank->getTable());
    refresh (presetsDisplay->getTable());

    if (state.getActiveBankRow() != -1)
        hardwareBank->getTable().scrollToEnsureRowIsOnscreen (state.getActiveBankRow());

    if (state.getActiveLibraryRow() == -1)
        return;

    // A loaded file the table does not list brings the first row back.
    presetsDisplay->getTable().scrollToEnsureRowIsOnscreen (juce::jmax (0, presetsDisplay->getRowOfLoadedFile()));
}

//==============================================================================
bool PanelLibrarian::sendPresetToHardware (int slot)
{
    // Reading the file before the range check is fine: juce::Array returns an empty element for an
    // index outside its range, and the next test rejects such a slot.
    const auto file = hardwareBank->getSlotFiles()[slot];

    if (! juce::isPositiveAndBelow (slot, BankDump::numSlots) || ! canSend())
        return false;

    juce::MemoryBlock dump;

    // The file must be exactly one dump long. A shorter one would leave the message incomplete, so
    // it is refused before its header is replaced.
    if (! QuorFileReader::read (file, SysexReader::dumpSize, dump) || dump.getSize() != (size_t) SysexReader::dumpSize)
        return false;

    const auto header = InstrumentProtocol::slotUploadHeader (slot);
    // The start of the dump is overwritten in memory to address it to this slot; the file on disk
    // keeps its own header. Validity is checked afterwards, so the test covers the bytes that
    // really go out.
    dump.copyFrom (header.getData(), 0, header.getSize());

    if (! PluginAudioProcessor::isValidPresetDump (static_cast<const juce::uint8*> (dump.getData()), dump.getSize()))
        return false;

    processor->sendMidiMessage (juce::MidiMessage (dump.getData(), (int) dump.getSize()));
    return true;
}

// The mark is taken right after the message is handed over, and getDelivery() later tells from it
// how far the sending has come. An empty result means that nothing was sent for this slot.
std::optional<QuorMidiConnection::SentMark> PanelLibrarian::sendSlot (int slot)
{
    if (! sendPresetToHardware (slot))
        return {};

    return processor->markMidiSent();
}

QuorMidiConnection::Delivery PanelLibrarian::getDelivery (const QuorMidiConnection::SentMark& mark) const
{
    return processor->getMidiDelivery (mark);
}

// The slot sender has no timer of its own: it borrows this one, and timerCallback() passes each
// tick back to pollFired().
void PanelLibrarian::startPollTimer (int periodMs)    { startTimer (slotSendTimer, periodMs); }
void PanelLibrarian::stopPollTimer()                  { stopTimer (slotSendTimer); }

void PanelLibrarian::slotSendingEnded()
{
    hardwareBank->reloadFolder();
}

// The size is compared before the file is parsed, so a file of another length is ignored without
// an error. The overload below repeats the test on the record itself, because it can also be
// called directly.
void PanelLibrarian::sendToPanelSound (const juce::File& presetFile)
{
    if (presetFile.existsAsFile() && presetFile.getSize() == SysexReader::dumpSize)
        sendToPanelSound (SysexReader (presetFile));
}

void PanelLibrarian::sendToPanelSound (SysexReader record)
{
    // The processor's sender checks the whole dump once its edit-buffer header is in.
    if (record.getDump().getSize() == (size_t) SysexReader::dumpSize)
        processor->sendToPanelSound (std::move (record));
}

void PanelLibrarian::sendGlobalSysexToHardware (int sysexId, int value, bool withLowByte, int lowByte)
{
    // Settings for which no message can be built give an empty result, and nothing is sent.
    if (auto message = InstrumentProtocol::globalSetting (sysexId, value, withLowByte, lowByte))
        processor->sendSysex (*message);
}

//==============================================================================
void PanelLibrarian::exportBankPresetsSysex()
{
    transfer.saveBankToFile();
}

void PanelLibrarian::importBankPresetsSysex()
{
    transfer.chooseBankToRestore();
}

//==============================================================================
void PanelLibrarian::loadHardwarePreset (int slot)
{
    hardwareBank->loadHardwarePreset (slot);
}

void PanelLibrarian::presetFileLoaded (const juce::File& file)
{
    state.setLoadedPresetFile (file);
}

void PanelLibrarian::presetLoaded()
{
    state.presetListChanged();
    state.presetSelectionChanged();
}

bool PanelLibrarian::isBankSynced() const
{
    return state.isBankSynced();
}

// Stores a slot received from the instrument as its file, then loads that file into the editor and
// makes its row active. The order matters: the old name is compared before it is overwritten, and
// loading reads the file just written. The folder lock covers the comparison and the write but is
// released before the preset is loaded.
void PanelLibrarian::bankSlotArrived (int slot, const SysexReader& record)
{
    const auto file = getBankFolder().getChildFile (BankDump::slotFileName (slot));
    auto written = record;
    bool reloadTable = false;
    {
        const juce::ScopedLock hold (HardwareBankWriter::folderLock());

        if (file.existsAsFile())
        {
            // Before the bank has been synced once, a different name on disk suggests that the
            // files and the instrument hold different banks. The warning is posted, so it appears
            // after this method has let go of the folder.
            if (! state.isBankSyncedOnce() && SysexReader (file).getPresetName() != record.getPresetName())
                postCommandMessage (warnAboutSyncCommand);

            reloadTable = true;
        }
        else
            hardwareBank->listSlotFileNamesIfNoneListed();

        getBankFolder().createDirectory();

        // A failed write ends the method here, so the editor does not load an old or absent file
        // as if it were the new preset.
        if (! written.writePresetToFile (file))
            return warnBankFolderNotWritten (slot);
    }

    // No transfer has ended, but this command does what is needed here: it hides the status and
    // the progress, and reads the table again from disk.
    if (reloadTable)
        postCommandMessage (transferEndedCommand);

    processor->loadPreset (file, false);
    state.presetSelectionChanged();
    setRowActive (slot, -1);
}

void PanelLibrarian::currentSlotReported (int slot)
{
    // The active row follows the instrument in any case. The loaded file follows it only while the
    // preset selector shows the bank folder, so a preset chosen from a library folder stays the
    // loaded one.
    state.setActiveBankRow (slot);

    if (processor->getFolders().getPresetSelectorFolder() != getBankFolder())
        return;

    state.setLoadedPresetFile (getBankFolder().getChildFile (BankDump::slotFileName (slot)));
    setRowActive (slot, -1);
    state.presetListChanged();
    state.presetSelectionChanged();
    properties->saveIfNeeded();
}

juce::File PanelLibrarian::getBankFolder() const
{
    return hardwareBank->getBankFolder();
}

//==============================================================================
int PanelLibrarian::countSlotFiles() const
{
    return hardwareBank->getSlotFiles().size();
}

void PanelLibrarian::showProgress (bool shown)
{
    progressWindow->setVisible (shown);

    // Brings the overlay above its siblings without taking the keyboard focus.
    if (shown)
        progressWindow->toFront (false);
}

void PanelLibrarian::setBarText (const juce::String& text)
{
    progressWindow->showBarText (text);
}

void PanelLibrarian::setProgressMessage (const juce::String& text)
{
    progressWindow->showMessage (text);
}

//==============================================================================
void PanelLibrarian::startTransferTimer (int timerId, int periodMs)    { startTimer (timerId, periodMs); }
void PanelLibrarian::stopTransferTimer (int timerId)                   { stopTimer (timerId); }

//==============================================================================
void PanelLibrarian::sendAllNotesOff()
{
    processor->sendMidiMessage (juce::MidiMessage::allNotesOff (processor->getMidiChannel()));
}

void PanelLibrarian::requestGlobalSettings()    { processor->requestGlobal(); }

void PanelLibrarian::requestBank()
{
    // The counter is cleared before the request goes out, so that it counts the bytes of the
    // coming answer and not those of earlier messages.
    processor->getFlags().setSysexBytesReceived (0);
    processor->requestAllPresets();
}

void PanelLibrarian::sendBank (const juce::MemoryBlock& bank)
{
    processor->sendMidiMessage (juce::MidiMessage (bank.getData(), (int) bank.getSize()));
}

bool PanelLibrarian::canSend() const
{
    // Nothing leaves an inactive instance, nor an instance without its output.
    return processor->isMidiOutputOpen() && isInstanceActive();
}

bool PanelLibrarian::isInstanceActive() const                   { return processor->getFlags().isInstanceActive(); }
juce::int64 PanelLibrarian::getSysexBytesReceived() const       { return processor->getFlags().getSysexBytesReceived(); }

//==============================================================================
void PanelLibrarian::connectionReset()
{
    // Sets the text but keeps it hidden. A later showStatus (true), as in display(), then has the
    // right words to show.
    hardwareBank->setStatus ("HARDWARE DISCONNECTED", false);
}

void PanelLibrarian::retrieveStarted()
{
    hardwareBank->showStatus (false);
    setProgressMessage ("Retrieving all presets from the Tembrel\nPlease wait");
}

// Empties the bank table for the time of the transfer. Its rows come back with the next
// reloadFolder(), so every way a retrieve can end, including cancelling and refusal, has to lead
// to one.
void PanelLibrarian::bankRequested()
{
    hardwareBank->showStatus (false);
    progressWindow->setProgress (0.0);
    showProgress (true);
    hardwareBank->showNoRows();
}

void PanelLibrarian::saveRequested()
{
    progressWindow->setProgress (1.0);
    showProgress (true);
    setProgressMessage ("Preparing the Tembrel bank to be saved\nPlease wait");
    setBarText ("Creating bank");
}

void PanelLibrarian::instrumentUnreachable()
{
    hardwareBank->setStatus ("HARDWARE DISCONNECTED", true);
    showProgress (false);
}

void PanelLibrarian::invalidGlobalDumpReported (int size)
{
    hardwareBank->setStatus ("INVALID SYSEX : " + juce::String (size), true);
}

void PanelLibrarian::transferWaiting (Transfer kind)
{
    // A restore and a save name what they do; what remains is a retrieve, shown as "Loading".
    setBarText (kind == Transfer::restore ? "Restoring bank" : kind == Transfer::save ? "Creating bank" : "Loading");
}

void PanelLibrarian::transferProgressed (double fraction)
{
    progressWindow->setProgress (fraction);
    progressWindow->showPercentage();
    // Passing the label's current visibility changes the words without making a hidden status
    // appear.
    hardwareBank->setStatus ("PROCESSING", hardwareBank->getStatusLabel().isVisible());
}

void PanelLibrarian::transferEnded()
{
    setBarText ({});
    showProgress (false);
}

// Ends a retrieve that got no answer. The warning comes last, when the table already shows its
// rows again.
void PanelLibrarian::bankNeverArrived()
{
    hardwareBank->showStatus (true);
    // The table was emptied for the transfer: it shows what is on disk again.
    hardwareBank->reloadFolder();
    processor->getDialogs().showWarning (errorTitle, "The Tembrel did not send its bank.\nPlease check your MIDI connection and try again.");
}

void PanelLibrarian::restorePreparing()
{
    setProgressMessage ("Preparing the Tembrel bank to be restored\nPlease wait");
    setBarText ("Restoring bank");
}

void PanelLibrarian::restoreStarted()
{
    setProgressMessage ("Loading bank\nPlease wait");
    setBarText ("Please wait");
    showProgress (true);
}

void PanelLibrarian::bankDumpRefused (int size)
{
    hardwareBank->setStatus ("INVALID SYSEX: " + juce::String (size), true);
    showProgress (false);
    // The table was emptied for the transfer: it shows what is on disk again.
    hardwareBank->reloadFolder();
}

// The marks are cleared before the command is posted, so the table that it reloads shows no slot
// as modified. The bank counts as synced from here on, since the files were just written from the
// instrument's own dump.
void PanelLibrarian::bankFolderWritten()
{
    state.clearModifiedSlots();
    state.setBankSynced (true);
    state.presetListChanged();
    postCommandMessage (transferEndedCommand);
    state.presetSelectionChanged();
}

// The modified marks and the synced state are left alone, because the files on disk may not match
// the received bank. The table is still reloaded, to show what is really there.
void PanelLibrarian::bankFolderNotWritten()
{
    showProgress (false);
    postCommandMessage (transferEndedCommand);
    warnBankFolderNotWritten();
}

void PanelLibrarian::bankOutOfSync()
{
    postCommandMessage (warnAboutSyncCommand);
}
