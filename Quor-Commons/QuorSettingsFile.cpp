/*
 * Keeps setting values intact on their way through PropertiesFile's XML, in two stages. Before the
 * base class loads, offending VALUE elements are cut out of the file on disk; after loading, and
 * on each change, the values in memory are dropped or marked. getText takes the mark off again.
 */
#include "QuorSettingsFile.h"
#include "QuorFileReader.h"
#include "QuorFileWriter.h"

QuorSettingsFile::QuorSettingsFile (const juce::File& file, const Options& options)
    : juce::PropertiesFile (withoutValuesTheReaderCannotTake (file, options), options)
{
    if (holdValuesAsSaved())
        setNeedsToBeSaved (true);
}

juce::String QuorSettingsFile::getText (const juce::PropertySet& settings, juce::StringRef key, const juce::String& defaultText)
{
    return withoutMark (settings.getValue (key, defaultText));
}

void QuorSettingsFile::propertyChanged()
{
    // Must come first: the base class may save from its propertyChanged. The corrections go
    // straight into the value array, so they do not call back into this method.
    holdValuesAsSaved();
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

    // A file the scan refuses gives no children, so it is left unchanged.
    for (const auto& child : QuorXmlGuard::readChildren (text, limits))
    {
        const auto& value = child.attributes["val"];

        if (child.tag != "VALUE" || mayBeKept (value))
            continue;

        logDropped (file, child.attributes["name"], value);
        // For a dropped child at bytes 120 to 180, this copies up to 120 and the next copy starts
        // at 180.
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

bool QuorSettingsFile::holdValuesAsSaved()
{
    const juce::ScopedLock sl (getLock());
    auto& values = getAllProperties();
    auto dropped = false;

    // Runs backwards because remove shifts the later entries down, and those have been visited
    // already.
    for (int i = values.size(); --i >= 0;)
    {
        const auto key = values.getAllKeys()[i];
        const auto value = values.getAllValues()[i];

        if (! mayBeKept (value))
        {
            logDropped (getFile(), key, value);
            values.remove (i);
            dropped = true;
        }
        else if (! value.startsWithChar (textMark) && wouldComeBackOtherwise (value))
        {
            values.set (key, juce::String::charToString (textMark) + value);
        }
    }

    return dropped;
}

juce::String QuorSettingsFile::withoutMark (const juce::String& value)
{
    return value.startsWithChar (textMark) ? value.substring (1) : value;
}

bool QuorSettingsFile::mayBeKept (const juce::String& value)
{
    return QuorXmlGuard::isHarmlessToReader (withoutMark (value), limits);
}

bool QuorSettingsFile::wouldComeBackOtherwise (const juce::String& value)
{
    // The framework reads as XML only a value that begins with markup, and hands it to the
    // reader as it saves: so may this (mayBeKept).
    if (! value.trimStart().startsWithChar ('<'))
        return false;

    auto element = juce::parseXML (value);

    if (element == nullptr)
        return false;

    // A value stored as XML gains two levels in the file: one 63 deep passes the limit of 64 alone
    // but would reach 65 there, so it is marked and saved as text.
    return element->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()) != value
        || QuorXmlGuard::findProblem (value, xmlValueLimits);
}

void QuorSettingsFile::logDropped (const juce::File& file, const juce::String& key, const juce::String& value)
{
    juce::Logger::writeToLog (file.getFullPathName() + ": the setting \"" + key + "\" is dropped ("
                              + QuorXmlGuard::findProblem (withoutMark (value), limits).description + ")");
}
