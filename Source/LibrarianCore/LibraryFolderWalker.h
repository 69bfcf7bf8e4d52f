#pragma once

#include "LibraryFolderTree.h"

#include <functional>
#include <memory>
#include <thread>

/** Walks the library's folders on a thread of its own, so that no one waits on the disk. A walk
    asked for while another runs follows it, once, for all the asks meanwhile. Destroying the
    walker stops a walk within a fraction of a second and never kills the thread: a thread held up
    in a call to the system longer than that is left to end by itself, and delivers nothing more. */
class LibraryFolderWalker
{
public:
    struct Walked
    {
        std::shared_ptr<const LibraryFolderTree> tree;
        int walkNumber = 0;      // of the last ask it answers
        bool complete = false;   // false: the upper levels of a walk that goes on
    };

    /** Called on the walker's thread, with the walker's lock held: it hands the tree on and asks
        the walker for nothing. The destructor waits for a delivery under way; none begins after. */
    using Delivery = std::function<void (const Walked&)>;
    /** How a walk is made; the library's own by default. */
    using Walk = std::function<LibraryFolderTree (const juce::File& root, const LibraryFolderTree::WalkControl&)>;

    /** The upper levels of a walk are delivered at most every `upperLevelsEveryMs`, from that long after its start. */
    LibraryFolderWalker (const juce::File& root, Delivery delivery, int upperLevelsEveryMs = 300, Walk walk = LibraryFolderTree::scan);
    ~LibraryFolderWalker();

    /** Asks for a walk of the folders as they are now; returns the ask's number, counting from 1. */
    int requestWalk();

    /** How long the destructor waits for a walk to end before leaving its thread to end by itself. */
    static constexpr int stopWaitMs = 250;

private:
    struct Shared;
    std::shared_ptr<Shared> shared;
    std::thread thread;

    static void run (std::shared_ptr<Shared> shared);
    static void walkOnce (Shared& shared, int walkNumber);

    JUCE_DECLARE_NON_COPYABLE (LibraryFolderWalker)
};
