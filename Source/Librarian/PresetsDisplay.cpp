/*
 * Lists the presets of one folder in a two-column table and carries out what the user does with
 * them, from renaming and re-categorising to deleting, dragging and loading. loadData fills three
 * parallel arrays (record, file, identity) whose common index is the file id, and makes one XML
 * row for each preset the search lets through. A row carries its file id, so sorting reorders the
 * rows and leaves the arrays alone. Actions go from row to file id to file, and those that change
 * or send a file first check that it is still the one that was listed. A load renumbers the ids,
 * so whatever must outlast one is kept as files or paths.
 */
#include "PresetsDisplay.h"

#include "DragDescription.h"
#include "HardwareBank.h"
#include "LibraryFiles.h"
#include "PanelLibrarian.h"
#include "PluginProcessor.h"
#include "PresetCategoryFile.h"
#include "QuorConverters.h"
#include "QuorWindowDialogs.h"
#include "QuorFileManager.h"
#include "QuorHostInfo.h"
#include "TableCell.h"

#include <unordered_map>

namespace
{
    const juce::String warningTitle ("Warning : Quor Tembrel");

    // Made once: every row sets them, and a name given as text is looked up in the string pool each time.
    const juce::Identifier itemTag ("ITEM"), nameAttribute ("name"), fileIdAttribute ("fileId"),
                           pathAttribute ("path"), categoryAttribute ("category");
    const juce::Colour nameEditorHighlight (juce::Colour (0x9e, 0x9e, 0x9e).withAlpha ((juce::uint8) 0x50));

    enum MenuItem
    {
        // Stands for "Rename" in the name column and "Change Category" in the category column;
        // showMenuFor offers one of the two and menuChosen tells them apart by the column. The ids
        // start at 1 because a JUCE menu answers 0 when it is dismissed.
        renameOrChangeCategory = 1,
        copyItem = 2,
        pasteItem = 3,
        openFileLocation = 4,
        deleteItem = 5
    };

    bool isValidPresetDump (const juce::MemoryBlock& dump)
    {
        return PluginAudioProcessor::isValidPresetDump (static_cast<const juce::uint8*> (dump.getData()), dump.getSize());
    }
}

//==============================================================================
/** The name cell: a label that edits in place only when asked (Alt-click or "Rename"), and
    otherwise lets every click through to the table row. */
class PresetsDisplay::ValueCustomComponent : public juce::Component,
                                             private juce::Label::Listener
{
public:
    explicit ValueCustomComponent (PresetsDisplay& ownerToUse) : owner (ownerToUse)
    {
        addAndMakeVisible (label);
        label.setJustificationType (juce::Justification::centredLeft);
        // A single click does not edit, a double click would, and losing the focus discards the
        // typed text. The cell lets clicks through to the row until an editor is open, so editing
        // begins with startEditing instead.
        label.setEditable (false, true, true);
        label.setColour (juce::Label::textColourId, juce::Colours::whitesmoke);
        label.setColour (juce::TextEditor::textColourId, juce::Colours::whitesmoke);
        label.setColour (juce::TextEditor::highlightColourId, nameEditorHighlight);
        label.setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::whitesmoke);
        label.setColour (juce::TextEditor::outlineColourId, juce::Colours::whitesmoke);
        label.addListener (this);
        label.setFont (owner.cellFont);
        setInterceptsMouseClicks (false, false);
    }

    // Cells are reused for other rows, so whatever depends on the row is set again here, including
    // the gold text of the loaded preset.
    void setRowAndColumn (int newRow, int newColumnId)
    {
        row = newRow;
        columnId = newColumnId;
        const int fileId = owner.getFileIdOfRow (row);
        const auto name = owner.getPresetName (fileId);
        // Set without notification: a notification would reach labelTextChanged, which would take
        // the refresh for a typed name and rename the file.
        label.setText (name.isEmpty() ? "(no name)" : name, juce::dontSendNotification);
        applyFont();
        label.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        label.setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
        label.setColour (juce::Label::textColourId, owner.rowMatchLoadedFile (fileId) ? juce::Colours::gold : juce::Colours::whitesmoke);
    }

    void resized() override
    {
        // The lowest pixel stays free for the line that paintRowBackground draws at height - 1.
        label.setBounds (0, 0, getWidth(), getHeight() - 1);
        applyFont();
    }

    void startEditing()    { label.showEditor(); }

    void showLabel()
    {
        label.setVisible (true);
        setInterceptsMouseClicks (false, false);
    }

private:
    void applyFont()
    {
        // Scales the font with the cell, 13 points for the 20 pixel row: a row of 40 pixels would
        // get 26.
        label.setFont (owner.cellFont.withHeight ((float) getHeight() * 13.0f / 20.0f));
    }

    // An open editor must be clickable; otherwise clicks belong to the row.
    void editorShown (juce::Label*, juce::TextEditor&) override     { setInterceptsMouseClicks (true, true); }
    void editorHidden (juce::Label*, juce::TextEditor&) override    { setInterceptsMouseClicks (false, false); }

    void labelTextChanged (juce::Label*) override
    {
        setInterceptsMouseClicks (false, false);
        // The row is turned into a file id only now, when the text is final. A refused name needs
        // no undoing here, since the reload that follows shows the name the file really has.
        owner.setPresetName (owner.getFileIdOfRow (row), label.getText());
        label.setVisible (true);
        // The reload may remove this very cell, so it runs after the label's callback.
        owner.startTimer (PresetsDisplay::reloadTimer, 1);
    }

    PresetsDisplay& owner;
    juce::Label label;
    int row = -1, columnId = 0;
};

//==============================================================================
/** The category cell: a combo box of the category names; picking one re-categorises the file. */
class PresetsDisplay::CategoryColumnCustomComponent : public juce::Component,
                                                      private juce::ComboBox::Listener
{
public:
    explicit CategoryColumnCustomComponent (PresetsDisplay& ownerToUse) : owner (ownerToUse)
    {
        addAndMakeVisible (comboBox);
        fillItems();
        comboBox.addListener (this);
        comboBox.setWantsKeyboardFocus (false);
        for (auto id : { juce::ComboBox::backgroundColourId, juce::ComboBox::outlineColourId,
                         juce::ComboBox::buttonColourId, juce::ComboBox::arrowColourId })
            comboBox.setColour (id, juce::Colours::transparentBlack);
        comboBox.setColour (juce::ComboBox::textColourId, juce::Colours::whitesmoke);
        comboBox.setJustificationType (juce::Justification::centredLeft);
        comboBox.setLookAndFeel (&owner.comboLookAndFeel);
        setInterceptsMouseClicks (false, false);
    }

    ~CategoryColumnCustomComponent() override
    {
        // The look and feel belongs to the owner, so the combo box lets go of it before it is
        // destroyed itself.
        comboBox.setLookAndFeel (nullptr);
    }

    void setRowAndColumn (int newRow, int newColumnId)
    {
        row = newRow;
        columnId = newColumnId;
        const int fileId = owner.getFileIdOfRow (row);
        // The names are filled in again on each refresh because loadData may have read a new
        // category file since. Clearing and selecting are silent, or comboBoxChanged would write
        // the category back to the file merely because a row was drawn.
        comboBox.clear (juce::dontSendNotification);
        fillItems();
        comboBox.setColour (juce::ComboBox::textColourId, owner.rowMatchLoadedFile (fileId) ? juce::Colours::gold : juce::Colours::whitesmoke);
        comboBox.setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
        comboBox.setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
        const auto* record = owner.recordOf (fileId);
        // A combo box keeps id 0 for "nothing selected", so category 4 is selected as id 5 and
        // comboBoxChanged turns 5 back into 4. When the id has no item, as for an unnamed
        // category, the box shows no text.
        comboBox.setSelectedId (record != nullptr ? record->getPresetCategory() + 1 : 1, juce::dontSendNotification);
        comboBox.setWantsKeyboardFocus (false);
    }

    void resized() override
    {
        comboBox.setBounds (getLocalBounds().reduced (2));
    }

    /** The arrow shows on the selected row only. */
    void showArrow (bool shown)
    {
        comboBox.setColour (juce::ComboBox::arrowColourId, shown ? juce::Colours::whitesmoke : juce::Colours::transparentBlack);
    }

    void showPopup()    { comboBox.showPopup(); }

private:
    void fillItems()
    {
        if (owner.categoriesXml == nullptr)
            return;

        // Categories named "Bass", "" and "Lead" give two items with the ids 1 and 3, so picking
        // "Lead" still stores category 2.
        int id = 0;

        // An unnamed category keeps its number: ids are category numbers + 1.
        for (auto* category : owner.categoriesXml->getChildIterator())
        {
            const auto name = category->getStringAttribute ("Name");
            ++id;

            if (name.isNotEmpty())
                comboBox.addItem (name, id);
        }
    }

    void comboBoxChanged (juce::ComboBox*) override
    {
        // Id 0 means that no item is selected; without this test it would be stored as category
        // -1.
        if (comboBox.getSelectedId() <= 0)
            return;

        owner.setCategoryId (owner.getFileIdOfRow (row), comboBox.getSelectedId() - 1);
        owner.librarian->getState().presetListChanged();
        owner.librarian->getState().presetSelectionChanged();
    }

    PresetsDisplay& owner;
    juce::ComboBox comboBox;
    int row = -1, columnId = 0;
};

//==============================================================================
PresetsDisplay::PresetsDisplay (PanelLibrarian* owner)
    : cellFont (ComboboxFuturaFont::librarianFont (13.0f)),
      librarian (owner)
{
    jassert (librarian != nullptr);

    // The one way by which this table sends a sound on: setPresetName, setCategoryId and
    // sendIfValid all go through this callable.
    sendToEditBuffer = [this] (const SysexReader& record) { librarian->sendToPanelSound (record); };

    addAndMakeVisible (table);
    table.setModel (this);
    table.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    table.setOutlineThickness (1);
    table.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);

    // Has to come before the loop below, which reads columnList, and before the table asks for
    // rows, which come from dataList.
    createTableXml();

    for (auto* column : columnList->getChildIterator())
        table.getHeader().addColumn (column->getStringAttribute ("name"), column->getIntAttribute ("columnId"),
                                     column->getIntAttribute ("width"), 50, 400, juce::TableHeaderComponent::defaultFlags);

    // The header is hidden, so the user has no column title to click: a sort begins with a call of
    // sortOrderChanged.
    table.setHeaderHeight (0);
    table.getHeader().setPopupMenuActive (false);
    table.setRowHeight (20);
    table.setMultipleSelectionEnabled (true);
    table.getViewport()->setScrollBarsShown (true, false);
    table.getVerticalScrollBar().setAutoHide (false);
    table.getViewport()->setScrollBarThickness (10);
    table.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colours::whitesmoke);
    table.getVerticalScrollBar().setColour (juce::ScrollBar::trackColourId, juce::Colours::darkgrey);

    // Drawn as the bank table's status text, in a strip below the rows.
    statusLabel.setFont (juce::Font (13.0f));
    statusLabel.setJustificationType (juce::Justification::centred);
    statusLabel.setColour (juce::Label::backgroundColourId, juce::Colour (0xc0000000));
    statusLabel.setColour (juce::Label::textColourId, juce::Colours::gainsboro);
    statusLabel.setInterceptsMouseClicks (false, false);
    // Added without being made visible; showUnlistedNames shows it when a load has names to
    // report.
    addChildComponent (statusLabel);

    // Calls resized at once, so it stands after the table and the status label have been set up.
    setSize (230, 400);

    appFolder = processor().getFolders().getAppFolder();
    libraryRoot = processor().getFolders().getLibraryFolder();
    // Only chooses the folder. The table stays empty until loadData or reload runs.
    currentFolder = libraryRoot;
}

PresetsDisplay::~PresetsDisplay()
{
    stopTimer (nameMenuTimer);
    stopTimer (categoryMenuTimer);
    stopTimer (reloadTimer);

    // The cells use comboLookAndFeel, which goes before the table does.
    dataList->deleteAllChildElements();
    // updateContent asks getNumRows, so the count must be zero before it. The model is detached
    // last, as the table needs it for that very update.
    numRows = 0;
    table.updateContent();
    table.setModel (nullptr);
}

PluginAudioProcessor& PresetsDisplay::processor() const
{
    return librarian->getProcessor();
}

// Builds the tree that describes the columns and holds the rows. tableXml owns it all; columnList
// and dataList point into it and stay valid across loads, because loadData deletes only the
// children of "DATA", not the element itself.
void PresetsDisplay::createTableXml()
{
    tableXml = std::make_unique<juce::XmlElement> ("TABLE");
    columnList = tableXml->createNewChildElement ("COLUMNS");

    for (auto [id, name, width] : { std::tuple<int, const char*, int> { categoryColumn, "category", 70 },
                                    std::tuple<int, const char*, int> { nameColumn, "name", 100 } })
    {
        auto* column = columnList->createNewChildElement ("COLUMN");
        column->setAttribute ("columnId", id);
        column->setAttribute ("name", name);
        column->setAttribute ("width", width);
    }

    dataList = tableXml->createNewChildElement ("DATA");
    numRows = 0;
}

// The name of a column is also the name of the row attribute it sorts by: "category" and "name"
// must match what createRow sets, or sortOrderChanged would sort by an attribute no row has. An
// unknown column gives an empty name.
juce::String PresetsDisplay::getAttributeNameForColumnId (int columnId) const
{
    for (auto* column : columnList->getChildIterator())
        if (column->getIntAttribute ("columnId") == columnId)
            return column->getStringAttribute ("name");

    return {};
}

// The rows are a linked list, so finding one takes longer the further down it is; code that visits
// all of them should iterate over the children instead.
const juce::XmlElement* PresetsDisplay::getRow (int row) const
{
    return dataList != nullptr ? dataList->getChildElement (row) : nullptr;
}

// Returns -1 for a row that does not exist. recordOf turns that into null, so callers can chain
// the two and test only the record.
int PresetsDisplay::getFileIdOfRow (int row) const
{
    const auto* item = getRow (row);
    return item != nullptr ? item->getIntAttribute (fileIdAttribute, -1) : -1;
}

// The array owns the record, so the pointer holds only until the next loadData clears it.
SysexReader* PresetsDisplay::recordOf (int fileId) const
{
    return juce::isPositiveAndBelow (fileId, presets.size()) ? presets[fileId] : nullptr;
}

//==============================================================================
void PresetsDisplay::reload()
{
    loadData (currentFolder);
}

// Rebuilds records and rows from the folder, keeping the search text and the sort. The categories
// are read first because createRow looks up their names. If the folder is not a directory, the
// rows and records of the last load stay in place.
void PresetsDisplay::loadData (const juce::File& folder)
{
    // Read as the category editor reads it, so that both show the same categories.
    categoriesXml = PresetCategoryFile::read (processor().getPresetCategoriesFile());

    // No folder chosen means the library itself, never a path relative to the working folder.
    currentFolder = folder == juce::File() ? libraryRoot : folder;

    if (! currentFolder.isDirectory())
        return;

    auto listing = LibraryFiles::listPresets (currentFolder, searchSubfolders);

    // The three arrays are cleared and filled together: index n must mean the same preset in each,
    // since a file id is used on all of them.
    presets.clear();
    presetFiles.clear();
    presetIdentities.clear();
    dataList->deleteAllChildElements();

    for (auto& item : listing.presets)
    {
        auto* record = presets.add (new SysexReader());
        record->setFile (item.file);
        // The listing already brings the dump, so the record is filled from memory and the file is
        // not opened again.
        record->fillPresetFromMemory (item.dump);
        presetFiles.add (item.file);
        presetIdentities.add (item.identity);
    }

    showUnlistedNames (listing.numUnreadableNames);

    // Rows go in at the front, last first: each append would walk the whole list.
    for (int fileId = presets.size(); --fileId >= 0;)
        if (searchText.isEmpty() || presets[fileId]->getPresetName().containsIgnoreCase (searchText))
            dataList->prependChildElement (createRow (fileId));

    // Counts rows, not presets: with 40 presets of which 3 match the search, there are 3 rows, and
    // their file ids may be 4, 17 and 31.
    numRows = dataList->getNumChildElements();

    // 0 means that no sort was asked for yet, so the rows keep the order of the listing.
    // sortOrderChanged updates the table itself, hence the else.
    if (sortColumn != 0)
        sortOrderChanged (sortColumn, sortForwards);
    else
        table.updateContent();

    librarian->getState().presetListChanged();
    librarian->getState().presetSelectionChanged();
}

void PresetsDisplay::showUnlistedNames (int numUnlisted)
{
    statusLabel.setText ("SOME FILES NOT LISTED: THEIR NAMES ARE NOT VALID TEXT", juce::dontSendNotification);

    // Lays out again only when the strip appears or goes; reloads that leave its visibility as it
    // is cost no layout.
    if (statusLabel.isVisible() != (numUnlisted > 0))
    {
        statusLabel.setVisible (numUnlisted > 0);
        resized();
    }
}

// Expects a valid file id. The caller takes ownership of the element, which loadData does by
// putting it into dataList.
juce::XmlElement* PresetsDisplay::createRow (int fileId) const
{
    const auto* record = presets[fileId];
    auto* item = new juce::XmlElement (itemTag);
    const auto name = record->getPresetName();
    // Serves as the sort text of a nameless preset. It is not what the user sees: the cell reads
    // the record and shows its own placeholder.
    item->setAttribute (nameAttribute, name.isEmpty() ? "(empty)" : name);
    item->setAttribute (fileIdAttribute, fileId);
    item->setAttribute (pathAttribute, presetFiles[fileId].getFullPathName());

    if (categoriesXml != nullptr)
    {
        const auto* category = categoriesXml->getChildElement (record->getPresetCategory());

        // A category number past the end of the file falls back to the first category: with 16
        // categories, number 20 sorts under the one at index 0. A file without any category gives
        // an empty text.
        if (category == nullptr)
            category = categoriesXml->getFirstChildElement();

        item->setAttribute (categoryAttribute, category != nullptr ? category->getStringAttribute ("Name") : juce::String());
    }

    return item;
}

// Sorts the rows and selects the same presets again. The selection is carried over as paths
// because a row number means another preset once the rows have moved. Column 0 leaves the order
// alone and only restores the selection.
void PresetsDisplay::sortOrderChanged (int columnId, bool forwards)
{
    juce::StringArray selectedPaths;

    for (auto& file : selectedFiles())
        selectedPaths.add (file.getFullPathName());

    // Dropped before the rows move; otherwise the old row numbers would for a while select
    // whichever presets land on them.
    table.deselectAllRows();

    if (columnId != 0)
    {
        // Remembered so that loadData can sort the new rows in the same way.
        sortColumn = columnId;
        sortForwards = forwards;

        LibraryFiles::sortRows (*dataList, getAttributeNameForColumnId (columnId), forwards);
        table.updateContent();

        librarian->showSortColumn (columnId == categoryColumn);
    }

    selectRowsByPath (selectedPaths);
}

void PresetsDisplay::selectRowsByPath (const juce::StringArray& paths)
{
    if (paths.isEmpty())
        return;

    // One pass over the rows builds this map, so that each path is then looked up directly instead
    // of walking the linked list again.
    std::unordered_map<juce::String, int> rowOfPath;

    int row = 0;

    for (auto* item : dataList->getChildIterator())
        rowOfPath.emplace (item->getStringAttribute (pathAttribute), row++);   // the first row of a path wins

    juce::SparseSet<int> rows;
    int lastRow = -1;

    for (auto& path : paths)
    {
        if (auto found = rowOfPath.find (path); found != rowOfPath.end())
        {
            // The end of a range is excluded: row 5 is added as 5 to 6. Paths without a row are
            // skipped, and the last one found is the row scrolled into view.
            rows.addRange ({ found->second, found->second + 1 });
            lastRow = found->second;
        }
    }

    table.setSelectedRows (rows);

    if (lastRow >= 0)
        table.scrollToEnsureRowIsOnscreen (lastRow);
}

void PresetsDisplay::saveSelection()
{
    // Keeps row numbers, not presets, so it fits only while the rows stay in the same order. If
    // rows 2 and 5 were saved, restoring selects whatever stands there by then.
    savedSelection = table.getSelectedRows();
}

void PresetsDisplay::restoreSavedSelection()
{
    table.setSelectedRows (savedSelection, juce::sendNotification);
}

// Pairs each selected file with the identity it had when it was listed. The result holds no file
// ids, so it stays usable after a reload, which deleteKeyPressed relies on while it waits for an
// answer.
std::vector<PresetsDisplay::ListedFile> PresetsDisplay::selectedListedFiles() const
{
    std::vector<ListedFile> files;
    const auto rows = table.getSelectedRows();

    // Here i counts the selected rows, and rows[i] is the row number: with rows 2, 3 and 7
    // selected, i = 2 gives row 7.
    for (int i = 0; i < rows.size(); ++i)
        if (const int fileId = getFileIdOfRow (rows[i]); recordOf (fileId) != nullptr)
            files.push_back ({ presetFiles[fileId], presetIdentities[fileId] });

    return files;
}

juce::Array<juce::File> PresetsDisplay::selectedFiles() const
{
    return filesStillListed (selectedListedFiles());
}

// Compares identities because a path alone cannot tell the listed file from another one that has
// since taken its place.
juce::Array<juce::File> PresetsDisplay::filesStillListed (const std::vector<ListedFile>& listedFiles)
{
    juce::Array<juce::File> files;

    for (auto& listed : listedFiles)
        if (listed.identity.isStillAt (listed.file))
            files.add (listed.file);

    return files;
}

bool PresetsDisplay::isStillListed (int fileId) const
{
    // The record is tested first, so an id of -1 or one past the end never reaches the two arrays.
    return recordOf (fileId) != nullptr && presetIdentities[fileId].isStillAt (presetFiles[fileId]);
}

//==============================================================================
void PresetsDisplay::paint (juce::Graphics& g)
{
    if (bankDragOver || isDraggedOver())
        g.fillAll (juce::Colours::lightcoral.withAlpha (0.2f));
}

void PresetsDisplay::resized()
{
    // The status text takes its own strip, so that it never hides the last row.
    auto area = getLocalBounds();

    // removeFromBottom returns the strip and also shrinks the area: at a height of 400 the label
    // gets the lowest 20 pixels and the table the 380 above them.
    if (statusLabel.isVisible())
        statusLabel.setBounds (area.removeFromBottom (20));

    table.setBounds (area);
    table.autoSizeAllColumns();
}

int PresetsDisplay::getNumRows()
{
    // A stored count, because the table asks for it often and counting the children would walk the
    // whole list. It must be set again whenever rows are added or removed.
    return numRows;
}

void PresetsDisplay::paintRowBackground (juce::Graphics& g, int, int width, int height, bool selected)
{
    g.setColour (juce::Colours::darkgrey);
    g.drawHorizontalLine (height - 1, 0.0f, (float) width);
    g.drawVerticalLine (width / 2 - 1, 0.0f, (float) height);

    if (selected)
        g.fillAll (juce::Colours::lightyellow.withAlpha (0.15f));
}

// The table hands over ownership of `existing`, so each path has to pass it to reuseOrMake or
// delete it. Dropping the pointer would leak the cell.
juce::Component* PresetsDisplay::refreshComponentForCell (int row, int columnId, bool selected, juce::Component* existing)
{
    if (dataList == nullptr || dataList->getChildElement (row) == nullptr)
    {
        delete existing;
        return nullptr;
    }

    if (columnId == nameColumn)
    {
        auto* cell = TableCell::reuseOrMake<ValueCustomComponent> (existing, *this);
        cell->setRowAndColumn (row, columnId);
        return cell;
    }

    if (columnId == categoryColumn)
    {
        auto* cell = TableCell::reuseOrMake<CategoryColumnCustomComponent> (existing, *this);
        cell->setRowAndColumn (row, columnId);
        cell->showArrow (selected);
        return cell;
    }

    delete existing;
    return nullptr;
}

int PresetsDisplay::getColumnAutoSizeWidth (int columnId)
{
    // The category width is tied to cellClicked: at 165 pixels the combo box, inset by 2, ends at
    // 163, which is also where the arrow's click range ends. Change one and the other has to
    // follow.
    return columnId == categoryColumn ? 165 : columnId == nameColumn ? 162 : 160;
}

//==============================================================================
juce::String PresetsDisplay::getPresetName (int fileId) const
{
    const auto* record = recordOf (fileId);
    return record != nullptr ? record->getPresetName() : juce::String();
}

bool PresetsDisplay::isLoadedFile (const juce::File& file) const
{
    return file == librarian->getState().getLoadedPresetFile();
}

bool PresetsDisplay::rowMatchLoadedFile (int fileId) const
{
    if (recordOf (fileId) == nullptr)
        return false;

    const auto path = presetFiles[fileId].getFullPathName();
    const auto loaded = librarian->getState().getLoadedPresetFile().getFullPathName();
    // Also matches when the loaded path lacks the dot that ends one folder name in the row's path.
    return path == loaded || path.replace ("Quor Inc.", "Quor Inc") == loaded;
}

// Counts along while walking the rows, which gives the row's place in the current order. The
// result is -1 when the loaded preset has no row, for instance because the search hides it.
int PresetsDisplay::getRowOfLoadedFile() const
{
    const auto path = librarian->getState().getLoadedPresetFile().getFullPathName();
    int row = 0;

    for (auto* entry : dataList->getChildIterator())
    {
        const auto rowPath = entry->getStringAttribute (pathAttribute);

        if (rowPath == path || rowPath == path.replace ("Quor Inc.", "Quor Inc"))
            return row;

        ++row;
    }

    return -1;
}

void PresetsDisplay::setPresetName (int fileId, const juce::String& newName)
{
    const auto name = QuorConverters::createLegalPresetName (newName);
    const auto* record = recordOf (fileId);

    // Tests the cleaned name, not the typed one. isStillListed also covers a missing record, so
    // `record` can be used below without a null test.
    if (! isStillListed (fileId) || name.isEmpty())
        return;

    const auto file = record->getFile();
    // Worked out beforehand because the loaded preset has to be loaded again from its new place
    // once the file has moved.
    const auto target = LibraryFiles::renameTarget (file, name);

    // The loaded preset takes the editor's current sound with it, so the file matches what is heard.
    const bool loaded = isLoadedFile (file);
    auto renamed = loaded ? processor().getCurrentPreset() : *record;
    // Changes a copy, so the listed record keeps its name when the rename fails.
    renamed.setPresetName (name);

    // Each failure shows its own message and returns, so the editor and the instrument are only
    // touched after a rename that went through.
    switch (LibraryFiles::renamePreset (file, name, renamed))
    {
        case LibraryFiles::Renaming::nameTaken:
            return processor().getDialogs().showWarning (warningTitle, "This file name is already in use. Please use another name.");
        case LibraryFiles::Renaming::notWritten:
            return reportFailure ("The preset could not be written:", { file.getFullPathName() });
        case LibraryFiles::Renaming::notMoved:
            return reportFailure ("The preset could not be renamed:", { file.getFullPathName() });
        case LibraryFiles::Renaming::renamed:
            break;
    }

    if (loaded)
    {
        // Without this the loaded preset would still point to the old path, and its row would no
        // longer be recognised as the loaded one.
        processor().loadPreset (target, false);
        sendToEditBuffer (renamed);
    }
}

void PresetsDisplay::setCategoryId (int fileId, int category)
{
    if (! isStillListed (fileId))
        return;

    auto* record = recordOf (fileId);
    record->setPresetCategory (category);

    if (! record->writePresetToFile())
        return reportFailure ("The preset could not be written:", { record->getFile().getFullPathName() });

    // The write put a new file in the old one's place: the row now stands for that one.
    presetIdentities.set (fileId, FileIdentity::of (record->getFile()));

    // For a preset that is not loaded the work ends with the file; changing its category must not
    // replace the sound in the editor.
    if (! rowMatchLoadedFile (fileId))
        return;

    // The instrument gets the sound being edited, not the file's older one.
    auto current = processor().getCurrentPreset();
    current.setPresetCategory (category);
    current.fillMemoryFromPreset();
    // Loads the record, not the file, so that edits not yet saved stay in the editor.
    processor().loadPreset (current, false);
    sendToEditBuffer (current);
}

//==============================================================================
void PresetsDisplay::cellClicked (int row, int columnId, const juce::MouseEvent& event)
{
    // A click with Command held (Ctrl on Windows) extends the selection and must not open a menu
    // or an editor as well.
    if (event.mods.isCommandDown() || recordOf (getFileIdOfRow (row)) == nullptr)
        return;

    // Kept for timerCallback, which uses it to check that the remembered cell still belongs to the
    // clicked row.
    menuRow = row;
    menuNameCell = nullptr;

    if (columnId == nameColumn)
    {
        menuCategoryCell = nullptr;
        menuNameCell = table.getCellComponent (nameColumn, row);

        if (menuNameCell == nullptr)
            return;

        // The menu opens from a timer, not from within the click, and the table may replace the
        // cell in between; timerCallback therefore compares the pointer before using it.
        if (event.mods.isPopupMenu())
            startTimer (nameMenuTimer, 181);
        else if (event.mods.isAltDown())
            openEditorOfNameCell (menuNameCell);
    }
    else if (columnId == categoryColumn)
    {
        menuCategoryCell = table.getCellComponent (categoryColumn, row);

        if (menuCategoryCell == nullptr)
            return;

        // Counted from the left edge of the row. It can be compared with positions inside the cell
        // because the category column comes first and starts at 0.
        const int x = event.getMouseDownX();

        // 151 to 163 is the combo box's arrow.
        if (event.mods.isPopupMenu() || event.mods.isAltDown() || (x >= 151 && x <= 163))
            startTimer (categoryMenuTimer, 181);
    }
}

void PresetsDisplay::timerCallback (int timerId)
{
    // A timer would go on firing at its interval; stopping it first makes every start a single
    // shot.
    stopTimer (timerId);

    // A cell pointer is trusted only while the table still shows it at the clicked row.
    if (timerId == nameMenuTimer && menuNameCell != nullptr && menuNameCell == table.getCellComponent (nameColumn, menuRow))
        showMenuFor (menuNameCell, nameColumn);
    else if (timerId == categoryMenuTimer && menuCategoryCell != nullptr && menuCategoryCell == table.getCellComponent (categoryColumn, menuRow))
        showMenuFor (menuCategoryCell, categoryColumn);
    else if (timerId == reloadTimer)
        reload();
}

void PresetsDisplay::showMenuFor (juce::Component* cell, int columnId)
{
    const int fileId = getFileIdOfRow (menuRow);

    if (recordOf (fileId) == nullptr)
        return;

    juce::PopupMenu menu;
    menu.addItem (openFileLocation, "Open File Location");

    if (columnId == categoryColumn)
        menu.addItem (renameOrChangeCategory, "Change Category");

    menu.addItem (copyItem, "Copy");
    menu.addItem (pasteItem, "Paste");
    menu.addItem (deleteItem, "Delete");

    if (columnId == nameColumn)
        menu.addItem (renameOrChangeCategory, "Rename");

    // The answer comes later, when the panel or the cell may be gone. Both pointers turn null in
    // that case, and the choice then does nothing.
    juce::Component::SafePointer<PresetsDisplay> self (this);
    juce::Component::SafePointer<juce::Component> target (cell);
    const auto options = juce::PopupMenu::Options().withTargetComponent (cell).withMinimumWidth (100).withMaximumNumColumns (3);

    QuorWindowDialogs::menusOf (processor().getDialogs()).showMenu (menu, options, [self, fileId, target, columnId] (int choice)
    {
        if (self != nullptr)
            self->menuChosen (choice, fileId, target, columnId);
    });
}

// Copy, Paste and Delete work on the selection or the clipboard, and only "Open File Location"
// uses the file id of the clicked row. A cell that is gone arrives as null, fails the cast and is
// ignored.
void PresetsDisplay::menuChosen (int choice, int fileId, juce::Component::SafePointer<juce::Component> cell, int columnId)
{
    switch (choice)
    {
        case renameOrChangeCategory:
            if (columnId == nameColumn)
                openEditorOfNameCell (cell.getComponent());
            else if (auto* category = dynamic_cast<CategoryColumnCustomComponent*> (cell.getComponent()))
                category->showPopup();
            break;
        case copyItem:          copyToClipboard(); break;
        case pasteItem:         pastePresets(); break;
        case openFileLocation:
            if (isStillListed (fileId))
                processor().getFileManager().reveal (presetFiles[fileId]);
            break;
        case deleteItem:        deleteKeyPressed (-1); break;
        default:                break;
    }
}

void PresetsDisplay::copyToClipboard()
{
    // This is the panel's own list of paths, not the system clipboard. It holds no contents, so a
    // paste takes the files as they are by then. Copying with nothing selected empties it.
    clipboard.clear();

    for (auto& file : selectedFiles())
        clipboard.add (file.getFullPathName());
}

void PresetsDisplay::openEditorOfNameCell (juce::Component* cell)
{
    if (auto* nameCell = dynamic_cast<ValueCustomComponent*> (cell))
    {
        // Must come before startEditing: it makes the name cells let clicks through, and run
        // afterwards it would take the mouse away from the editor just opened.
        exitEditing();
        nameCell->startEditing();
    }
}

void PresetsDisplay::backgroundClicked (const juce::MouseEvent& event)
{
    if (! event.mods.isPopupMenu() || clipboard.isEmpty())
        return;

    juce::PopupMenu menu;
    menu.addItem (1, "Paste");
    juce::Component::SafePointer<PresetsDisplay> self (this);

    QuorWindowDialogs::menusOf (processor().getDialogs()).showMenu (menu, nullptr, [self] (int choice)
    {
        if (self != nullptr && choice == 1)
            self->pastePresets();
    });
}

void PresetsDisplay::exitEditing()
{
    for (int row = 0; row < numRows; ++row)
    {
        // Rows scrolled out of view have no cell; the cast then gives null and they are skipped.
        if (auto* cell = dynamic_cast<ValueCustomComponent*> (table.getCellComponent (nameColumn, row)))
        {
            cell->showLabel();
        }
    }
}

void PresetsDisplay::selectedRowsChanged (int)
{
    exitEditing();
}

//==============================================================================
void PresetsDisplay::pastePresets()
{
    const auto failed = LibraryFiles::paste (clipboard, currentFolder);
    // Done before the failures are reported, so that the list behind the message already shows the
    // presets that did arrive.
    reload();
    reportFailure ("These presets could not be pasted:", failed);
}

void PresetsDisplay::deleteKeyPressed (int)
{
    // What was selected when asked is what goes, whatever the selection is by the time of the answer.
    const auto files = selectedListedFiles();

    if (files.empty())
        return;

    juce::Component::SafePointer<PresetsDisplay> self (this);

    processor().getDialogs().confirm (warningTitle, "The selected preset/s will be deleted.\n\nAre you sure ?", [self, files] (bool ok)
    {
        if (self == nullptr)
            return;

        if (ok)
            self->trashFiles (files);

        // Runs for a "no" as well: the selection is dropped either way, and the folder is read
        // again 200 ms later.
        self->table.deselectAllRows();
        self->startTimer (reloadTimer, 200);
    });
}

void PresetsDisplay::trashFiles (const std::vector<ListedFile>& files)
{
    // A file replaced since it was listed is not the one the user chose to delete.
    reportFailure ("These presets could not be moved to the trash:", LibraryFiles::moveToTrash (filesStillListed (files), processor().getFileManager()));
}

// Shows nothing for an empty list, so callers pass on the result of an operation without testing
// it. Several failures share one box, one name to a line.
void PresetsDisplay::reportFailure (const juce::String& what, const juce::StringArray& names)
{
    if (! names.isEmpty())
        processor().getDialogs().showWarning (warningTitle, what + "\n" + names.joinIntoString ("\n"));
}

//==============================================================================
bool PresetsDisplay::sendIfValid (const juce::File& presetFile)
{
    // Reads the file afresh instead of using the listed record, so what is checked and sent is
    // what the file holds now.
    const SysexReader record (presetFile);

    // A file of the right size may still be anything: only a true dump reaches the instrument.
    if (! isValidPresetDump (record.getDump()))
    {
        processor().getDialogs().showWarning (warningTitle, "This file is not a valid Tembrel preset:\n" + presetFile.getFileName());
        return false;
    }

    sendToEditBuffer (record);
    return true;
}

void PresetsDisplay::loadIntoEditor (int row, bool askInstrumentBack)
{
    const int fileId = getFileIdOfRow (row);

    if (! isStillListed (fileId))
        return;

    const auto file = presetFiles[fileId];

    // Comes first because it also validates: a file that is refused changes neither the loaded
    // preset nor the active row.
    if (! sendIfValid (file))
        return;

    processor().loadPreset (file, false);
    // -1 stands for no row: the library row becomes active and the bank has none. The drop
    // handlers pass the opposite pair.
    librarian->setRowActive (-1, row);

    // A double-click passes true and Return passes false, so only a double-click can go on to the
    // sync, and even then not in the host tested for here.
    if (askInstrumentBack && ! processor().getHost().isLogic())
        librarian->syncUiFromHardware();

    librarian->getState().presetListChanged();
}

void PresetsDisplay::cellDoubleClicked (int row, int, const juce::MouseEvent&)
{
    loadIntoEditor (row, true);
}

void PresetsDisplay::returnKeyPressed (int lastRowSelected)
{
    loadIntoEditor (lastRowSelected, false);
}

//==============================================================================
juce::var PresetsDisplay::getDragSourceDescription (const juce::SparseSet<int>& rows)
{
    // The drag carries files, not row numbers, so a sort or reload on the way does not change what
    // is dropped. Presets replaced or removed since they were listed are left out.
    juce::Array<juce::File> files;

    for (int i = 0; i < rows.size(); ++i)
        if (const int fileId = getFileIdOfRow (rows[i]); isStillListed (fileId))
            files.add (presetFiles[fileId]);

    return DragDescription::forLibraryFiles (files);
}

bool PresetsDisplay::isBankDrag (const SourceDetails& details) const
{
    return DragDescription::read (details.description).source == DragDescription::Source::bank;
}

void PresetsDisplay::itemDragEnter (const SourceDetails& details, int)
{
    if (isBankDrag (details))
    {
        bankDragOver = true;
        repaint();
    }
}

void PresetsDisplay::itemDragMove (const SourceDetails& details, int)
{
    if (isBankDrag (details))
    {
        bankDragOver = true;
        repaint();
        // Every move starts the second anew, so the timer runs out only when the drag has not
        // moved here for 1000 ms.
        librarian->startTimer (PanelLibrarian::dragOverTimer, 1000);
    }
}

void PresetsDisplay::itemDragExit (const SourceDetails&, int)
{
    endBankDragOver();
}

void PresetsDisplay::endBankDragOver()
{
    bankDragOver = false;
    repaint();
}

void PresetsDisplay::itemDropped (const SourceDetails& details, int)
{
    librarian->setRowActive (librarian->getState().getActiveBankRow(), -1);
    bankDragOver = false;

    const auto dragged = DragDescription::read (details.description);

    // A description from neither source copies nothing; the reload below still runs and does no
    // harm to the list.
    if (dragged.source == DragDescription::Source::library)
        copyLibraryFiles (dragged.files);
    else if (dragged.source == DragDescription::Source::bank)
        copyBankSlots (dragged.indices);

    reload();
    repaint();
}

void PresetsDisplay::filesDropped (const juce::StringArray& paths, int, int)
{
    librarian->setRowActive (librarian->getState().getActiveBankRow(), -1);

    // Only preset files come in: anything else would sit unlisted in the folder.
    juce::Array<juce::File> files;

    for (auto& path : paths)
        if (LibraryFiles::canList (juce::File (path)))
            files.add (juce::File (path));

    copyLibraryFiles (files);
    reload();
    repaint();
}

void PresetsDisplay::copyLibraryFiles (const juce::Array<juce::File>& files)
{
    // A file gone since the drag began is skipped; the others still come in.
    reportFailure ("These presets could not be copied:", LibraryFiles::copyLibraryFiles (files, currentFolder));
}

void PresetsDisplay::copyBankSlots (const juce::Array<int>& slots)
{
    auto& bank = librarian->getHardwareBank();
    juce::StringArray failed;

    for (auto slot : slots)
    {
        // Empty slots are passed over. The range test is needed because getReference does not
        // check its index in a release build: with 128 files, slot 128 would read past the end.
        if (! bank.hasPreset (slot) || ! juce::isPositiveAndBelow (slot, bank.getSlotFiles().size()))
            continue;

        const auto& slotFile = bank.getSlotFiles().getReference (slot);

        // A slot whose file no longer exists is skipped without a message; only a copy that was
        // tried and failed is reported. The copy is given the name of the bank preset, the report
        // the name of the slot's file.
        if (slotFile.existsAsFile() && ! LibraryFiles::copyIn (slotFile, currentFolder, bank.getPresetName (slot)))
            failed.add (slotFile.getFileName());
    }

    reportFailure ("These bank presets could not be copied:", failed);
}
