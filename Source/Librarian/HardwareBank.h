#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "BankDump.h"
#include "DragAndDropTableListBox.h"
#include "HardwareBankSlotFiles.h"
#include "SysexReader.h"

class LibrarianState;
class PanelLibrarian;
class PluginAudioProcessor;

/** The instrument's 16 bank slots, mirrored as one preset file per slot in "Hardware bank":
    load a slot into the editor, rename it, swap slots, copy library presets over them. */
class HardwareBank : public juce::Component,
                     public DragAndDropTableListBoxModel,
                     public juce::MultiTimer
{
public:
    static constexpr int numSlots = BankDump::numSlots;
    static constexpr int nameColumn = 1;
    static constexpr int menuTimer = 0;

    /** The name cell of a row: a label, and the editor that replaces it while renaming. */
    class ValueCustomComponent : public juce::Component,
                                 public juce::Label::Listener,
                                 public juce::TextEditor::Listener
    {
    public:
        explicit ValueCustomComponent (HardwareBank& owner);
        ~ValueCustomComponent() override;

        void resized() override;
        void labelTextChanged (juce::Label*) override;
        void textEditorTextChanged (juce::TextEditor&) override {}
        void textEditorReturnKeyPressed (juce::TextEditor&) override;
        void textEditorEscapeKeyPressed (juce::TextEditor&) override;
        void textEditorFocusLost (juce::TextEditor&) override;

        void setRowAndColumn (int newRow, int newColumn);
        void startEditing();
        void showLabel();

        /** The name as shown; the menu opens on it. */
        juce::Label& getLabel() noexcept             { return label; }
        /** The name as typed while renaming. */
        juce::TextEditor& getEditor() noexcept       { return editor; }

    private:
        HardwareBank& owner;
        juce::Label label;
        juce::TextEditor editor;
        int row = 0;
        int columnId = nameColumn;
    };

    explicit HardwareBank (PanelLibrarian* librarian);
    ~HardwareBank() override;

    void paint (juce::Graphics&) override {}
    void resized() override;
    int getNumRows() override;
    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int, int, int, int, bool) override {}
    juce::Component* refreshComponentForCell (int row, int columnId, bool selected, juce::Component* existing) override;
    void listWasScrolled() override;
    void cellClicked (int row, int columnId, const juce::MouseEvent& event) override;
    void cellDoubleClicked (int row, int columnId, const juce::MouseEvent& event) override;
    void returnKeyPressed (int lastRowSelected) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override;
    void itemDropped (const SourceDetails& details, int row) override;
    int getColumnAutoSizeWidth (int columnId) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void timerCallback (int timerId) override;

    void reloadFolder();
    void loadData (const juce::File& folder);
    void loadHardwarePreset (int row);
    void sendProgramChange (int row);
    juce::String getPresetName (int row) const;
    void setPresetName (int row, const juce::String& name);
    void setRowModified (int row, bool modified);
    bool rowMatchLoadedFile (int fileId) const;
    void panelLibrarianAutoSync();
    void enterEditing (juce::Component* nameCell);
    void exitEditing();

    /** Whether a program change to the row is followed by a request for the instrument's copy of
        the slot: not for a changed slot (its file is newer) nor under Logic, which reloads by itself. */
    bool asksInstrumentAfterProgramChange (int row) const;
    /** The name cell of a row, when the table shows it. */
    ValueCustomComponent* nameCell (int row) const;

    /** The list box; the panel refreshes it and scrolls it to the loaded slot. */
    DragAndDropTableListBox& getTable() noexcept                       { return table; }
    const juce::File& getBankFolder() const noexcept                    { return bankFolder; }
    /** The listed slot files, in row order. */
    const juce::Array<juce::File>& getSlotFiles() const noexcept        { return slotFiles; }
    /** Whether the row has a preset record: slot files named before the folder was read have none. */
    bool hasPreset (int row) const                                     { return presets[row] != nullptr; }
    /** Before any slot file is listed, lists the 16 slot file names of the bank folder, so that the
        bank counts as present once a slot from the instrument is written there. */
    void listSlotFileNamesIfNoneListed();
    /** While a bank is on its way the table shows no rows, until the next reload. */
    void showNoRows();

    /** The status text over the table ("HARDWARE DISCONNECTED", "PROCESSING", ...), set by the panel. */
    void setStatus (const juce::String& text, bool shown);
    void showStatus (bool shown);
    const juce::Label& getStatusLabel() const noexcept                 { return *statusLabel; }

private:
    PanelLibrarian* librarian;
    DragAndDropTableListBox table;
    juce::Font cellFont;
    juce::File bankFolder;
    juce::OwnedArray<SysexReader> presets;
    juce::Array<juce::File> slotFiles;
    std::unique_ptr<juce::XmlElement> tableXml;
    juce::XmlElement* dataList = nullptr;
    int numRows = numSlots;
    juce::Component* menuCell = nullptr;
    std::unique_ptr<juce::Label> statusLabel;

    PluginAudioProcessor& processor() const;
    LibrarianState& state() const;
    void loadSlot (int row);
    /** A row listed with a slot file, within the 16 slots: only these take part in drops. */
    bool isSlotRow (int row) const;
    void copyLibraryFiles (const juce::Array<juce::File>& files, int firstRow);
    void swapSlots (const juce::Array<int>& sources, int firstRow);
    void reportCopyFailure();
    void showMenuForCell();

    HardwareBankSlotFiles slotFileWork;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HardwareBank)
};
