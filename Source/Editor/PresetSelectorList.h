#pragma once

#include <juce_core/juce_core.h>
#include <optional>
#include <vector>

#include "FileIdentity.h"
#include "SysexReader.h"

/** The preset selector's list, free of GUI: the valid preset files of a folder in natural order,
    and the reading of one preset file that may be sent to the instrument. */
class PresetSelectorList
{
public:
    struct Entry
    {
        SysexReader preset;
        FileIdentity identity;   // of the file the preset was read from
    };

    /** The presets of the folder's ".syx" files (not recursive) that hold a complete preset dump,
        by file name in natural order; a file whose name is not text is left out. */
    static std::vector<Entry> findPresets (const juce::File& folder);

    /** The preset in `file`, only when the file is exactly one valid preset dump. */
    static std::optional<SysexReader> readValidPreset (const juce::File& file);

    /** The text a preset shows in the selector and the menus. */
    static juce::String displayName (const SysexReader& preset);

    /** The slot file of bank slot 0..15: "1-1.syx" .. "4-4.syx" in `bankFolder`. */
    static juce::File slotFile (const juce::File& bankFolder, int slot);

    /** The bank slot (0..15) of a slot file "1-1.syx" .. "4-4.syx" lying in `bankFolder`, or -1. */
    static int slotOfFile (const juce::File& file, const juce::File& bankFolder);
};
