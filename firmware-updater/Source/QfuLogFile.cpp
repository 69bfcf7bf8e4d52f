#include "QfuLogFile.h"

namespace
{
    // The file logger ends every line with the framework's new line.
    constexpr juce::int64 lineEndBytes = 2;
}

QfuLogFile::QfuLogFile (const juce::String& productName, juce::int64 maxBytesToKeep)
    : logger (juce::FileLogger::createDefaultAppLogger ("Quor Firmware Updater",
                                                        "qfu-" + productName.toLowerCase().removeCharacters (" "),
                                                        "Quor Firmware Updater for " + productName + " v1.0.2",
                                                        maxBytesToKeep)),
      maxBytes (maxBytesToKeep)
{
}

void QfuLogFile::write (const juce::String& line)
{
    auto file = getFile();

    // Halving, not cutting to the limit, keeps the copying to one pass per half limit written.
    if (file.getSize() + (juce::int64) line.getNumBytesAsUTF8() + lineEndBytes > maxBytes)
        juce::FileLogger::trimFileSize (file, maxBytes / 2);

    logger->logMessage (line);
}
