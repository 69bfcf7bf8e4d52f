/*
 * Puts a program's bytes at a target path only when what is there differs, then makes it
 * executable. install asks isInstalled first; a match skips the write, but the permission is set
 * either way.
 */
#include "QuorProgramInstaller.h"
#include "QuorFileWriter.h"

#include <cstring>

bool QuorProgramInstaller::isInstalled (const juce::File& target, const void* program, size_t size, bool compareBytes)
{
    if (! target.existsAsFile() || target.getSize() != (juce::int64) size)
        return false;

    // With no bytes to map, equal sizes already settle an empty program.
    if (! compareBytes || size == 0)
        return true;

    const juce::MemoryMappedFile installed (target, juce::MemoryMappedFile::readOnly);
    return installed.getData() != nullptr && installed.getSize() == size
           && std::memcmp (installed.getData(), program, size) == 0;
}

bool QuorProgramInstaller::install (const juce::File& target, const void* program, size_t size, bool compareBytes)
{
    if (! isInstalled (target, program, size, compareBytes) && ! QuorFileWriter::replaceWithData (target, program, size))
        return false;

    return target.setExecutePermission (true);
}
