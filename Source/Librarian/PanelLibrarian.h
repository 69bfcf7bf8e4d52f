#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_audio_devices/juce_audio_devices.h>
#include <atomic>

#include "BankFileChooser.h"
#include "BankSlotSender.h"
#include "BankTransfer.h"
#include "LibrarianState.h"
#include "LibrarianHandle.h"
#include "SysexReader.h"

class PluginAudioProcessor;
class ProgressWindow;
class PresetsDisplay;
class CategoriesEditor;
class Presetsbrowser;
class HardwareBank;
class PanelShare;
class WriteHardwareBankToDisk;

/** The librarian, faded in over the editor: the bank table, the library table, the folder
    browser, the category editor and the share panel, and the exchanges with the instrument
    (presets to slots or to the edit buffer, one global setting; the bank's retrieve, save and
    restore run in its BankTransfer, which its timers drive and whose progress it shows).
    Message thread, except the instrument's answers (`globalDumpArrived` and the like). */
class PanelLibrarian : public juce::Component,
                       public juce::TextEditor::Listener,
                       public juce::DragAndDropContainer,
                       public juce::MultiTimer,
                       public juce::Button::Listener,
                       public LibrarianHandle,
                       private BankTransferClock,
                       private BankTransferSender,
                       private BankTransferListener,
                       private BankSlotSender::Owner
{
public:
    static constexpr int maxRestoreRetries = BankTransfer::maxRestoreRetries;
    static constexpr const char* errorTitle = BankFileChooser::errorTitle;

    enum TimerId
    {
        retrieveTimer = BankTransfer::retrieveTimer,
        syncUiTimer = 2,
        progressTimer = BankTransfer::progressTimer,
        saveDialogTimer = BankTransfer::saveDialogTimer,
        syncWarningTimer = BankTransfer::syncWarningTimer,
        restoreTimer = BankTransfer::restoreTimer,
        browseBackTimer = 7,
        dragOverTimer = 8,
        activeRowTimer = 10,
        slotSendTimer = 11
    };

    explicit PanelLibrarian (PluginAudioProcessor* processor);
    ~PanelLibrarian() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void handleCommandMessage (int commandId) override;
    void textEditorTextChanged (juce::TextEditor& editor) override;
    void globalDumpArrived (int size) override;
    void slotDumpArrived() override;
    void bankDumpArrived (const juce::uint8* bytes, int size) override;
    void timerCallback (int timerId) override;
    void buttonClicked (juce::Button* button) override;

    void fadeInAndShow();
    void fadeOutAndHide();
    void connectToHardware() override;
    void syncUiFromHardware();
    void setRowActive (int bankRow, int libraryRow) override;
    void repaintRowActive();
    /** Sends the modified bank slots when auto-send is on. */
    void autoSync();
    /** Whether bank slots are on their way to the instrument (SEND or auto-send); the bank's
        retrieve, save and restore wait for them. */
    bool isSendingSlots() const noexcept override    { return slotSender.isSending(); }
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

    // LibrarianHandle
    juce::Component& getLibrarianComponent() override    { return *this; }
    void loadHardwarePreset (int slot) override;
    void presetFileLoaded (const juce::File& file) override;
    void presetLoaded() override;
    void bankSlotArrived (int slot, const SysexReader& record) override;
    void currentSlotReported (int slot) override;
    bool isBankSynced() const override;
    void cancelTransfer() override;
    void instrumentPortMissing (bool isInput) override;

    /** The folder of the 16 slot files: the bank table's, or the processor's before the table has one. */
    juce::File getBankFolder() const override;
    /** The editor saved over a slot file: it is marked modified, and every modified slot is sent
        whatever auto-send says; a slot stays marked until it went out. */
    void bankSlotSaved (int slot);
    /** The editor renamed the loaded slot file: it is marked modified and sent if auto-send is on. */
    void bankSlotRenamed (int slot);
    /** The editor's preset selector switched the instrument to slot 0..15: the row is marked
        loaded, and the instrument's copy of the slot is asked for unless the slot was changed here. */
    void bankSlotSelected (int slot);
    /** Tells the user that the bank, or the preset of slot 0..15, could not be written into the bank folder. */
    void warnBankFolderNotWritten (int slot = -1);
    /** Whether a bank is being written into the bank folder now. */
    bool isWritingBank() const noexcept    { return transfer.isWritingBank(); }

    /** The loaded preset file, the loaded rows, the changed slots, the bank's sync and the
        preset selector's requests: the tables, the editor and the processor go through it. */
    LibrarianState& getState() noexcept                { return state; }
    const LibrarianState& getState() const noexcept    { return state; }

    PluginAudioProcessor& getProcessor() const noexcept    { return *processor; }
    /** The processor's settings file. */
    juce::PropertiesFile& getSettings() const noexcept     { return *properties; }
    /** The bank's retrieve, save and restore, and whether the instrument answers. */
    const BankTransfer& getBankTransfer() const noexcept   { return transfer; }
    BankTransfer& getBankTransfer() noexcept               { return transfer; }
    /** The progress overlay: the panel owns and drives it, the editor places it over itself. */
    ProgressWindow& getProgressWindow() const noexcept     { return *progressWindow; }
    /** Whether the bank folder is written behind the progress window (by default only with a display). */
    void setWritesBankBehindProgressWindow (bool behindWindow) noexcept    { writeBankWithProgressWindow = behindWindow; }

    // The panel's parts, which work with each other and with the editor.
    HardwareBank& getHardwareBank() const noexcept            { return *hardwareBank; }
    PresetsDisplay& getPresetsDisplay() const noexcept        { return *presetsDisplay; }
    Presetsbrowser& getPresetsBrowser() const noexcept        { return *presetsBrowser; }
    CategoriesEditor& getCategoriesEditor() const noexcept    { return *categoriesEditor; }
    PanelShare& getPanelShare() const noexcept                { return *panelShare; }
    juce::TextEditor& getSearchEditor() const noexcept        { return *searchEditor; }
    /** The shade over the editor's lower part while the panel shows. */
    juce::Label& getShieldLabel() const noexcept              { return *shieldLabel; }

    enum class PanelButton
    {
        autoSend, saveBank, restoreBank, retrieve, sendAll, searchSubfolders, clearSearch, newFolder, close,
        sortCategory, sortName, categories, share, categoryHeader, nameHeader
    };
    juce::ImageButton& getButton (PanelButton which) const noexcept;

    /** The library table's sort arrows: the one of the sorted column bright, the other dimmed. */
    void showSortColumn (bool byCategory);

private:
    PluginAudioProcessor* processor;
    juce::PropertiesFile* properties;
    // Made before everything that reads or changes it, and gone after them.
    LibrarianState state;
    juce::ComponentAnimator animator;
    BankFileChooser bankFiles;
    BankTransfer transfer;
    BankSlotSender slotSender;
    bool writeBankWithProgressWindow = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    std::unique_ptr<ProgressWindow> progressWindow;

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

    std::unique_ptr<juce::ImageButton> makeImageButton (const char* offImage, int offSize, const char* onImage, int onSize);
    void layOutChildren();
    void restoreToggles();

    void sendAll();
    void shareSelectedPresets();
    void toggleCategoriesEditor();

    void browseBack();
    void endDragOver();
    bool markSlotModified (int slot);
    void bankWriterFinished (bool succeeded);

    // BankTransferClock: the panel's own timers.
    void startTransferTimer (int timerId, int periodMs) override;
    void stopTransferTimer (int timerId) override;

    // BankTransferSender: through the processor.
    void sendAllNotesOff() override;
    void requestGlobalSettings() override;
    void requestBank() override;
    void sendBank (const juce::MemoryBlock& bank) override;
    bool canSend() const override;
    bool isInstanceActive() const override;
    juce::int64 getSysexBytesReceived() const override;

    // BankTransferListener: the status label, the progress overlay and the bank table.
    void connectionReset() override;
    void retrieveStarted() override;
    void bankRequested() override;
    void saveRequested() override;
    void instrumentUnreachable() override;
    void invalidGlobalDumpReported (int size) override;
    void transferWaiting (Transfer kind) override;
    void transferProgressed (double fraction) override;
    void transferEnded() override;
    void bankNeverArrived() override;
    void restorePreparing() override;
    void restoreStarted() override;
    void bankDumpRefused (int size) override;
    void writeBankFolder (const juce::MemoryBlock& bank) override;
    void bankFolderWritten() override;
    void bankFolderNotWritten() override;
    void bankOutOfSync() override;
    int countSlotFiles() const override;

    // BankSlotSender::Owner: the panel's timer, through the processor.
    std::optional<QuorMidiConnection::SentMark> sendSlot (int slot) override;
    QuorMidiConnection::Delivery getDelivery (const QuorMidiConnection::SentMark& mark) const override;
    void startPollTimer (int periodMs) override;
    void stopPollTimer() override;
    void slotSendingEnded() override;

    void showProgress (bool shown);
    void setBarText (const juce::String& text);
    void setProgressMessage (const juce::String& text);

    std::unique_ptr<WriteHardwareBankToDisk> bankWriter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelLibrarian)
};
