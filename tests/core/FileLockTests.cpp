/*
 * Exercises the file lock between two holders in one process, between threads and between
 * processes. A lock lives as long as its object and reports held, busy or failed; a waiting time
 * may be given for a lock that is taken. The tests release it by ending a scope, by destroying the
 * holder or by killing the peer program, then check what the other side gets.
 */
#include <gtest/gtest.h>

#include "BankWriterPeerProcess.h"
#include "QuorFileLock.h"

#include <atomic>

namespace
{
    juce::File lockFolder()
    {
        auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("locks");
        folder.createDirectory();
        return folder;
    }

    /** Takes a lock on its own thread, waiting as long as asked, and tells how that ended. */
    struct LockTaker final : juce::Thread
    {
        // The thread starts in the constructor's body, when all members, including the two
        // atomics, are initialised, so run can use them at once.
        LockTaker (const juce::File& f, int wait) : juce::Thread ("lock taker"), file (f), waitMs (wait)    { startThread(); }
        // Asks the thread to exit and joins it while the members it uses still exist.
        ~LockTaker() override    { stopThread (60000); }

        void run() override
        {
            const QuorFileLock lock (file, waitMs);
            outcome = lock.getState();
            // Set last, so whoever sees this flag also sees the final outcome.
            ended = true;
        }

        const juce::File file;
        const int waitMs;
        std::atomic<QuorFileLock::State> outcome { QuorFileLock::State::failed };
        std::atomic<bool> ended { false };
    };

    bool waitUntil (const std::atomic<bool>& flag)
    {
        return testsupport::runMessageLoopUntil ([&] { return flag.load(); }, 60000);
    }
}

TEST (FileLock, TwoHoldersOfOneFileExcludeEachOtherEvenInOneProcess)
{
    const auto file = lockFolder().getChildFile (".bank.lock");
    const auto other = lockFolder().getChildFile (".other.lock");

    {
        const QuorFileLock first (file);
        ASSERT_TRUE (first.isHeld());
        EXPECT_TRUE (file.existsAsFile());

        EXPECT_EQ (QuorFileLock (file).getState(), QuorFileLock::State::busy);
        EXPECT_TRUE (QuorFileLock (other).isHeld()) << "another file is another lock";
    }

    EXPECT_TRUE (QuorFileLock (file).isHeld()) << "released with its holder";
    EXPECT_TRUE (file.existsAsFile()) << "the file stays for the next holder";
    // The folder "missing" is never created, so the lock file cannot be opened; that is told apart
    // from busy.
    EXPECT_EQ (QuorFileLock (lockFolder().getChildFile ("missing/.bank.lock")).getState(), QuorFileLock::State::failed);
}

TEST (FileLock, AWaitEndsWhenTheHolderLetsGoOrItsThreadIsAskedToStop)
{
    const auto file = lockFolder().getChildFile (".wait.lock");

    {
        // Held by pointer so that it can be released in mid-scope while the other thread waits.
        auto holder = std::make_unique<QuorFileLock> (file);
        LockTaker waiting (file, 60000);
        juce::Thread::sleep (50);
        EXPECT_FALSE (waiting.ended.load()) << "it waits while the lock is held";

        holder.reset();
        ASSERT_TRUE (waitUntil (waiting.ended));
        EXPECT_EQ (waiting.outcome.load(), QuorFileLock::State::held);
    }

    const QuorFileLock holder (file);
    // The wait of 600 s is far longer than the 60 s allowed below, so a timely end comes from the
    // stop request and not from the wait running out.
    LockTaker stopped (file, 600000);
    stopped.signalThreadShouldExit();
    ASSERT_TRUE (waitUntil (stopped.ended)) << "a thread asked to stop gives up its wait";
    EXPECT_EQ (stopped.outcome.load(), QuorFileLock::State::busy);
}

TEST (FileLock, AnotherProgramsLockHoldsUntilItsProcessDies)
{
    const auto file = lockFolder().getChildFile (".shared.lock");
    const auto held = lockFolder().getChildFile ("held");

    BankWriterPeerProcess peer ({ "hold", file.getFullPathName(), held.getFullPathName() });
    ASSERT_TRUE (peer.hasStarted());
    // The peer creates this file only after it holds the lock, so the check below cannot run too
    // early.
    ASSERT_TRUE (BankWriterPeerProcess::waitForFile (held));

    EXPECT_EQ (QuorFileLock (file).getState(), QuorFileLock::State::busy);

    // Killed while holding: the kernel lets go of the lock with the process.
    peer.kill();
    // The process may take a moment to die, so this attempt waits up to 30 s.
    EXPECT_TRUE (QuorFileLock (file, 30000).isHeld());
}
