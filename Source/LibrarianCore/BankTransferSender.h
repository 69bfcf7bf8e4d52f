#pragma once

#include <juce_core/juce_core.h>

/** How a bank transfer reaches the instrument: the MIDI output of the instance and its requests. */
class BankTransferSender
{
public:
    virtual ~BankTransferSender() = default;

    /** All notes off, on the instance's MIDI channel. */
    virtual void sendAllNotesOff() = 0;
    virtual void requestGlobalSettings() = 0;
    /** Asks for the whole bank and counts the bytes of the incoming SysEx from zero again. */
    virtual void requestBank() = 0;
    /** Sends a complete bank as one SysEx message. */
    virtual void sendBank (const juce::MemoryBlock& bank) = 0;

    /** Whether a message can reach the instrument now: the instance is active and its output open. */
    virtual bool canSend() const = 0;
    /** Whether bank slots are still on their way to the instrument (SEND, auto-send): a bank asked
        for or sent meanwhile would be mixed with them. */
    virtual bool isSendingSlots() const = 0;
    virtual bool isInstanceActive() const = 0;
    /** The bytes received so far of the SysEx message coming in. */
    virtual juce::int64 getSysexBytesReceived() const = 0;
};
