/*
 * Overwrites one slot file with a library preset, or exchanges two slot files, by reading whole
 * contents into memory before writing. Both operations write through one injected function while
 * holding the bank folder lock, and a failed exchange is undone from the bytes still in memory.
 */
#include "HardwareBankSlotFiles.h"

#include "HardwareBankWriter.h"
#include "PluginProcessor.h"
#include "QuorFileReader.h"
#include "QuorFileWriter.h"

HardwareBankSlotFiles::HardwareBankSlotFiles()
    : HardwareBankSlotFiles ([] (const juce::File& target, const juce::MemoryBlock& bytes)
                             { return QuorFileWriter::replaceWithData (target, bytes.getData(), bytes.getSize()); })
{
}

HardwareBankSlotFiles::HardwareBankSlotFiles (Writer writer) : write (std::move (writer)) {}

bool HardwareBankSlotFiles::copyOver (const juce::File& source, const juce::File& slot) const
{
    juce::MemoryBlock preset;

    if (! QuorFileReader::read (source, SysexReader::largestPresetFile, preset)
        || ! PluginAudioProcessor::isValidPresetDump (static_cast<const juce::uint8*> (preset.getData()), preset.getSize()))
        return false;

    // The lock is taken after the source has been read and checked, so a refused preset does not
    // hold up other work on the bank folder.
    const juce::ScopedLock hold (HardwareBankWriter::folderLock());
    return write (slot, preset);
}

bool HardwareBankSlotFiles::swap (const juce::File& source, const juce::File& target) const
{
    const juce::ScopedLock hold (HardwareBankWriter::folderLock());
    juce::MemoryBlock sourceBytes, targetBytes;

    if (source == target)
        return true;

    if (! QuorFileReader::read (source, SysexReader::largestPresetFile, sourceBytes) || sourceBytes.isEmpty())
        return false;

    QuorFileReader::read (target, SysexReader::largestPresetFile, targetBytes);

    if (! write (target, sourceBytes))
        return false;

    if (targetBytes.isEmpty() || write (source, targetBytes))
        return true;

    // The target already holds the source's bytes here, so its own old bytes are put back before
    // the failure is reported.
    write (target, targetBytes);
    return false;
}
