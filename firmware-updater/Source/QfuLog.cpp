#include "QfuLog.h"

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
    qfu_log_stop();

    auto fileName = "qfu-" + productName.toLowerCase().removeCharacters (" ");
    std::shared_ptr<juce::FileLogger> file (juce::FileLogger::createDefaultAppLogger (
        "Quor Firmware Updater", fileName, "Quor Firmware Updater for " + productName + " v1.0.2", 1024 * 1024));
    qfu_log_use ([file] (const juce::String& line) { file->logMessage (line); });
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
