#include "QuorSettingsFile.h"
#include "QuorFileReader.h"
#include "QuorFileWriter.h"

QuorSettingsFile::QuorSettingsFile (const juce::File& file, const Options& options)
    : juce::PropertiesFile (withoutValuesTheReaderCannotTake (file, options), options)
{
    if (dropValuesTheReaderCannotTake())
        setNeedsToBeSaved (true);
}

void QuorSettingsFile::propertyChanged()
{
    dropValuesTheReaderCannotTake();
    juce::PropertiesFile::propertyChanged();
}

const juce::File& QuorSettingsFile::withoutValuesTheReaderCannotTake (const juce::File& file, const Options& options)
{
    juce::String text;

    // A file refused as a whole is the caller's to set aside; one that may not be written is loaded as it is.
    if (options.doNotSave || ! QuorFileReader::readText (file, (juce::int64) limits.maxBytes, text))
        return file;

    juce::MemoryOutputStream kept;
    auto* bytes = text.toRawUTF8();
    auto keptUpTo = 0;

    for (const auto& child : QuorXmlGuard::readChildren (text, limits))
    {
        const auto& value = child.attributes["val"];

        if (child.tag != "VALUE" || QuorXmlGuard::isHarmlessToReader (value, limits))
            continue;

        logDropped (file, child.attributes["name"], value);
        kept.write (bytes + keptUpTo, (size_t) (child.startByte - keptUpTo));
        keptUpTo = child.endByte;
    }

    if (keptUpTo > 0)
    {
        kept.write (bytes + keptUpTo, text.getNumBytesAsUTF8() - (size_t) keptUpTo);
        QuorFileWriter::replaceWithData (file, kept.getData(), kept.getDataSize());
    }

    return file;
}

bool QuorSettingsFile::dropValuesTheReaderCannotTake()
{
    const juce::ScopedLock sl (getLock());
    auto& values = getAllProperties();
    auto dropped = false;

    for (int i = values.size(); --i >= 0;)
    {
        if (QuorXmlGuard::isHarmlessToReader (values.getAllValues()[i], limits))
            continue;

        logDropped (getFile(), values.getAllKeys()[i], values.getAllValues()[i]);
        values.remove (i);
        dropped = true;
    }

    return dropped;
}

void QuorSettingsFile::logDropped (const juce::File& file, const juce::String& key, const juce::String& value)
{
    juce::Logger::writeToLog (file.getFullPathName() + ": the setting \"" + key + "\" is dropped ("
                              + QuorXmlGuard::findProblem (value, limits).description + ")");
}
