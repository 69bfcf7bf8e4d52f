#pragma once

#include "LibrarianState.h"
#include "QuorMidiConnection.h"

#include <bitset>
#include <optional>

/** The bank slots sent to the instrument one after the other, without the message thread ever
    waiting for a port: its owner's timer asks at each tick whether the slot on its way has left,
    clears that slot's mark (here and in the settings) once it has, then sends the next. A slot
    whose dump is lost, or has not left within slotSentTimeoutMs, stays marked, and so does a slot
    marked changed again while its dump was on its way: what it holds now has not been sent.
    Slots asked for while a sending runs join it, and a slot asked for again while its dump is on
    its way goes once more. It has no timer of its own.
    Message thread only. */
class BankSlotSender
{
public:
    using Slots = std::bitset<LibrarianState::numSlots>;

    /** How long a slot's dump may take to leave: a dump takes 0.14 s on the wire, behind at most
        a bank's 2.1 s. */
    static constexpr int slotSentTimeoutMs = 3000;
    static constexpr int pollMs = 20;

    /** The output, the timer and the end of a sending: its owner's. */
    class Owner
    {
    public:
        virtual ~Owner() = default;

        /** Queues the slot's dump on the output; nothing when the slot cannot be sent. */
        virtual std::optional<QuorMidiConnection::SentMark> sendSlot (int slot) = 0;
        virtual QuorMidiConnection::Delivery getDelivery (const QuorMidiConnection::SentMark& mark) const = 0;
        /** The timer that calls pollFired() every periodMs. */
        virtual void startPollTimer (int periodMs) = 0;
        virtual void stopPollTimer() = 0;
        /** Every slot asked for has left or been given up: the marks say which. */
        virtual void slotSendingEnded() = 0;
    };

    /** Both outlive the sender. */
    BankSlotSender (Owner& owner, LibrarianState& state);

    /** Adds the slots to those to send, and starts sending unless a sending runs. */
    void send (Slots slots);
    void pollFired();
    bool isSending() const noexcept    { return slotOnItsWay >= 0; }

private:
    void clearMarkOfSlotOnItsWay();
    void sendNextSlot();

    Owner& owner;
    LibrarianState& state;
    Slots waiting;
    int slotOnItsWay = -1;
    juce::uint32 changesWhenSent = 0;   // the slot's change count when its dump was read
    QuorMidiConnection::SentMark sentMark;
    int pollsWaited = 0;
};
