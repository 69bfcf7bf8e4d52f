/*
 * Lists, orders, copies, moves and renames preset files. A listing collects file names first, then
 * reads identities and dumps, drops the rows that could not be read and sorts the rest; long lists
 * share the reading and sorting among threads that are joined before the result is used. The
 * copying methods all end in copyWithoutReplacing, which picks a free name before it writes, and a
 * rename ends in moveWithoutReplacing. Operations on several files carry on after a failure and
 * collect the names that failed.
 */
#include "LibraryFiles.h"

#include "LibraryCopyName.h"
#include "QuorFileManager.h"
#include "QuorFileReader.h"
#include "QuorFileWriter.h"
#include "QuorFolderListing.h"
#include "SysexReader.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <thread>

#if JUCE_LINUX
 #include <cerrno>
 #include <cstdio>
 #include <fcntl.h>
#endif

namespace
{
    bool isPresetFileName (const juce::File& file)
    {
        // The length leaves out a file called just ".syx", whose four characters are all
        // extension.
        return file.hasFileExtension ("syx") && file.getFileName().length() > 4;
    }

    /** Whether an entry left out because its path is not text is a preset file a listing would
        show: looked at through the system, on its bytes, as JUCE cannot name it. */
    bool wouldListRawPath (const std::string& rawPath)
    {
        const std::filesystem::path path (rawPath);
        const auto name = path.filename().native();
        // The same rule as isPresetFileName, counted in bytes: a name of four bytes or fewer gets
        // an empty extension and is not counted.
        auto extension = name.size() > 4 ? name.substr (name.size() - 4) : std::string();

        for (auto& c : extension)
            c = (char) std::tolower ((unsigned char) c);

        std::error_code error;

        return extension == ".syx"
            && std::filesystem::is_regular_file (path, error)
            && std::filesystem::file_size (path, error) == (std::uintmax_t) SysexReader::dumpSize;
    }

    /** std::sort, with the two halves sorted at once for long lists, then merged. */
    template <typename Item, typename Less>
    void sortInTwoHalves (std::vector<Item>& items, Less less)
    {
        if (items.size() < 2048)
            return std::sort (items.begin(), items.end(), less);

        // The threads work on separate halves of the vector, but both call `less` at the same
        // time, so it must not change anything they share.
        const auto middle = items.begin() + (std::ptrdiff_t) (items.size() / 2);
        std::thread firstHalf ([&] { std::sort (items.begin(), middle, less); });
        std::sort (middle, items.end(), less);
        firstHalf.join();
        std::inplace_merge (items.begin(), middle, items.end(), less);
    }

    bool readPresetDump (const juce::File& file, juce::MemoryBlock& dump)
    {
        // The size is compared after reading too, so a file shorter than a dump is refused even
        // when the read itself succeeds.
        return QuorFileReader::read (file, SysexReader::dumpSize, dump) && dump.getSize() == (size_t) SysexReader::dumpSize;
    }

    // Thousands of small reads: for long lists a few helper threads share them.
    void readDumps (std::vector<LibraryFiles::ListedPreset>& listed)
    {
        // One share for each full 256 files, from 1 to 4: 511 files stay on this thread, 600 make
        // two shares, 1024 or more make four.
        const size_t numShares = juce::jlimit<size_t> (1, 4, listed.size() / 256);
        // Chars rather than bools: std::vector<bool> packs its flags into shared bytes, which
        // threads could not write at the same time.
        std::vector<char> read (listed.size(), 0);

        const auto readShare = [&] (size_t first)
        {
            // Each share steps over the others' rows, so no two threads touch the same one: with
            // three shares, the second takes rows 1, 4, 7 and so on.
            for (size_t i = first; i < listed.size(); i += numShares)
            {
                // Taken first: a file replaced meanwhile then fails the row's check rather than passing it.
                listed[i].identity = FileIdentity::of (listed[i].file);
                read[i] = listed[i].identity.isKnown() && readPresetDump (listed[i].file, listed[i].dump) ? 1 : 0;
            }
        };

        std::vector<std::thread> helpers;

        for (size_t first = 1; first < numShares; ++first)
            helpers.emplace_back (readShare, first);

        // The calling thread takes the first share itself. The helpers use this function's locals
        // by reference, so they must be joined before it goes on.
        readShare (0);

        for (auto& helper : helpers)
            helper.join();

        // Closes the gaps in place and keeps the order: with rows 0 and 2 read and row 1 not, row
        // 2 moves to index 1 and two rows are kept.
        size_t kept = 0;

        for (size_t i = 0; i < listed.size(); ++i)
        {
            if (read[i] == 0)
                continue;

            // Until the first gap a row is already in its place and must not be moved onto itself.
            if (kept != i)
                listed[kept] = std::move (listed[i]);

            ++kept;
        }

        listed.resize (kept);
    }
}

//==============================================================================
LibraryFiles::Listing LibraryFiles::listPresets (const juce::File& folder, bool recursive)
{
    Listing listing;
    const QuorFolderListing files (folder, QuorFolderListing::Kind::files, QuorFolderListing::Hidden::listed,
                                   recursive ? QuorFolderListing::Depth::subfolders : QuorFolderListing::Depth::thisFolder);
    const auto& unreadable = files.getUnreadablePaths();
    listing.numUnreadableNames = (int) std::count_if (unreadable.begin(), unreadable.end(), wouldListRawPath);

    for (auto& file : files.getEntries())
        if (isPresetFileName (file))
            listing.presets.push_back ({ file.getFileName(), file, {}, {} });

    readDumps (listing.presets);

    // FileSorter's order, on names taken once rather than at every comparison.
    sortInTwoHalves (listing.presets, [] (const ListedPreset& a, const ListedPreset& b)
    {
        return a.fileName.compareNatural (b.fileName, false) < 0;
    });

    return listing;
}

bool LibraryFiles::canList (const juce::File& file)
{
    return file.existsAsFile() && isPresetFileName (file) && file.getSize() == SysexReader::dumpSize;
}

void LibraryFiles::sortRows (juce::XmlElement& rows, const juce::String& attribute, bool forwards)
{
    // Each value is read once, not at every comparison.
    struct Keyed
    {
        juce::String key;
        juce::XmlElement* item;
    };

    std::vector<Keyed> keyed;

    for (auto* item : rows.getChildIterator())
        keyed.push_back ({ item->getStringAttribute (attribute), item });

    const int direction = forwards ? 1 : -1;

    sortInTwoHalves (keyed, [direction] (const Keyed& a, const Keyed& b)
    {
        // Turning the sign reverses the order while equal keys still give 0, so neither comes
        // before the other, as std::sort requires.
        return a.key.compareNatural (b.key, false) * direction < 0;
    });

    // Taking the first child and putting children in front are the list's constant-time moves.
    while (auto* first = rows.getFirstChildElement())
        rows.removeChildElement (first, false);

    // Runs from the last row to the first because each is put in front: a, b, c go in as c, b, a.
    // The rows were taken out without being deleted, so the pointers still hold.
    for (auto row = keyed.rbegin(); row != keyed.rend(); ++row)
        rows.prependChildElement (row->item);
}

//==============================================================================
bool LibraryFiles::copyWithoutReplacing (const juce::File& source, const juce::File& firstCandidate)
{
    const auto target = LibraryCopyName::freeTarget (firstCandidate.getParentDirectory(), firstCandidate, source.getFileExtension());
    juce::MemoryBlock data;

    // The source is read completely first, so a failed read ends here and creates no target.
    return QuorFileReader::read (source, SysexReader::largestPresetFile, data)
        && QuorFileWriter::replaceWithData (target, data.getData(), data.getSize());
}

bool LibraryFiles::copyIn (const juce::File& source, const juce::File& folder, const juce::String& baseName)
{
    auto base = juce::File::createLegalFileName (baseName);

    if (base.isEmpty())
        base = "Untitled";

    // Only the first candidate is sure to end in ".syx"; a numbered copy name takes the source's
    // own extension.
    return copyWithoutReplacing (source, QuorFolderListing::entryNamed (folder, base + ".syx"));
}

juce::StringArray LibraryFiles::paste (const juce::StringArray& paths, const juce::File& folder)
{
    juce::StringArray failed;

    for (auto& path : paths)
    {
        // An empty path is passed over and not reported as a failure.
        if (path.isEmpty())
            continue;

        const juce::File source (path);

        if (! copyWithoutReplacing (source, QuorFolderListing::entryNamed (folder, source.getFileName())))
            failed.add (source.getFileName());
    }

    return failed;
}

juce::StringArray LibraryFiles::copyLibraryFiles (const juce::Array<juce::File>& files, const juce::File& folder)
{
    juce::StringArray failed;

    // The order of the checks separates skipped from failed: only a file that exists, lies in
    // another folder and could not be copied is reported.
    for (auto& file : files)
        if (file.existsAsFile() && file.getParentDirectory() != folder && ! copyIn (file, folder, file.getFileNameWithoutExtension()))
            failed.add (file.getFileName());

    return failed;
}

bool LibraryFiles::moveWithoutReplacing (const juce::File& source, const juce::File& target)
{
    if (! source.exists() || target.exists())
        return false;

   #if JUCE_LINUX
    // One call that refuses an existing target, so nothing that appeared meanwhile is replaced.
    if (::renameat2 (AT_FDCWD, source.getFullPathName().toRawUTF8(), AT_FDCWD, target.getFullPathName().toRawUTF8(), RENAME_NOREPLACE) == 0)
        return true;

    // Only another file system, or a system that does not support the call or its flag, leads to
    // the plain move below. Other errors, an existing target among them, end the move here.
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS)
        return false;
   #endif

    // JUCE's moveFileTo deletes a file already at the target, so the target is looked at again
    // just before.
    return ! target.exists() && source.moveFileTo (target);
}

juce::StringArray LibraryFiles::moveToTrash (const juce::Array<juce::File>& files, QuorFileManager& fileManager)
{
    juce::StringArray failed;

    for (auto& file : files)
        if (! fileManager.moveToTrash (file))
            failed.add (file.getFileName());

    return failed;
}

//==============================================================================
juce::File LibraryFiles::renameTarget (const juce::File& file, const juce::String& legalName)
{
    return QuorFolderListing::entryNamed (file.getParentDirectory(), legalName + ".syx");
}

LibraryFiles::Renaming LibraryFiles::renamePreset (const juce::File& file, const juce::String& legalName, SysexReader& renamed)
{
    // Looked at before anything is written, so a taken name leaves the file as it was. Renaming a
    // preset to the file name it already has counts as taken too.
    const auto target = renameTarget (file, legalName);

    // A folder of that name is as much in the way as a file.
    if (target.exists())
        return Renaming::nameTaken;

    if (! renamed.writePresetToFile (file))
        return Renaming::notWritten;

    // The new content is already in the file by now, so after notMoved the renamed preset sits
    // under its old file name.
    return moveWithoutReplacing (file, target) ? Renaming::renamed : Renaming::notMoved;
}
