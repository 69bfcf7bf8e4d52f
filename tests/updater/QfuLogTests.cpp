#include "QfuLog.h"

#include <gtest/gtest.h>
#include <atomic>
#include <thread>

namespace
{
    /** "2026-12-17T06:23:21", the local time stamp before every line. */
    bool isTimeStamp (const juce::String& text)
    {
        const juce::String shape ("dddd-dd-ddTdd:dd:dd");

        if (text.length() != shape.length())
            return false;

        for (int i = 0; i < shape.length(); ++i)
            if (shape[i] == 'd' ? ! juce::CharacterFunctions::isDigit (text[i]) : text[i] != shape[i])
                return false;

        return true;
    }
}

TEST (QfuLog, WritesTimeStampedLinesToTheProductsLogFileUntilStopped)
{
    auto file = juce::FileLogger::getSystemLogFileFolder().getChildFile ("Quor Firmware Updater").getChildFile ("qfu-tembrelx");

    qfu_log_enable ("Tembrel X");
    qfu_log ("Send 'a.syx' : 5 %%");
    qfu_log_stop();
    qfu_log ("after the end");

    auto lines = juce::StringArray::fromLines (file.loadFileAsString());
    EXPECT_TRUE (lines.contains ("Quor Firmware Updater for Tembrel X v1.0.2")) << lines.joinIntoString ("\n");
    EXPECT_FALSE (lines.joinIntoString ("\n").contains ("after the end"));

    auto line = lines[lines.size() - 1].isEmpty() ? lines[lines.size() - 2] : lines[lines.size() - 1];
    EXPECT_TRUE (line.endsWith (" - Send 'a.syx' : 5 %%")) << line;
    EXPECT_TRUE (isTimeStamp (line.upToFirstOccurrenceOf (" - ", false, false))) << line;
}

TEST (QfuLog, NothingIsWrittenOnceTheLogIsStoppedWhateverThreadLogs)
{
    std::atomic<bool> stopped { false }, done { false };
    std::atomic<int> written { 0 }, writtenAfterStop { 0 };

    // A writer that keeps no more than the file logger does: the test asks only when it is called.
    qfu_log_use ([&] (const juce::String&)
    {
        ++written;

        if (stopped)
            ++writtenAfterStop;
    });

    std::vector<std::thread> loggers;

    for (int i = 0; i < 4; ++i)
        loggers.emplace_back ([&] { while (! done) qfu_log ("from a worker"); });

    while (written < 1000)
        std::this_thread::yield();

    qfu_log_stop();
    stopped = true;

    for (auto end = juce::Time::getMillisecondCounter() + 50; juce::Time::getMillisecondCounter() < end;)
        qfu_log ("after the stop");

    done = true;

    for (auto& logger : loggers)
        logger.join();

    EXPECT_EQ (writtenAfterStop, 0);
}
