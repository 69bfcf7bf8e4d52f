#include "LibraryFolderWalker.h"

#include <chrono>
#include <condition_variable>
#include <dlfcn.h>
#include <mutex>

struct LibraryFolderWalker::Shared
{
    Shared (const juce::File& folder, Delivery delivery, int upperLevelsEveryMs, Walk walkToMake)
        : root (folder), deliver (std::move (delivery)), upperLevelsEvery (upperLevelsEveryMs), walk (std::move (walkToMake))
    {
    }

    const juce::File root;
    const Delivery deliver;
    const std::chrono::milliseconds upperLevelsEvery;
    const Walk walk;

    std::atomic<bool> stopRequested { false };
    std::mutex lock;
    std::condition_variable wake, ended;
    int walksAskedFor = 0;   // these two under the lock
    bool finished = false;

    /** Delivers unless the walker is being destroyed: once it is, nothing more goes out. */
    void deliverUnlessStopped (const Walked& walked)
    {
        std::lock_guard<std::mutex> guard (lock);

        if (! stopRequested)
            deliver (walked);
    }
};

namespace
{
    /** A thread left to end by itself still runs this library's code: the library stays loaded
        until the process ends, though a host may unload the plug-in before. */
    void keepThisCodeLoaded()
    {
        static const char anchor = 0;
        Dl_info info;

        if (dladdr (&anchor, &info) != 0 && info.dli_fname != nullptr)
            dlopen (info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    }
}

LibraryFolderWalker::LibraryFolderWalker (const juce::File& root, Delivery delivery, int upperLevelsEveryMs, Walk walk)
    : shared (std::make_shared<Shared> (root, std::move (delivery), upperLevelsEveryMs, std::move (walk))),
      thread (run, shared)
{
}

LibraryFolderWalker::~LibraryFolderWalker()
{
    std::unique_lock<std::mutex> guard (shared->lock);
    shared->stopRequested = true;
    shared->wake.notify_all();
    const bool ended = shared->ended.wait_for (guard, std::chrono::milliseconds (stopWaitMs), [this] { return shared->finished; });
    guard.unlock();

    if (ended)
    {
        thread.join();
        return;
    }

    // Held up in the system (a folder on a stalled network share): waiting longer would freeze
    // the host, killing the thread would end it.
    keepThisCodeLoaded();
    thread.detach();
}

int LibraryFolderWalker::requestWalk()
{
    std::lock_guard<std::mutex> guard (shared->lock);
    const auto number = ++shared->walksAskedFor;
    shared->wake.notify_all();
    return number;
}

void LibraryFolderWalker::run (std::shared_ptr<Shared> shared)
{
    juce::Thread::setCurrentThreadName ("Library folders");

    for (int walked = 0;;)
    {
        int number;

        {
            std::unique_lock<std::mutex> guard (shared->lock);
            shared->wake.wait (guard, [&] { return shared->stopRequested || shared->walksAskedFor > walked; });

            if (shared->stopRequested)
                break;

            // One walk answers every ask made so far.
            number = shared->walksAskedFor;
        }

        walkOnce (*shared, number);
        walked = number;
    }

    std::lock_guard<std::mutex> guard (shared->lock);
    shared->finished = true;
    shared->ended.notify_all();
}

void LibraryFolderWalker::walkOnce (Shared& shared, int walkNumber)
{
    using Clock = std::chrono::steady_clock;
    auto lastDelivered = Clock::now();

    LibraryFolderTree::WalkControl control;
    control.stopRequested = &shared.stopRequested;
    control.levelWalked = [&] (const LibraryFolderTree& upperLevels)
    {
        // Copied and shown only now and then: a fast walk shows its whole tree at once.
        if (Clock::now() - lastDelivered < shared.upperLevelsEvery)
            return;

        shared.deliverUnlessStopped ({ std::make_shared<const LibraryFolderTree> (upperLevels), walkNumber, false });
        lastDelivered = Clock::now();
    };

    auto tree = shared.walk (shared.root, control);
    shared.deliverUnlessStopped ({ std::make_shared<const LibraryFolderTree> (std::move (tree)), walkNumber, true });
}
