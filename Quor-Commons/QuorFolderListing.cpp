#include "QuorFolderListing.h"

#include <filesystem>

namespace
{
    bool isHidden (const std::filesystem::path& path)
    {
        const auto& name = path.filename().native();
        return ! name.empty() && name[0] == '.';
    }

    bool isOfKind (const std::filesystem::directory_entry& entry, QuorFolderListing::Kind kind)
    {
        std::error_code error;
        return kind == QuorFolderListing::Kind::files ? entry.is_regular_file (error) : entry.is_directory (error);
    }

    // A hidden folder left out is not descended into either.
    void skipSubtree (std::filesystem::recursive_directory_iterator& entry)    { entry.disable_recursion_pending(); }
    void skipSubtree (std::filesystem::directory_iterator&)                   {}
}

QuorFolderListing::QuorFolderListing (const juce::File& folder, Kind kind, Hidden hidden, Depth depth)
{
    const std::filesystem::path path (folder.getFullPathName().toStdString());
    const auto options = std::filesystem::directory_options::skip_permission_denied;
    std::error_code error;

    if (depth == Depth::subfolders)
        collect (std::filesystem::recursive_directory_iterator (path, options, error), kind, hidden);
    else
        collect (std::filesystem::directory_iterator (path, options, error), kind, hidden);
}

template <typename Iterator>
void QuorFolderListing::collect (Iterator entry, Kind kind, Hidden hidden)
{
    std::error_code error;

    for (; entry != Iterator(); entry.increment (error))
    {
        if (error)
            break;

        const auto& rawPath = entry->path().native();

        if (hidden == Hidden::leftOut && isHidden (entry->path()))
        {
            skipSubtree (entry);
            continue;
        }

        if (! survivesAsText (rawPath))
        {
            ++numUnreadableNames;
            continue;
        }

        if (isOfKind (*entry, kind))
            entries.add (juce::File (juce::String::fromUTF8 (rawPath.data(), (int) rawPath.size())));
    }
}

bool QuorFolderListing::survivesAsText (const std::string& rawPath)
{
    // Text reads a stray byte as the end of the name or as part of another character, so such a
    // name would lead to another file, or to none.
    if (! juce::CharPointer_UTF8::isValidString (rawPath.data(), (int) rawPath.size()))
        return false;

    const juce::File file (juce::String::fromUTF8 (rawPath.data(), (int) rawPath.size()));
    return file.getFullPathName().toStdString() == rawPath;
}
