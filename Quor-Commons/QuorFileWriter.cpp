#include "QuorFileWriter.h"

bool QuorFileWriter::replaceWithData (const juce::File& target, const void* data, size_t size)
{
    if (! target.getParentDirectory().createDirectory())
        return false;

    juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temp.getFile());

        if (out.failedToOpen() || ! out.write (data, size))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    // replaceFileIn renames over the target without deleting it first (unlike moveFileTo).
    return temp.getFile().replaceFileIn (target);
}

bool QuorFileWriter::replaceWithText (const juce::File& target, const juce::String& text)
{
    return replaceWithData (target, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

bool QuorFileWriter::isLeftoverOf (const juce::File& file, const juce::File& target)
{
    // The name that juce::TemporaryFile gives a hidden file beside its target.
    const auto name = file.getFileName();
    return file.getParentDirectory() == target.getParentDirectory()
        && name.startsWith ("." + target.getFileNameWithoutExtension() + "_temp")
        && name.endsWith (target.getFileExtension());
}
