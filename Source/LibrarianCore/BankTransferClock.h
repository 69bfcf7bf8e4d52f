#pragma once

/** The timers that drive a bank transfer. They belong to its owner, which calls
    BankTransfer::timerFired with the id whenever one of them fires. */
class BankTransferClock
{
public:
    virtual ~BankTransferClock() = default;

    /** Starts the timer, or restarts it with the new period when it runs. */
    virtual void startTransferTimer (int timerId, int periodMs) = 0;
    virtual void stopTransferTimer (int timerId) = 0;
};
