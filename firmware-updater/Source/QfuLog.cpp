/*
 * Keeps one replaceable writer function behind a lock; each change of writer and each line written
 * takes that lock, so writers run one at a time. Enabling installs a writer that owns a log file,
 * and stopping installs an empty one.
 */
#include "QfuLog.h"
#include "QfuLogFile.h"

namespace
{
    juce::CriticalSection& logLock()
    {
        static juce::CriticalSection lock;
        return lock;
    }

    std::function<void (const juce::String&)>& currentLog()
    {
        static std::function<void (const juce::String&)> writer;
        return writer;
    }
}

void qfu_log_enable (const juce::String& productName)
{
    // Dropping the old writer first releases its file before a new one is opened.
    qfu_log_stop();

    auto file = std::make_shared<QfuLogFile> (productName);
    qfu_log_use ([file] (const juce::String& line) { file->write (line); });
}

void qfu_log_use (std::function<void (const juce::String& line)> writer)
{
    const juce::ScopedLock sl (logLock());
    currentLog() = std::move (writer);
}

void qfu_log (const juce::String& text)
{
    const juce::ScopedLock sl (logLock());

    if (auto& writer = currentLog())
        writer (juce::Time::getCurrentTime().formatted ("%Y-%m-%dT%H:%M:%S - ") + text);
}

void qfu_log_stop()
{
    qfu_log_use (nullptr);
}
