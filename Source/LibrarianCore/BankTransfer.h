#pragma once

#include "BankFileChooser.h"
#include "BankTransferClock.h"
#include "BankTransferListener.h"
#include "BankTransferSender.h"
#include "LibrarianState.h"

#include <juce_core/juce_core.h>
#include <atomic>

/** The librarian's exchanges of the whole bank with the instrument: retrieving it into the bank
    folder, saving it to a bank file, restoring a bank file into the instrument, and the notice
    that the bank folder is not in step. Its owner's timers drive it (BankTransferClock), it
    sends through BankTransferSender and tells its owner through BankTransferListener; a bank
    written into the folder is marked in the librarian's state. It has no timer, thread or window
    of its own. While bank slots are on their way to the instrument, the bank is neither asked for
    nor sent: a retrieve, save or restore waits, its timer running, until the last slot has left.
    Message thread, except the calls that take the instrument's dumps on the MIDI thread. */
class BankTransfer
{
public:
    enum TimerId
    {
        retrieveTimer = 1,       // once, a second after the global request: did the instrument answer?
        progressTimer = 3,       // every second while the bank is awaited
        saveDialogTimer = 4,     // once, for the save dialog after the bank was written
        syncWarningTimer = 5,    // three seconds after an answer, while the bank folder is incomplete
        restoreTimer = 6         // every 250 ms of a restore: the file goes out, then the bank is retrieved
    };

    /** A restore's retrieve is tried again at most this often when the bank does not come. */
    static constexpr int maxRestoreRetries = 3;

    struct Context
    {
        BankTransferClock& clock;
        BankTransferSender& sender;
        BankTransferListener& listener;
        BankFileChooser& files;
        LibrarianState& state;
    };

    /** Everything in the context outlives the transfer. */
    explicit BankTransfer (Context context);

    /** Marks the instrument unanswered and asks for its global settings. */
    void connect();
    void retrieve();
    /** With the instrument: asks for the bank and saves it once written. Without it: saves the
        bank assembled from a complete bank folder. */
    void save();
    /** Asks for a bank file (only while the instrument answers), sends it and then retrieves the bank. */
    void restore();
    /** The bank last received or assembled, to a file the user chooses. */
    void saveBankToFile();
    /** Asks for a bank file and restores it into the instrument. */
    void chooseBankToRestore();
    /** Nothing of the transfer goes on, neither to the instrument nor to a dialog. */
    void cancel();
    void timerFired (int timerId);

    /** MIDI thread: a global-settings dump of `size` bytes; true when it is the current firmware's
        525 bytes (then checkSyncAfterGlobalDump is due on the message thread). Any other size,
        522 included, is reported at the next retrieve. */
    bool globalDumpArrived (int size);
    /** MIDI thread: the instrument sent one of its slots. */
    void slotDumpArrived();
    /** MIDI thread: a bank dump. True when it is a complete bank, kept for writeReceivedBank;
        otherwise refuseBankDump is due on the message thread. */
    bool bankDumpArrived (const void* data, int size);

    void checkSyncAfterGlobalDump();
    /** The out-of-sync notice was given: the transfer does not give it again. */
    void syncNoticeGiven();
    void writeReceivedBank();
    void refuseBankDump();
    /** The owner's answer to BankTransferListener::writeBankFolder. */
    void bankFolderWritten (bool succeeded);
    bool isWritingBank() const noexcept    { return writingBank; }

    /** The instrument's port went away: it counts as unanswered until it answers again. */
    void instrumentLost() noexcept    { hardwareConnected = false; }

    //==============================================================================
    /** Any thread: whether the instrument answered since the last connect. */
    bool isHardwareConnected() const noexcept    { return hardwareConnected.load(); }
    /** Any thread: the size of the last dump refused for its size, 0 after a good one. */
    int getInvalidSysexLength() const noexcept   { return invalidSysexLength.load(); }
    // Message thread.
    bool hasSyncStarted() const noexcept         { return syncStarted; }
    bool isSaveRequested() const noexcept        { return saveBankRequested; }
    bool isRestoring() const noexcept            { return restoringBank; }
    /** Firings of the progress or restore timer in the current step. */
    int getTickCount() const noexcept            { return tickCount; }
    int getRestoreRetries() const noexcept       { return restoreRetries; }
    /** The bank is to be asked for once the bank slots on their way have left. */
    bool isBankRequestHeld() const noexcept      { return bankRequestHeld; }

private:
    void retrieveAfterAnswer();
    void progressTick();
    void transferTimedOut();
    void endTransfer();
    void endRestore();
    void restoreLoadedBank (const juce::MemoryBlock& bank);
    void restoreTick();
    bool sendRestoredBank();
    void openSaveDialog();
    void syncWarningTick();
    void saveOffline();
    void requestBankWithProgress();
    void requestHeldBank();
    void stopProgress();

    void storeBank (juce::MemoryBlock newBank);
    juce::MemoryBlock copyOfBank() const;

    BankTransferClock& clock;
    BankTransferSender& sender;
    BankTransferListener& listener;
    BankFileChooser& files;
    LibrarianState& state;

    mutable juce::SpinLock bankLock;   // the bank is written by the MIDI thread
    juce::MemoryBlock bank;      // the last complete bank received, assembled or read from a file
    bool writingBank = false;
    std::atomic<bool> hardwareConnected { false };   // written by the MIDI thread
    std::atomic<int> invalidSysexLength { 0 };       // written by the MIDI thread
    bool syncStarted = false;
    bool saveBankRequested = false, restoringBank = false;
    bool bankRequestHeld = false;  // asked for, but slots were still on their way
    int tickCount = 0;
    int restoreRetries = 0;
    bool bankDumpWaiting = false;  // a dump came while the last one was being written

    JUCE_DECLARE_WEAK_REFERENCEABLE (BankTransfer)
    JUCE_DECLARE_NON_COPYABLE (BankTransfer)
};
