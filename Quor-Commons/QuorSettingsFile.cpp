#include "QuorSettingsFile.h"

QuorSettingsFile::QuorSettingsFile (const juce::File& file, const Options& options)
    : juce::PropertiesFile (file, options)
{
    if (dropValuesTheReaderCannotTake())
        setNeedsToBeSaved (true);
}

void QuorSettingsFile::propertyChanged()
{
    dropValuesTheReaderCannotTake();
    juce::PropertiesFile::propertyChanged();
}

bool QuorSettingsFile::dropValuesTheReaderCannotTake()
{
    const juce::ScopedLock sl (getLock());
    auto& values = getAllProperties();
    auto dropped = false;

    for (int i = values.size(); --i >= 0;)
    {
        const auto value = values.getAllValues()[i];

        if (QuorXmlGuard::isHarmlessToReader (value, limits))
            continue;

        juce::Logger::writeToLog (getFile().getFullPathName() + ": the setting \"" + values.getAllKeys()[i] + "\" is dropped ("
                                  + QuorXmlGuard::findProblem (value, limits).description + ")");
        values.remove (i);
        dropped = true;
    }

    return dropped;
}
