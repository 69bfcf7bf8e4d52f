#pragma once

#include <juce_core/juce_core.h>
#include <vector>

#include "FileIdentity.h"

class QuorFileManager;
class SysexReader;

/** The library's file work, free of GUI code: listing the presets of a folder, ordering the
    table's rows, and copying, renaming and trashing preset files without replacing anything.
    Operations on several files return the names of those that failed, for the caller to report. */
class LibraryFiles
{
public:
    struct ListedPreset
    {
        juce::String fileName;
        juce::File file;
        juce::MemoryBlock dump;
        FileIdentity identity;   // taken before the dump was read
    };

    struct Listing
    {
        std::vector<ListedPreset> presets;
        int numUnreadableNames = 0;   // preset files left out because no text names them
    };

    /** The preset files of `folder` (and of its subfolders when `recursive`; linked folders are
        not followed), with their dumps, in the natural order of their file names. A preset file
        whose path is not text (not UTF-8) is counted, never listed under a name that leads
        elsewhere; other entries whose names are not text (folders, other files) are not counted. */
    static Listing listPresets (const juce::File& folder, bool recursive);

    /** Whether a listing would show the file: a ".syx" file of a preset's size with a name before the extension. */
    static bool canList (const juce::File& file);

    /** Puts the children of `rows` in the natural order of `attribute`, ignoring case; rows that
        compare equal keep no particular order. */
    static void sortRows (juce::XmlElement& rows, const juce::String& attribute, bool forwards);

    /** Copies `source` to `firstCandidate`, or to the first free copy name beside it. */
    static bool copyWithoutReplacing (const juce::File& source, const juce::File& firstCandidate);
    /** Copies `source` into `folder` as "<baseName>.syx" (made legal, "Untitled" when empty) or a free copy name. */
    static bool copyIn (const juce::File& source, const juce::File& folder, const juce::String& baseName);
    /** Copies the files at `paths` into `folder` under their own names or free copy names. */
    static juce::StringArray paste (const juce::StringArray& paths, const juce::File& folder);
    /** Copies library files into `folder`; a file gone meanwhile or already there is skipped. */
    static juce::StringArray copyLibraryFiles (const juce::Array<juce::File>& files, const juce::File& folder);
    /** Moves a file or folder to `target`, failing rather than replacing anything there. */
    static bool moveWithoutReplacing (const juce::File& source, const juce::File& target);
    static juce::StringArray moveToTrash (const juce::Array<juce::File>& files, QuorFileManager& fileManager);

    enum class Renaming
    {
        renamed,
        nameTaken,
        notWritten,
        notMoved
    };

    /** The file a preset renamed to `legalName` goes to. */
    static juce::File renameTarget (const juce::File& file, const juce::String& legalName);
    /** Writes `renamed` (the preset under its new name) into `file`, then moves the file to its
        `renameTarget`; a file or folder of that name is in the way and is never replaced. */
    static Renaming renamePreset (const juce::File& file, const juce::String& legalName, SysexReader& renamed);
};
