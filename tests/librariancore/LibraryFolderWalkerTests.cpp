/*
 * Runs LibraryFolderWalker on deep, endless and stalled walks and checks what its thread delivers.
 * Deliveries records each result under its mutex while the test thread waits on its condition
 * variable, and HeldWalk replaces the scan with one that blocks until released, so a test can act
 * in the middle of a walk. Both hand out callbacks that capture a raw this, so they are declared
 * before the walker and must outlive its thread's use of them.
 */
#include <gtest/gtest.h>

#include "FolderFixtures.h"
#include "LibraryFolderWalker.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
    // The waits end as soon as their condition holds, so a passing test does not spend this time.
    constexpr auto generous = std::chrono::seconds (120);

    juce::File home()    { return juce::File::getSpecialLocation (juce::File::userHomeDirectory); }

    /** What a walker delivered, as its thread delivered it. */
    struct Deliveries
    {
        std::mutex lock;
        std::condition_variable arrived;
        std::vector<LibraryFolderWalker::Walked> walked;

        LibraryFolderWalker::Delivery recorder()
        {
            return [this] (const LibraryFolderWalker::Walked& w)
            {
                std::lock_guard<std::mutex> guard (lock);
                walked.push_back (w);
                arrived.notify_all();
            };
        }

        /** Waits, with a deadline that only a hang reaches, until `enough` holds. */
        template <typename Predicate>
        bool waitUntil (Predicate enough)
        {
            std::unique_lock<std::mutex> guard (lock);
            // The predicate runs with the lock held and reads the vector directly. It must not
            // call count(), which would lock the same mutex again.
            return arrived.wait_for (guard, generous, [&] { return enough (walked); });
        }

        size_t count()
        {
            std::lock_guard<std::mutex> guard (lock);
            return walked.size();
        }
    };

    bool anyComplete (const std::vector<LibraryFolderWalker::Walked>& walked)
    {
        for (auto& w : walked)
            if (w.complete)
                return true;

        return false;
    }

    /** Levels below the tree's top. */
    int depthOf (const LibraryFolderTree& tree)
    {
        // A tree without subfolders has depth 0, and a chain of three folders below the top has
        // depth 3. The recursion goes one call deeper for each level.
        int depth = 0;

        for (auto& subfolder : tree.getSubfolders())
            depth = std::max (depth, 1 + depthOf (subfolder));

        return depth;
    }

    /** Ends when the shared pointer it holds is the last one: the walker's thread has let go of its delivery. */
    bool waitForLastHolder (const std::shared_ptr<int>& token)
    {
        const auto deadline = std::chrono::steady_clock::now() + generous;

        // A count of 1 means that only the test's own pointer is left. It is polled because a
        // shared_ptr offers nothing to wait on.
        while (token.use_count() > 1)
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;

            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }

        return true;
    }

    /** A walk that holds its thread, as a call to a stalled file system would, until released. */
    struct HeldWalk
    {
        std::mutex lock;
        std::condition_variable changed;
        int walksBegun = 0;
        bool released = false, heldToTheEnd = false;

        LibraryFolderWalker::Walk walk()
        {
            // The WalkControl is left unnamed and unused, so this walk reacts to no stop request
            // and reports no levels.
            return [this] (const juce::File& root, const LibraryFolderTree::WalkControl&)
            {
                std::unique_lock<std::mutex> guard (lock);
                ++walksBegun;
                changed.notify_all();
                // The wait gives false only on a timeout, so heldToTheEnd becomes true when nobody
                // released the walk in time. The released flag is never reset, so later walks pass
                // straight through. The lock stays held during the scan that follows, and the
                // other methods block until that scan is done.
                heldToTheEnd = ! changed.wait_for (guard, generous, [this] { return released; });
                return LibraryFolderTree::scan (root);
            };
        }

        bool waitForWalksBegun (int count)
        {
            std::unique_lock<std::mutex> guard (lock);
            return changed.wait_for (guard, generous, [&] { return walksBegun >= count; });
        }

        bool wasHeldToTheEnd()
        {
            std::lock_guard<std::mutex> guard (lock);
            return heldToTheEnd;
        }

        int walks()
        {
            std::lock_guard<std::mutex> guard (lock);
            return walksBegun;
        }

        void release()
        {
            std::lock_guard<std::mutex> guard (lock);
            released = true;
            changed.notify_all();
        }
    };
}

TEST (LibraryFolderWalker, WalksATwoThousandDeepChainWhole)
{
    constexpr int depth = 2000;
    const auto root = home().getChildFile ("c");
    const auto deepest = folderfixtures::makeChain (root, depth);
    ASSERT_TRUE (deepest.isDirectory()) << "the system takes paths of " << deepest.getFullPathName().length() << " bytes";

    Deliveries deliveries;
    LibraryFolderWalker walker (root, deliveries.recorder());
    EXPECT_EQ (walker.requestWalk(), 1);
    ASSERT_TRUE (deliveries.waitUntil (anyComplete));

    const auto& whole = *deliveries.walked.back().tree;
    EXPECT_TRUE (deliveries.walked.back().complete);
    EXPECT_EQ (deliveries.walked.back().walkNumber, 1);
    EXPECT_EQ (depthOf (whole), depth);

    auto* level = &whole;

    // Goes down through the only child of each folder and builds the expected path one link at a
    // time. The loop ends at the folder without subfolders, which is then compared with deepest.
    for (auto expected = root; ! level->getSubfolders().empty(); level = &level->getSubfolders().front())
    {
        ASSERT_EQ (level->getFolder(), expected);
        ASSERT_EQ (level->getSubfolders().size(), 1u);
        expected = expected.getChildFile (folderfixtures::chainLink);
    }

    EXPECT_EQ (level->getFolder(), deepest);

    // Whatever was shown before the end was the chain's upper part.
    for (size_t i = 0; i + 1 < deliveries.walked.size(); ++i)
    {
        // The loop leaves out the last delivery, the complete one, and does not run at all if that
        // is the only one.
        EXPECT_FALSE (deliveries.walked[i].complete);
        EXPECT_LT (depthOf (*deliveries.walked[i].tree), depth);
    }
}

TEST (LibraryFolderWalker, ShowsTheUpperLevelsOfAnEndlessWalkAndStopsItWhenDestroyed)
{
    const auto root = home().getChildFile ("Library");
    ASSERT_TRUE (root.getChildFile ("Pads").createDirectory());
    ASSERT_TRUE (folderfixtures::makeEndlessTree (home().getChildFile ("Samples")).createSymbolicLink (root.getChildFile ("Samples"), false));

    Deliveries deliveries;
    auto token = std::make_shared<int> (0);
    // The callback holds a copy of token, so the use count stays above 1 while a copy of the
    // callback exists.
    auto walker = std::make_unique<LibraryFolderWalker> (root, [token, record = deliveries.recorder()] (const LibraryFolderWalker::Walked& w) { record (w); }, 50);
    walker->requestWalk();
    // This walk has no end to wait for, so the test waits for depth instead: Samples, a or b below
    // it, and one level more.
    ASSERT_TRUE (deliveries.waitUntil ([] (auto& walked) { return ! walked.empty() && depthOf (*walked.back().tree) >= 3; }));

    {
        // The walk is still running and may add deliveries, so the vector is read under the lock.
        // The block gives the lock back before the walker is destroyed, because a delivery under
        // way needs the same mutex to finish.
        std::lock_guard<std::mutex> guard (deliveries.lock);
        const auto& last = *deliveries.walked.back().tree;
        ASSERT_EQ (last.getSubfolders().size(), 2u);
        EXPECT_EQ (last.getSubfolders()[0].getFolder().getFileName(), "Pads");
        EXPECT_EQ (last.getSubfolders()[1].getSubfolders().size(), 2u) << "a and b below Samples";

        for (auto& w : deliveries.walked)
            EXPECT_FALSE (w.complete);
    }

    walker.reset();
    // Counted once the destructor has returned and again when the last copy of the callback is
    // gone, so a delivery in between would show as a higher count.
    const auto delivered = deliveries.count();
    EXPECT_TRUE (waitForLastHolder (token)) << "the walk never ended";
    EXPECT_EQ (deliveries.count(), delivered) << "nothing is delivered once the walker is gone";
}

TEST (LibraryFolderWalker, LeavesAThreadHeldUpInTheSystemToEndByItselfAndDeliversNothingMore)
{
    HeldWalk held;
    Deliveries deliveries;
    auto token = std::make_shared<int> (0);
    auto walker = std::make_unique<LibraryFolderWalker> (home(), [token, record = deliveries.recorder()] (const LibraryFolderWalker::Walked& w) { record (w); },
                                                         300, held.walk());
    walker->requestWalk();
    ASSERT_TRUE (held.waitForWalksBegun (1));

    // The walk is still blocked here, as release() comes later. A destructor that joined the
    // thread would sit out the full wait and leave heldToTheEnd true.
    walker.reset();
    EXPECT_FALSE (held.wasHeldToTheEnd()) << "the destructor waited for the held walk";

    held.release();
    // The thread still uses held and deliveries after the walker is gone, so this wait also keeps
    // them alive until it has let go of the callback.
    EXPECT_TRUE (waitForLastHolder (token)) << "the thread never ended";
    EXPECT_EQ (deliveries.count(), 0u);
}

TEST (LibraryFolderWalker, AsksDuringAWalkMakeOneWalkAfterIt)
{
    HeldWalk held;
    Deliveries deliveries;
    LibraryFolderWalker walker (home(), deliveries.recorder(), 300, held.walk());

    EXPECT_EQ (walker.requestWalk(), 1);
    ASSERT_TRUE (held.waitForWalksBegun (1));
    // Both requests come while walk 1 is held. They get the numbers 2 and 3 but share one walk,
    // which is delivered with the number of the latest request, 3.
    EXPECT_EQ (walker.requestWalk(), 2);
    EXPECT_EQ (walker.requestWalk(), 3);
    held.release();

    ASSERT_TRUE (deliveries.waitUntil ([] (auto& walked) { return walked.size() >= 2; }));
    std::this_thread::sleep_for (std::chrono::milliseconds (200));   // room for a walk too many

    std::lock_guard<std::mutex> guard (deliveries.lock);
    ASSERT_EQ (deliveries.walked.size(), 2u);
    EXPECT_EQ (deliveries.walked[0].walkNumber, 1);
    EXPECT_EQ (deliveries.walked[1].walkNumber, 3);
    EXPECT_TRUE (deliveries.walked[0].complete && deliveries.walked[1].complete);
    EXPECT_EQ (held.walks(), 2);
}
