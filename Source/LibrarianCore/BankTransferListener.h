#pragma once

#include <juce_core/juce_core.h>

/** What a bank transfer tells its owner, which shows it, and the little it asks of it. Every
    call comes on the message thread. */
class BankTransferListener
{
public:
    /** The transfer a waiting bank belongs to. */
    enum class Transfer { retrieve, save, restore };

    virtual ~BankTransferListener() = default;

    /** The instrument counts as unanswered until it answers again. */
    virtual void connectionReset() = 0;
    /** A retrieve asked whether the instrument answers. */
    virtual void retrieveStarted() = 0;
    /** The instrument answered a retrieve and its bank is asked for, once no bank slot is on its
        way any more: the bank folder is about to change. */
    virtual void bankRequested() = 0;
    /** The bank is asked for, to be saved to a file once it came. */
    virtual void saveRequested() = 0;
    /** The instrument did not answer, or cannot be reached: the transfer is over. */
    virtual void instrumentUnreachable() = 0;
    /** The last global-settings dump had a size the instrument does not send. */
    virtual void invalidGlobalDumpReported (int size) = 0;
    /** A tick while the bank is awaited. */
    virtual void transferWaiting (Transfer transfer) = 0;
    /** Part of the bank arrived: 0 to 1. */
    virtual void transferProgressed (double fraction) = 0;
    /** The transfer's progress has nothing more to show. */
    virtual void transferEnded() = 0;
    /** The instrument answered but never sent its bank, and no retry is left. */
    virtual void bankNeverArrived() = 0;
    /** A restore waits for the user's choice of a bank file. */
    virtual void restorePreparing() = 0;
    /** A bank file was read and is about to go to the instrument. */
    virtual void restoreStarted() = 0;
    /** A bank dump that is not a complete bank was refused; the bank folder keeps its files. */
    virtual void bankDumpRefused (int size) = 0;

    /** Writes a received bank into the bank folder; the owner answers with BankTransfer::bankFolderWritten. */
    virtual void writeBankFolder (const juce::MemoryBlock& bank) = 0;
    virtual void bankFolderWritten() = 0;
    virtual void bankFolderNotWritten() = 0;
    /** The instrument answered while the bank folder is incomplete, and no retrieve was started. */
    virtual void bankOutOfSync() = 0;

    /** The slot files the bank folder lists now. */
    virtual int countSlotFiles() const = 0;
    virtual juce::File getBankFolder() const = 0;
};
