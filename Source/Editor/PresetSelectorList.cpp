#include "PresetSelectorList.h"
#include "FileSorter.h"
#include "PluginProcessor.h"
#include "QuorFileReader.h"

juce::Array<juce::File> PresetSelectorList::findPresetFiles (const juce::File& folder)
{
    auto files = folder.findChildFiles (juce::File::findFiles, false, "*.syx");
    FileSorter sorter;
    files.sort (sorter);

    juce::Array<juce::File> valid;

    for (const auto& file : files)
        if (file.hasFileExtension (".syx") && readValidPreset (file).has_value())
            valid.add (file);

    return valid;
}

std::optional<SysexReader> PresetSelectorList::readValidPreset (const juce::File& file)
{
    juce::MemoryBlock bytes;

    if (! QuorFileReader::read (file, SysexReader::dumpSize, bytes)
         || ! PluginAudioProcessor::isValidPresetDump (static_cast<const juce::uint8*> (bytes.getData()), bytes.getSize()))
        return std::nullopt;

    SysexReader preset;
    preset.fillPresetFromMemory (bytes);
    preset.file = file;
    return preset;
}

juce::String PresetSelectorList::displayName (const SysexReader& preset)
{
    auto name = preset.getPresetName();
    return name.isEmpty() ? juce::String ("(no name)") : name;
}

juce::File PresetSelectorList::slotFile (const juce::File& bankFolder, int slot)
{
    return bankFolder.getChildFile (juce::String (slot / 4 + 1) + "-" + juce::String (slot % 4 + 1) + ".syx");
}

int PresetSelectorList::slotOfFile (const juce::File& file, const juce::File& bankFolder)
{
    for (int slot = 0; slot < 16; ++slot)
        if (file == slotFile (bankFolder, slot))
            return slot;

    return -1;
}
