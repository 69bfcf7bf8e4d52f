#include "BankTransfer.h"

#include "BankDump.h"

namespace
{
    constexpr int lastTimeOutTick = 10;        // the eleventh firing of the progress timer ends a silent transfer
    constexpr int restoreSendTick = 1;         // the restore timer sends the bank file on its second firing
    constexpr int restoreRetrieveTick = 20;    // and retrieves the bank on its twenty-first
}

BankTransfer::BankTransfer (Context context)
    : clock (context.clock), sender (context.sender), listener (context.listener), files (context.files),
      state (context.state) {}

//==============================================================================
void BankTransfer::connect()
{
    listener.connectionReset();
    hardwareConnected = false;
    sender.sendAllNotesOff();
    sender.requestGlobalSettings();
}

void BankTransfer::retrieve()
{
    // The folder is being rewritten from the last dump: a second retrieve would race it.
    if (writingBank)
        return endRestore();

    syncStarted = true;
    connect();
    listener.retrieveStarted();
    clock.startTransferTimer (retrieveTimer, 1000);
}

void BankTransfer::retrieveAfterAnswer()
{
    clock.stopTransferTimer (retrieveTimer);

    if (hardwareConnected.load())
    {
        listener.bankRequested();
        requestBankWithProgress();
    }
    else
    {
        listener.instrumentUnreachable();
        endRestore();
    }

    if (auto invalid = invalidSysexLength.load(); invalid > 0)
        listener.invalidGlobalDumpReported (invalid);
}

void BankTransfer::requestBankWithProgress()
{
    tickCount = 0;
    clock.startTransferTimer (progressTimer, 1000);
    bankRequestHeld = true;
    requestHeldBank();
}

void BankTransfer::requestHeldBank()
{
    // Slots reaching the instrument after the request would be missing from the bank that comes
    // back, and that bank overwrites their files: the request waits for the last of them.
    if (! bankRequestHeld || sender.isSendingSlots())
        return;

    bankRequestHeld = false;
    sender.requestBank();
}

void BankTransfer::stopProgress()
{
    clock.stopTransferTimer (progressTimer);
    tickCount = 0;
    bankRequestHeld = false;
}

void BankTransfer::progressTick()
{
    using Transfer = BankTransferListener::Transfer;
    listener.transferWaiting (restoringBank ? Transfer::restore : saveBankRequested ? Transfer::save : Transfer::retrieve);

    // The time-out counts from the request.
    if (bankRequestHeld)
        return requestHeldBank();

    // The first three firings only show what is awaited.
    if (tickCount < 3)
    {
        ++tickCount;
        return;
    }

    listener.transferProgressed (juce::jlimit (0.0, 1.0, (double) sender.getSysexBytesReceived() / (double) BankDump::size));

    if (tickCount++ >= lastTimeOutTick)
        transferTimedOut();
}

void BankTransfer::transferTimedOut()
{
    const auto retry = restoringBank && restoreRetries < maxRestoreRetries;
    endTransfer();

    if (retry)
    {
        ++restoreRetries;
        retrieve();
        return;
    }

    endRestore();
    listener.bankNeverArrived();
}

void BankTransfer::endTransfer()
{
    listener.transferEnded();
    saveBankRequested = false;
    stopProgress();
}

void BankTransfer::endRestore()
{
    restoringBank = false;
    restoreRetries = 0;
}

void BankTransfer::cancel()
{
    for (auto id : { retrieveTimer, progressTimer, saveDialogTimer, restoreTimer })
        clock.stopTransferTimer (id);

    endTransfer();
    endRestore();
}

//==============================================================================
void BankTransfer::save()
{
    if (writingBank)
        return;

    if (hardwareConnected.load())
    {
        saveBankRequested = true;
        listener.saveRequested();
        requestBankWithProgress();
    }
    else if (listener.countSlotFiles() == BankDump::numSlots)
    {
        saveOffline();
    }
}

void BankTransfer::saveOffline()
{
    storeBank (BankDump::assembleFromSlotFiles (listener.getBankFolder()));
    saveBankToFile();
}

void BankTransfer::openSaveDialog()
{
    listener.transferEnded();
    saveBankRequested = false;
    clock.stopTransferTimer (saveDialogTimer);
    saveBankToFile();
}

void BankTransfer::saveBankToFile()
{
    // The bank checked is the one written: another dump may come while the dialog is open.
    files.save (copyOfBank());
}

//==============================================================================
void BankTransfer::restore()
{
    saveBankRequested = false;
    listener.restorePreparing();

    if (hardwareConnected.load())
        chooseBankToRestore();
}

void BankTransfer::chooseBankToRestore()
{
    files.load ([safe = juce::WeakReference<BankTransfer> (this)] (const juce::MemoryBlock& loaded)
    {
        if (safe != nullptr)
            safe->restoreLoadedBank (loaded);
    });
}

void BankTransfer::restoreLoadedBank (const juce::MemoryBlock& loaded)
{
    restoringBank = true;
    restoreRetries = 0;
    listener.restoreStarted();
    storeBank (loaded);
    tickCount = 0;
    clock.startTransferTimer (restoreTimer, 250);
}

void BankTransfer::restoreTick()
{
    const auto t = tickCount;

    // The slots still to come would overwrite the restored bank on the instrument: it goes after the last.
    if (t == restoreSendTick && sender.isSendingSlots())
        return;

    if (t == restoreSendTick && ! sendRestoredBank())
    {
        clock.stopTransferTimer (restoreTimer);
        tickCount = 0;
        endRestore();
        listener.instrumentUnreachable();
        return;
    }

    if (t <= lastTimeOutTick)
    {
        tickCount = t + 1;
        return;
    }

    listener.transferWaiting (BankTransferListener::Transfer::restore);
    tickCount = t + 1;

    if (t < restoreRetrieveTick)
        return;

    tickCount = 0;
    clock.stopTransferTimer (restoreTimer);
    retrieve();
}

bool BankTransfer::sendRestoredBank()
{
    const auto restored = copyOfBank();

    // Only a checked bank file goes out, and only to an open output.
    if (! BankDump::isValid (restored) || ! sender.canSend())
        return false;

    sender.sendBank (restored);
    return true;
}

//==============================================================================
void BankTransfer::timerFired (int timerId)
{
    switch (timerId)
    {
        case retrieveTimer:     retrieveAfterAnswer(); break;
        case progressTimer:     progressTick(); break;
        case saveDialogTimer:   openSaveDialog(); break;
        case syncWarningTimer:  syncWarningTick(); break;
        case restoreTimer:      restoreTick(); break;
        default: break;
    }
}

void BankTransfer::checkSyncAfterGlobalDump()
{
    if (! syncStarted && listener.countSlotFiles() != BankDump::numSlots && sender.isInstanceActive())
        clock.startTransferTimer (syncWarningTimer, 3000);
}

void BankTransfer::syncWarningTick()
{
    if (syncStarted || listener.countSlotFiles() == BankDump::numSlots)
        return;

    syncNoticeGiven();
    listener.bankOutOfSync();
}

void BankTransfer::syncNoticeGiven()
{
    clock.stopTransferTimer (syncWarningTimer);
    syncStarted = true;
}

//==============================================================================
bool BankTransfer::globalDumpArrived (int size)
{
    hardwareConnected = true;
    // The older firmware's 522-byte dump connects but is not the bank layout the librarian expects.
    const auto expected = size == InstrumentProtocol::extendedGlobalDumpSize;
    invalidSysexLength = expected ? 0 : size;
    return expected;
}

void BankTransfer::slotDumpArrived()
{
    hardwareConnected = true;
}

bool BankTransfer::bankDumpArrived (const void* data, int size)
{
    hardwareConnected = true;

    if (! BankDump::isValid (data, (size_t) size))
    {
        invalidSysexLength = size;
        return false;
    }

    storeBank ({ data, (size_t) size });
    return true;
}

void BankTransfer::refuseBankDump()
{
    stopProgress();
    saveBankRequested = false;
    endRestore();
    listener.bankDumpRefused (invalidSysexLength.load());
}

void BankTransfer::writeReceivedBank()
{
    if (writingBank)
    {
        bankDumpWaiting = true;
        return;
    }

    writingBank = true;
    listener.writeBankFolder (copyOfBank());
}

void BankTransfer::bankFolderWritten (bool succeeded)
{
    writingBank = false;
    stopProgress();

    if (! succeeded)
    {
        saveBankRequested = false;
        endRestore();
        listener.bankFolderNotWritten();
    }
    else
    {
        state.setBankSyncedOnce (true);
        endRestore();
        listener.bankFolderWritten();
        sender.requestGlobalSettings();

        if (saveBankRequested)
            clock.startTransferTimer (saveDialogTimer, 1);
    }

    if (std::exchange (bankDumpWaiting, false))
        writeReceivedBank();
}

//==============================================================================
void BankTransfer::storeBank (juce::MemoryBlock newBank)
{
    // Swapped, so the MIDI thread neither allocates nor frees while it holds the lock.
    const juce::SpinLock::ScopedLockType hold (bankLock);
    bank.swapWith (newBank);
}

juce::MemoryBlock BankTransfer::copyOfBank() const
{
    const juce::SpinLock::ScopedLockType hold (bankLock);
    return bank;
}
