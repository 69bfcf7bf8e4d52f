/*
 * Works through a set of waiting slots with one dump on its way at a time. send adds to the set
 * and starts the poll timer if idle; pollFired watches the current dump, and once that has left,
 * is lost or times out, sendNextSlot takes the lowest waiting slot. When none is left, the timer
 * stops and the owner is told.
 */
#include "BankSlotSender.h"

namespace
{
    // 3000 / 20 = 150: the 150th poll that still finds the dump pending gives it up.
    constexpr int maxPolls = BankSlotSender::slotSentTimeoutMs / BankSlotSender::pollMs;
}

BankSlotSender::BankSlotSender (Owner& o, LibrarianState& s) : owner (o), state (s)
{
}

void BankSlotSender::send (Slots slots)
{
    waiting |= slots;

    if (isSending())
        return;

    owner.startPollTimer (pollMs);
    sendNextSlot();
}

void BankSlotSender::pollFired()
{
    if (! isSending())
        return;

    const auto delivery = owner.getDelivery (sentMark);

    if (delivery == QuorMidiConnection::Delivery::pending && ++pollsWaited < maxPolls)
        return;

    if (delivery == QuorMidiConnection::Delivery::sent)
        clearMarkOfSlotOnItsWay();

    slotOnItsWay = -1;
    sendNextSlot();
}

void BankSlotSender::clearMarkOfSlotOnItsWay()
{
    // Changed again while on its way: what the slot holds now has not been sent.
    if (state.getSlotChangeCount (slotOnItsWay) != changesWhenSent)
        return;

    state.setSlotModified (slotOnItsWay, false);
    state.storeSlotModified (slotOnItsWay, false);
}

void BankSlotSender::sendNextSlot()
{
    for (int slot = 0; slot < LibrarianState::numSlots; ++slot)
    {
        if (! waiting[(size_t) slot])
            continue;

        waiting.reset ((size_t) slot);
        // Taken before the file is read: a change made in between counts as not sent.
        const auto changes = state.getSlotChangeCount (slot);

        if (auto mark = owner.sendSlot (slot))
        {
            slotOnItsWay = slot;
            changesWhenSent = changes;
            sentMark = *mark;
            pollsWaited = 0;
            return;
        }
    }

    // Reached within send itself when none of the slots could be queued.
    owner.stopPollTimer();
    owner.slotSendingEnded();
}
