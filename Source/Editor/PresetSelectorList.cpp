/*
 * Reads preset files into SysexReader objects and maps bank slots to their files and back. The
 * folder listing and the single-file read pass their bytes through the same validity check, so
 * bytes that fail it never become a preset. Both slot directions build on the one naming function,
 * so they cannot disagree.
 */
#include "PresetSelectorList.h"
#include "BankDump.h"
#include "LibraryFiles.h"
#include "PluginProcessor.h"
#include "QuorFileReader.h"

namespace
{
    std::optional<SysexReader> validPreset (const juce::MemoryBlock& bytes, const juce::File& file)
    {
        if (! PluginAudioProcessor::isValidPresetDump (static_cast<const juce::uint8*> (bytes.getData()), bytes.getSize()))
            return std::nullopt;

        SysexReader preset;
        preset.fillPresetFromMemory (bytes);
        preset.setFile (file);
        return preset;
    }
}

std::vector<PresetSelectorList::Entry> PresetSelectorList::findPresets (const juce::File& folder)
{
    std::vector<Entry> entries;

    // The library's listing: a name that is not text never becomes an entry for another file.
    for (const auto& listed : LibraryFiles::listPresets (folder, false).presets)
        if (auto preset = validPreset (listed.dump, listed.file))
            entries.push_back ({ std::move (*preset), listed.identity });

    return entries;
}

std::optional<SysexReader> PresetSelectorList::readValidPreset (const juce::File& file)
{
    juce::MemoryBlock bytes;

    // An unreadable file and a readable one with an invalid dump both give nothing, so the caller
    // cannot tell the two apart.
    if (! QuorFileReader::read (file, SysexReader::dumpSize, bytes))
        return std::nullopt;

    return validPreset (bytes, file);
}

juce::String PresetSelectorList::displayName (const SysexReader& preset)
{
    auto name = preset.getPresetName();
    return name.isEmpty() ? juce::String ("(no name)") : name;
}

juce::File PresetSelectorList::slotFile (const juce::File& bankFolder, int slot)
{
    return bankFolder.getChildFile (BankDump::slotFileName (slot));
}

int PresetSelectorList::slotOfFile (const juce::File& file, const juce::File& bankFolder)
{
    // Whole paths are compared, so a file with a slot's name in another folder still gives -1.
    for (int slot = 0; slot < 16; ++slot)
        if (file == slotFile (bankFolder, slot))
            return slot;

    return -1;
}
