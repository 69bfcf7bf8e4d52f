/*
 * Creates the lock file's folder before the lock member is constructed on that file.
 */
#include "SingleInstanceLock.h"

namespace
{
    juce::File withFolderMade (const juce::File& lockFile)
    {
        lockFile.getParentDirectory().createDirectory();
        return lockFile;
    }
}

SingleInstanceLock::SingleInstanceLock (const juce::File& lockFile)
    : lock (withFolderMade (lockFile))
{
}
