#include "QuorFolderListing.h"

#include <filesystem>

namespace
{
    bool isHidden (const std::filesystem::path& path)
    {
        const std::string name = path.filename().native();
        return ! name.empty() && name[0] == '.';
    }

    bool isOfKind (const std::filesystem::directory_entry& entry, QuorFolderListing::Kind kind)
    {
        std::error_code error;
        return kind == QuorFolderListing::Kind::files ? entry.is_regular_file (error) : entry.is_directory (error);
    }

    /** Well-formed UTF-8 only: JUCE takes an overlong sequence such as C0 AF for text, yet reads
        it as "/" wherever it looks at characters, so the name would split into another path. */
    bool isWellFormedUtf8 (const std::string& bytes)
    {
        for (size_t i = 0; i < bytes.size();)
        {
            const auto lead = (unsigned char) bytes[i];

            if (lead < 0x80)
            {
                ++i;
                continue;
            }

            // The second byte's range excludes overlong forms, surrogates and code points above U+10FFFF.
            size_t length = 0;
            unsigned char low = 0x80, high = 0xbf;

            if (lead >= 0xc2 && lead <= 0xdf)       length = 2;
            else if (lead == 0xe0)                  { length = 3; low = 0xa0; }
            else if (lead == 0xed)                  { length = 3; high = 0x9f; }
            else if (lead >= 0xe1 && lead <= 0xef)  length = 3;
            else if (lead == 0xf0)                  { length = 4; low = 0x90; }
            else if (lead == 0xf4)                  { length = 4; high = 0x8f; }
            else if (lead >= 0xf1 && lead <= 0xf3)  length = 4;
            else                                    return false;

            if (i + length > bytes.size())
                return false;

            const auto second = (unsigned char) bytes[i + 1];

            if (second < low || second > high)
                return false;

            for (size_t k = 2; k < length; ++k)
                if (((unsigned char) bytes[i + k] & 0xc0) != 0x80)
                    return false;

            i += length;
        }

        return true;
    }

    // A hidden folder left out is not descended into either.
    void skipSubtree (std::filesystem::recursive_directory_iterator& entry)    { entry.disable_recursion_pending(); }
    void skipSubtree (std::filesystem::directory_iterator&)                   {}
}

QuorFolderListing::QuorFolderListing (const juce::File& folder, Kind kind, Hidden hidden, Depth depth, const std::atomic<bool>* stopRequested)
{
    const std::filesystem::path path (folder.getFullPathName().toStdString());
    const auto options = std::filesystem::directory_options::skip_permission_denied;
    std::error_code error;

    if (depth == Depth::subfolders)
        collect (std::filesystem::recursive_directory_iterator (path, options, error), kind, hidden, stopRequested);
    else
        collect (std::filesystem::directory_iterator (path, options, error), kind, hidden, stopRequested);
}

template <typename Iterator>
void QuorFolderListing::collect (Iterator entry, Kind kind, Hidden hidden, const std::atomic<bool>* stopRequested)
{
    std::error_code error;

    for (; entry != Iterator(); entry.increment (error))
    {
        if (error || (stopRequested != nullptr && stopRequested->load (std::memory_order_relaxed)))
            break;

        const auto& rawPath = entry->path().native();

        if (hidden == Hidden::leftOut && isHidden (entry->path()))
        {
            skipSubtree (entry);
            continue;
        }

        if (! survivesAsText (rawPath))
        {
            unreadablePaths.push_back (rawPath);
            continue;
        }

        if (isOfKind (*entry, kind))
        {
            entries.add (juce::File (juce::String::fromUTF8 (rawPath.data(), (int) rawPath.size())));
            std::error_code unknownType;
            links.push_back (entry->is_symlink (unknownType));
        }
    }
}

bool QuorFolderListing::survivesAsText (const std::string& rawPath)
{
    // Text reads a stray byte as the end of the name or as part of another character, so such a
    // name would lead to another file, or to none.
    if (! isWellFormedUtf8 (rawPath))
        return false;

    const juce::File file (juce::String::fromUTF8 (rawPath.data(), (int) rawPath.size()));
    return file.getFullPathName().toStdString() == rawPath;
}

juce::File QuorFolderListing::entryNamed (const juce::File& folder, const juce::String& name)
{
    return juce::File (juce::File::addTrailingSeparator (folder.getFullPathName()) + name);
}
