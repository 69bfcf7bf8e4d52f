#pragma once

#include <juce_core/juce_core.h>
#include <cstdint>

/** Which file a path led to when it was looked at: its device and inode. A row keeps the identity
    of the file it listed, so that an action on the row can tell that the name now leads to
    another file (replaced, or renamed over) and leave that file alone. */
class FileIdentity
{
public:
    FileIdentity() = default;

    /** The file `file` names now, links followed; an unknown identity when there is none. */
    static FileIdentity of (const juce::File& file);

    bool isKnown() const noexcept    { return known; }

    /** True when `file` still names this very file; never for an unknown identity. */
    bool isStillAt (const juce::File& file) const;

    bool operator== (const FileIdentity& other) const noexcept;
    bool operator!= (const FileIdentity& other) const noexcept    { return ! operator== (other); }

private:
    FileIdentity (std::uint64_t deviceToUse, std::uint64_t inodeToUse) noexcept;

    std::uint64_t device = 0, inode = 0;
    bool known = false;
};
