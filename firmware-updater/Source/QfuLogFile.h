#pragma once

#include <juce_core/juce_core.h>

/** The updater's log file: "qfu-<product in lower case, no blanks>" in the user's "Quor Firmware
    Updater" log folder, begun with the welcome line. It stays within its size limit while it is
    written, not only at start: a line that would pass the limit first drops the file's older half.
    Its writes are serialised by the caller (qfu_log). */
class QfuLogFile final
{
public:
    static constexpr juce::int64 defaultMaxBytes = 1024 * 1024;

    explicit QfuLogFile (const juce::String& productName, juce::int64 maxBytes = defaultMaxBytes);

    void write (const juce::String& line);

    juce::File getFile() const    { return logger->getLogFile(); }

private:
    const std::unique_ptr<juce::FileLogger> logger;
    const juce::int64 maxBytes;

    JUCE_DECLARE_NON_COPYABLE (QfuLogFile)
};
