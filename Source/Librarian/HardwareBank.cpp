/*
 * Lists the preset files of the instrument's bank folder as table rows and lets the user load,
 * rename, overwrite and swap them. loadData() reads the folder into three lists that share the row
 * number (DATA items in the XML model, preset records, slot files), and the cells and actions look
 * things up there by row. Edits go to the files first, mark the slot modified in the shared
 * LibrarianState, and are followed by a reload that brings the rows back in line with the disk.
 * Loading a slot also sends its program change to the instrument.
 */
#include "HardwareBank.h"

#include "ComboboxFuturaFont.h"
#include "DragDescription.h"
#include "HardwareBankWriter.h"
#include "PanelLibrarian.h"
#include "PluginProcessor.h"
#include "PresetsDisplay.h"
#include "QuorConverters.h"
#include "QuorFileReader.h"
#include "QuorWindowDialogs.h"
#include "TableCell.h"

namespace
{
    const juce::Colour cellText = juce::Colours::whitesmoke;
    const juce::Colour editorHighlight { 0x509e9e9e };
    constexpr int cellMargin = 70;   // the panel draws each slot's group and position there
    // Limits what can be typed into the cell editor; setPresetName() still passes the result
    // through createLegalPresetName().
    constexpr int maxNameLength = 16;
    constexpr int menuDelayMs = 181;

    // Builds a TABLE element with a COLUMNS and a DATA child. The caller must keep the returned
    // element alive as long as it uses a pointer to DATA, because the tree owns its children.
    std::unique_ptr<juce::XmlElement> emptyTableModel()
    {
        auto model = std::make_unique<juce::XmlElement> ("TABLE");
        auto* columns = model->createNewChildElement ("COLUMNS");

        for (auto [id, name, width] : { std::tuple (1, "name", 100), std::tuple (2, "category", 70) })
        {
            auto* column = columns->createNewChildElement ("COLUMN");
            column->setAttribute ("columnId", id);
            column->setAttribute ("Name", name);
            column->setAttribute ("width", width);
        }

        model->createNewChildElement ("DATA");
        return model;
    }
}

//==============================================================================
HardwareBank::ValueCustomComponent::ValueCustomComponent (HardwareBank& bank) : owner (bank)
{
    label.setJustificationType (juce::Justification::centredLeft);
    label.setEditable (false, true, true);
    label.setColour (juce::Label::textColourId, cellText);
    label.setColour (juce::TextEditor::textColourId, cellText);
    label.setColour (juce::TextEditor::highlightColourId, editorHighlight);
    label.setColour (juce::TextEditor::highlightedTextColourId, cellText);
    label.setColour (juce::CaretComponent::caretColourId, cellText);
    addAndMakeVisible (label);

    editor.setColour (juce::TextEditor::textColourId, cellText);
    editor.setColour (juce::TextEditor::highlightColourId, editorHighlight);
    editor.setColour (juce::TextEditor::highlightedTextColourId, cellText);
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::CaretComponent::caretColourId, cellText);
    editor.setInputRestrictions (maxNameLength);
    editor.setSelectAllWhenFocused (true);
    addChildComponent (editor);

    label.addListener (this);
    editor.addListener (this);
    // While the label shows, neither the cell nor its children take the mouse, so clicks fall
    // through to the table, which needs them for selection, dragging and cellClicked().
    // startEditing() turns the mouse on and showLabel() turns it off again.
    setInterceptsMouseClicks (false, false);
}

HardwareBank::ValueCustomComponent::~ValueCustomComponent()
{
    label.removeListener (this);
    editor.removeListener (this);
}

// Label and editor share the same area, since one of them is shown at a time. The row is applied
// again because the font size depends on the cell height.
void HardwareBank::ValueCustomComponent::resized()
{
    auto area = getLocalBounds().withTrimmedLeft (cellMargin);
    label.setBounds (area);
    editor.setBounds (area);
    setRowAndColumn (row, columnId);
}

// Binds the cell to a row and refreshes text, font and colour. The table reuses cells for other
// rows, so nothing from the previous row may be left behind. A row without a DATA item gets fileId
// -1, which matches no loaded file.
void HardwareBank::ValueCustomComponent::setRowAndColumn (int newRow, int newColumn)
{
    row = newRow;
    columnId = newColumn;

    auto* item = owner.dataList->getChildElement (row);
    const int fileId = item != nullptr ? item->getIntAttribute ("fileId", -1) : -1;
    const auto name = owner.getPresetName (row);
    label.setText (name.isEmpty() ? juce::String ("(no name)") : name, juce::dontSendNotification);

    const bool modified = owner.state().isSlotModified (row);
    // The normal font scales with the row: a cell 20 pixels high gets 13, one 40 high gets 26.
    // Modified slots use a fixed 15 point italic instead.
    auto font = modified ? ComboboxFuturaFont::arialFont (15.0f, juce::Font::italic)
                         : owner.cellFont.withHeight ((float) getHeight() * 13.0f / 20.0f);
    label.setFont (font);
    editor.applyFontToAllText (font);
    // Modified wins over loaded: a slot that is both is shown light grey, not gold.
    label.setColour (juce::Label::textColourId, modified ? juce::Colours::lightgrey
                                                : owner.rowMatchLoadedFile (fileId) ? juce::Colours::gold : cellText);
}

void HardwareBank::ValueCustomComponent::startEditing()
{
    label.setVisible (false);
    // Quietly: a notified change would come back later through the editor's value and undo typing.
    editor.setText (label.getText(), false);
    // The editor has to be visible before it can take the keyboard focus. Taking the focus also
    // selects the whole name, as set in the constructor.
    editor.setVisible (true);
    editor.grabKeyboardFocus();
    setInterceptsMouseClicks (true, true);
}

void HardwareBank::ValueCustomComponent::showLabel()
{
    label.setVisible (true);
    editor.setVisible (false);
    setInterceptsMouseClicks (false, false);
}

// Return is the way a typed name is saved: the label's change notification runs labelTextChanged()
// before this call returns. Escape and loss of focus only bring the label back, with its old text.
void HardwareBank::ValueCustomComponent::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // An unchanged name sends nothing and leaves the editor open.
    label.setText (editor.getText(), juce::sendNotificationSync);
}

void HardwareBank::ValueCustomComponent::labelTextChanged (juce::Label*)
{
    // Saving ends in a reload that can delete this cell, so the bank is held by its own reference
    // and the cell is checked through a SafePointer before it is touched again.
    juce::Component::SafePointer<ValueCustomComponent> self (this);
    auto& bank = owner;
    bank.setPresetName (row, label.getText());
    bank.panelLibrarianAutoSync();
    bank.reloadFolder();

    // The reload may have removed this row.
    if (self != nullptr)
        self->showLabel();
}

void HardwareBank::ValueCustomComponent::textEditorEscapeKeyPressed (juce::TextEditor&)    { owner.exitEditing(); }
void HardwareBank::ValueCustomComponent::textEditorFocusLost (juce::TextEditor&)           { showLabel(); }

//==============================================================================
HardwareBank::HardwareBank (PanelLibrarian* owner) : librarian (owner)
{
    // The model exists before the table first asks for its rows.
    tableXml = emptyTableModel();
    // Points into tableXml, which owns it. loadData() removes only the children of DATA, so the
    // pointer stays valid across reloads.
    dataList = tableXml->getChildByName ("DATA");

    statusLabel = std::make_unique<juce::Label> ("new label", "HARDWARE DISCONNECTED");
    statusLabel->setFont (juce::Font (15.0f));
    statusLabel->setJustificationType (juce::Justification::centred);
    statusLabel->setEditable (false, false, false);
    statusLabel->setColour (juce::Label::backgroundColourId, juce::Colour (0xc0000000));
    statusLabel->setColour (juce::Label::textColourId, juce::Colours::gainsboro);
    statusLabel->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    statusLabel->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    // The label covers the whole table with translucent black, so it has to stay above it although
    // the table is added later.
    statusLabel->setAlwaysOnTop (true);
    addAndMakeVisible (*statusLabel);

    cellFont = ComboboxFuturaFont::librarianFont (13.0f);

    addAndMakeVisible (table);
    table.setModel (this);
    table.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    table.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    table.setOutlineThickness (1);
    table.getHeader().addColumn ("name", nameColumn, 288, 50, 400, juce::TableHeaderComponent::defaultFlags);
    table.getHeader().setSortColumnId (nameColumn, true);
    table.getViewport()->setScrollBarsShown (false, false, false, false);
    table.setMultipleSelectionEnabled (true);
    table.setHeaderHeight (0);

    bankFolder = processor().getFolders().getHardwareBankFolder();
    bankFolder.createDirectory();
    setSize (600, 400);

    // Needs bankFolder and the table model, so it comes after both are set.
    reloadFolder();
}

HardwareBank::~HardwareBank()
{
    // Detaches the table so that it cannot call back into a model that is being destroyed.
    table.setModel (nullptr);
}

PluginAudioProcessor& HardwareBank::processor() const    { return librarian->getProcessor(); }
LibrarianState& HardwareBank::state() const              { return librarian->getState(); }

//==============================================================================
void HardwareBank::setRowModified (int row, bool modified)
{
    state().storeSlotModified (row, modified);
}

//==============================================================================
void HardwareBank::resized()
{
    statusLabel->setBounds (getLocalBounds());
    table.setBounds (getLocalBounds());
    // Divides the height evenly so that all slots fit without scrolling; the remainder of the
    // division stays empty at the bottom. The minimum of 1 covers a table with fewer pixels than
    // slots, where the division gives 0.
    table.setRowHeight (juce::jmax (1, table.getHeight() / numSlots));
}

void HardwareBank::reloadFolder()
{
    loadData (bankFolder);
}

// Rebuilds all three row lists together, so that one row number means the same preset in each. A
// slot whose file is skipped adds to none of them, and the files after it move up one row. A
// folder that does not exist leaves an empty table.
void HardwareBank::loadData (const juce::File& folder)
{
    dataList->deleteAllChildElements();
    presets.clear();
    slotFiles.clear();

    if (folder.isDirectory())
    {
        // Rows go to slots by position, so only the slot files are listed, by their names in slot
        // order: a file of the user's own in the folder is left alone and moves no slot.
        for (int slot = 0; slot < numSlots; ++slot)
        {
            const auto file = folder.getChildFile (BankDump::slotFileName (slot));

            // Only regular files of a preset's scale: a FIFO or device named *.syx would block the start.
            if (! QuorFileReader::isRegularFileWithin (file, SysexReader::largestPresetFile) || ! file.hasWriteAccess())
                continue;

            auto* record = presets.add (new SysexReader (file));
            auto* item = dataList->createNewChildElement ("ITEM");
            const auto name = record->getPresetName();
            item->setAttribute ("Name", name.isEmpty() ? juce::String ("(no name)") : name);
            item->setAttribute ("Category", record->getPresetCategory());
            // Taken before the file is added, so it is the index the file is about to get: the
            // third accepted file sees a size of 2 and becomes slotFiles[2].
            item->setAttribute ("fileId", slotFiles.size());
            slotFiles.add (file);
        }
    }

    // getNumRows() returns this stored count, so it must be set before updateContent() asks for
    // it.
    numRows = dataList->getNumChildElements();
    state().presetListChanged();
    state().presetSelectionChanged();
    table.updateContent();
    table.repaint();
}

int HardwareBank::getNumRows()    { return numRows; }

// Gives every slot a file name when the folder yielded none. It adds no rows or preset records, so
// slotFiles can be longer than the other lists afterwards.
void HardwareBank::listSlotFileNamesIfNoneListed()
{
    if (slotFiles.isEmpty())
        for (int slot = 0; slot < numSlots; ++slot)
            slotFiles.add (bankFolder.getChildFile (BankDump::slotFileName (slot)));
}

// Only the count drops to 0; presets and slotFiles keep their contents until the next loadData().
void HardwareBank::showNoRows()
{
    numRows = 0;
    table.updateContent();
}

void HardwareBank::setStatus (const juce::String& text, bool shown)
{
    statusLabel->setText (text, juce::dontSendNotification);
    showStatus (shown);
}

void HardwareBank::showStatus (bool shown)
{
    statusLabel->setVisible (shown);
}

void HardwareBank::paintRowBackground (juce::Graphics& g, int row, int, int, bool selected)
{
    if (selected)
        g.fillAll (juce::Colours::lightyellow.withAlpha (0.15f));

    // Drawn over the selection tint, so a selected row under a drag shows both.
    if (row == getDragOverRow())
        g.fillAll (juce::Colours::lightcoral.withAlpha (0.2f));
}

juce::Component* HardwareBank::refreshComponentForCell (int row, int columnId, bool, juce::Component* existing)
{
    if (columnId != nameColumn || row < 0 || dataList->getChildElement (row) == nullptr)
    {
        // The table hands over ownership of the existing component here, so one that is not reused
        // must be deleted before returning nullptr.
        delete existing;
        return nullptr;
    }

    auto* cell = TableCell::reuseOrMake<ValueCustomComponent> (existing, *this);
    cell->setRowAndColumn (row, nameColumn);
    return cell;
}

int HardwareBank::getColumnAutoSizeWidth (int columnId)
{
    if (columnId == nameColumn)
        return getWidth() - 20;

    return columnId == 2 ? (int) (getWidth() * 0.5) - 20 : 100;
}

void HardwareBank::listWasScrolled()                { table.updateContent(); }
// Moving the selection closes an open editor and drops what was typed in it.
void HardwareBank::selectedRowsChanged (int)        { exitEditing(); }

// Returns nullptr for a row that has no cell component at the moment, so callers check the result.
HardwareBank::ValueCustomComponent* HardwareBank::nameCell (int row) const
{
    return dynamic_cast<ValueCustomComponent*> (table.getCellComponent (nameColumn, row));
}

//==============================================================================
void HardwareBank::cellClicked (int row, int columnId, const juce::MouseEvent& event)
{
    // Command-clicks are left to the table, which uses them to extend the selection.
    if (event.mods.isCommandDown())
        return;

    menuCell = table.getCellComponent (columnId, row);

    if (columnId != nameColumn || menuCell == nullptr)
        return;

    // The menu opens after the click has ended, so that the click does not dismiss it.
    if (event.mods.isPopupMenu())
        startTimer (menuTimer, menuDelayMs);
    else if (event.mods.isAltDown())
        enterEditing (menuCell);
}

void HardwareBank::timerCallback (int timerId)
{
    if (timerId != menuTimer)
        return;

    // The timer would repeat otherwise; stopping it makes the menu open once per click.
    stopTimer (menuTimer);
    showMenuForCell();
}

// Looks for menuCell among the cells the table has now and only compares the pointer, so a cell
// that is gone is never used.
void HardwareBank::showMenuForCell()
{
    ValueCustomComponent* cell = nullptr;

    // The cell clicked may have gone with a reload since.
    for (int row = 0; row < numRows && cell == nullptr; ++row)
        if (auto* candidate = nameCell (row); candidate != nullptr && candidate == menuCell)
            cell = candidate;

    if (cell == nullptr)
        return;

    juce::PopupMenu menu;
    menu.addItem (1, "Rename");
    // The choice arrives after this method has returned, when the bank or the cell may no longer
    // exist; both are checked before editing starts.
    juce::Component::SafePointer<HardwareBank> self (this);
    juce::Component::SafePointer<juce::Component> target (cell);
    const auto options = juce::PopupMenu::Options().withTargetComponent (&cell->getLabel())
                                                   .withMinimumWidth (cell->getLabel().getWidth())
                                                   .withMaximumNumColumns (3);

    QuorWindowDialogs::menusOf (processor().getDialogs()).showMenu (menu, options, [self, target] (int chosen)
    {
        if (chosen == 1 && self != nullptr && target != nullptr)
            self->enterEditing (target);
    });
}

void HardwareBank::enterEditing (juce::Component* cell)
{
    // Closes any other open editor first, so one cell at most is being edited.
    exitEditing();

    if (auto* nameCellToEdit = dynamic_cast<ValueCustomComponent*> (cell))
        nameCellToEdit->startEditing();
}

void HardwareBank::exitEditing()
{
    for (int row = 0; row < numRows; ++row)
        if (auto* cell = nameCell (row))
            cell->showLabel();
}

//==============================================================================
juce::String HardwareBank::getPresetName (int row) const
{
    // An index outside the list gives nullptr here, which callers see as an empty name.
    auto* record = presets[row];
    return record != nullptr ? record->getPresetName() : juce::String();
}

// Writes the new name into the slot's file and marks the slot modified only if that worked; a
// failed write warns instead. A name that is blank once made legal changes nothing. Callers reload
// the folder afterwards, because the loaded-slot branch does not touch the record in presets.
void HardwareBank::setPresetName (int row, const juce::String& name)
{
    const auto legalName = QuorConverters::createLegalPresetName (name);
    auto* record = presets[row];

    if (record == nullptr || legalName.trim().isEmpty())
        return;

    const auto slotFile = slotFiles[row];
    bool written = false;

    // The slot loaded in the editor takes the editor's sound, so that it keeps what is being edited.
    if (slotFile.existsAsFile() && slotFile == state().getLoadedPresetFile())
    {
        auto sound = processor().getCurrentPreset();
        sound.setPresetName (legalName);
        {
            // The folder lock covers the file write alone and is released before loadPreset()
            // runs.
            const juce::ScopedLock hold (HardwareBankWriter::folderLock());
            written = sound.writePresetToFile (slotFile);
        }

        if (written)
            processor().loadPreset (sound, false);
    }
    else
    {
        record->setPresetName (legalName);
        const juce::ScopedLock hold (HardwareBankWriter::folderLock());
        written = record->writePresetToFile (slotFile);
    }

    if (! written)
        librarian->warnBankFolderNotWritten (row);
    else
        state().setSlotModified (row, true);
}

// Takes an index into slotFiles, the fileId stored by loadData(); -1 or an index past the end is
// no match.
bool HardwareBank::rowMatchLoadedFile (int fileId) const
{
    return juce::isPositiveAndBelow (fileId, slotFiles.size()) && slotFiles[fileId] == state().getLoadedPresetFile();
}

void HardwareBank::panelLibrarianAutoSync()    { librarian->autoSync(); }

//==============================================================================
void HardwareBank::cellDoubleClicked (int row, int, const juce::MouseEvent&)    { loadSlot (row); }

void HardwareBank::returnKeyPressed (int lastRowSelected)
{
    if (lastRowSelected >= 0)
        loadSlot (lastRowSelected);
}

void HardwareBank::loadSlot (int row)
{
    loadHardwarePreset (row);
    sendProgramChange (state().getActiveBankRow());
}

void HardwareBank::loadHardwarePreset (int row)
{
    // Set before the check below, so a row whose file cannot be loaded still becomes the active
    // one, and loadSlot() sends the program change for it.
    state().setActiveBankRow (row);

    if (! juce::isPositiveAndBelow (row, juce::jmin (129, presets.size())) || ! presets[row]->getFile().existsAsFile())
        return;

    processor().loadPreset (presets[row]->getFile(), false);
    librarian->setRowActive (row, -1);
    state().presetListChanged();
}

// The row number is sent unchanged as the program number, so row 0 selects program 0. Rows outside
// the slots send nothing.
void HardwareBank::sendProgramChange (int row)
{
    if (! juce::isPositiveAndBelow (row, numSlots))
        return;

    state().setActiveBankRow (row);
    processor().sendMidiMessage (juce::MidiMessage::programChange (processor().getMidiChannel(), row));

    // Makes this slot's file the loaded one, which rowMatchLoadedFile() uses for the gold name and
    // setPresetName() to decide whose sound to write.
    if (auto* record = presets[row])
        state().setLoadedPresetFile (record->getFile());

    librarian->setRowActive (row, -1);

    if (asksInstrumentAfterProgramChange (row))
        librarian->syncUiFromHardware();
}

bool HardwareBank::asksInstrumentAfterProgramChange (int row) const
{
    return juce::isPositiveAndBelow (row, numSlots) && ! state().isSlotModified (row) && ! processor().getHost().isLogic();
}

//==============================================================================
juce::var HardwareBank::getDragSourceDescription (const juce::SparseSet<int>& rows)
{
    return DragDescription::forBankSlots (rows);
}

// Copies or swaps the files first and reloads after, so that the rows show the new contents. A
// drag from any other source changes no file. swapSlots() syncs by itself, while
// copyLibraryFiles() leaves that to the call here.
void HardwareBank::itemDropped (const SourceDetails& details, int row)
{
    const auto drag = DragDescription::read (details.description);

    if (drag.source == DragDescription::Source::library)
    {
        copyLibraryFiles (drag.files, row);
        librarian->autoSync();
    }
    else if (drag.source == DragDescription::Source::bank)
    {
        swapSlots (drag.indices, row);
    }

    reloadFolder();
    table.deselectAllRows();
}

// True when the row is a slot, is shown, and has a file name. All three limits are needed, as
// showNoRows() and listSlotFileNamesIfNoneListed() change one list without the others.
bool HardwareBank::isSlotRow (int row) const
{
    return juce::isPositiveAndBelow (row, juce::jmin ((int) numSlots, numRows, slotFiles.size()));
}

void HardwareBank::copyLibraryFiles (const juce::Array<juce::File>& files, int firstRow)
{
    // Dropped on no row (-1), the first preset has no slot and is reported; the next ones
    // land from the first row on.
    for (int i = 0; i < files.size(); ++i)
    {
        const int row = firstRow + i;

        // Files that run past the last row are dropped without a message. With 10 rows and four
        // files dropped on row 8, the first two go to rows 8 and 9 and the other two are passed
        // over.
        if (row >= juce::jmin ((int) numSlots, numRows))
            continue;

        if (isSlotRow (row) && slotFileWork.copyOver (files[i], slotFiles[row]))
            state().setSlotModified (row, true);
        else
            reportCopyFailure();
    }
}

// Exchanges each dragged slot with the one at the same offset from the drop row: slots 2 and 3
// dropped on row 5 swap 2 with 5, then 3 with 6. A pair with either end outside the rows is
// skipped, which includes a drop on no row.
void HardwareBank::swapSlots (const juce::Array<int>& sources, int firstRow)
{
    for (int i = 0; i < sources.size(); ++i)
    {
        const int source = sources[i], target = firstRow + i;

        // A slot dropped on its own row is marked, and so sent again.
        if (! isSlotRow (source) || ! isSlotRow (target))
            continue;

        if (slotFileWork.swap (slotFiles[source], slotFiles[target]))
        {
            // Both files have new contents after a swap, so both slots are marked.
            state().setSlotModified (source, true);
            state().setSlotModified (target, true);
        }
        else
            reportCopyFailure();

        librarian->autoSync();
    }
}

// Called once per file or pair that fails, so a drop with three failures asks for three warnings.
void HardwareBank::reportCopyFailure()
{
    processor().getDialogs().showWarning ("Error : Quor Tembrel", "Couldn't copy file.\nPlease try again");
}
