#pragma once

#include <juce_core/juce_core.h>
#include <atomic>
#include <string>
#include <vector>

/** The entries of a folder, read from the system as bytes. JUCE's own directory scanner sizes
    a name by its text and then copies its bytes, so a name holding a stray byte (0x80, an
    overlong sequence) overruns the heap there: every folder the program lists goes through here.
    A name that is not text is counted and left out, never listed under a name that leads elsewhere.
    A listing told to stop (through `stopRequested`, set from another thread) ends at the next entry
    with the entries read so far. */
class QuorFolderListing
{
public:
    enum class Kind { files, folders };            // regular files or folders, links followed
    enum class Hidden { listed, leftOut };         // names starting with a dot
    enum class Depth { thisFolder, subfolders };   // linked folders are not descended into

    QuorFolderListing (const juce::File& folder, Kind kind, Hidden hidden, Depth depth = Depth::thisFolder,
                       const std::atomic<bool>* stopRequested = nullptr);

    /** In the order the system gives them. */
    const juce::Array<juce::File>& getEntries() const & noexcept    { return entries; }
    /** Taken from a listing that is gone at the end of the expression (the range of a loop). */
    juce::Array<juce::File> getEntries() && noexcept                { return std::move (entries); }
    /** Whether the entry at `index` of getEntries() is a symbolic link, as the listing read it. */
    bool isLink (int index) const noexcept                          { return links[(size_t) index]; }
    /** Entries of any kind left out because no text names them. */
    int getNumUnreadableNames() const noexcept                      { return (int) unreadablePaths.size(); }
    /** Their paths as the system gives them, in bytes: for the system's own calls, never for JUCE's. */
    const std::vector<std::string>& getUnreadablePaths() const noexcept    { return unreadablePaths; }

    /** Whether a path as the system gives it, in bytes, is a text that leads back to the same bytes. */
    static bool survivesAsText (const std::string& rawPath);

    /** The entry `name` of `folder`, whatever the name begins with: JUCE's getChildFile takes a
        name beginning with "~" for a path from a home folder and one beginning with "/" for a
        path from the system's root. `name` is one file name, never a path. */
    static juce::File entryNamed (const juce::File& folder, const juce::String& name);

private:
    juce::Array<juce::File> entries;
    std::vector<std::string> unreadablePaths;
    std::vector<bool> links;

    template <typename Iterator>
    void collect (Iterator entry, Kind kind, Hidden hidden, const std::atomic<bool>* stopRequested);
};
