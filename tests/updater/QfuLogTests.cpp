/*
 * Checks the updater's log from the caller's side: where the lines go and how they look, that
 * nothing is written after a stop, and that the file keeps within its size limit. The tests follow
 * one order, qfu_log_enable or qfu_log_use, then qfu_log, then qfu_log_stop. Two of them read the
 * log file back, while the threaded one puts in its own writer and counts the calls.
 */
#include "QfuLog.h"
#include "QfuLogFile.h"

#include <gtest/gtest.h>
#include <atomic>
#include <thread>

namespace
{
    /** "2026-12-17T06:23:21", the local time stamp before every line. */
    bool isTimeStamp (const juce::String& text)
    {
        // Only the shape is compared, a digit for each 'd' and the other characters as they are;
        // 99 would pass as a month.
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
    // The "%%" must arrive in the file as two characters, since the text is written as it is and
    // not used as a format.
    qfu_log ("Send 'a.syx' : 5 %%");
    qfu_log_stop();
    qfu_log ("after the end");

    auto lines = juce::StringArray::fromLines (file.loadFileAsString());
    EXPECT_TRUE (lines.contains ("Quor Firmware Updater for Tembrel X v1.0.2")) << lines.joinIntoString ("\n");
    EXPECT_FALSE (lines.joinIntoString ("\n").contains ("after the end"));

    // The newline at the end of the file can leave an empty last entry, in which case the line
    // before it is the one wanted.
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

    // Makes sure the workers are in full swing, so that the stop meets calls under way.
    while (written < 1000)
        std::this_thread::yield();

    qfu_log_stop();
    // Set only after qfu_log_stop has returned: a write counted from here on is one that the stop
    // failed to hold back.
    stopped = true;

    for (auto end = juce::Time::getMillisecondCounter() + 50; juce::Time::getMillisecondCounter() < end;)
        qfu_log ("after the stop");

    // The workers loop until this is set, so the joins below would never return without it.
    done = true;

    for (auto& logger : loggers)
        logger.join();

    EXPECT_EQ (writtenAfterStop, 0);
}

TEST (QfuLog, StaysWithinItsSizeLimitWhileItIsWrittenKeepingTheNewestLinesWhole)
{
    auto file = juce::FileLogger::getSystemLogFileFolder().getChildFile ("Quor Firmware Updater").getChildFile ("qfu-tembrel");
    qfu_log_enable ("Tembrel");
    const auto padding = juce::String::repeatedString ("x", 180);
    juce::int64 largest = 0;

    // Two and a half times the limit, as a looping definition writes it while the updater runs.
    const int lines = (int) (QfuLogFile::defaultMaxBytes * 5 / 2 / 200);

    for (int i = 0; i < lines; ++i)
    {
        qfu_log ("State 'A' " + juce::String (i) + " " + padding);

        // Sampled during the writing, because a file that outgrew its limit and was trimmed later
        // would look fine at the end.
        if (i % 64 == 0)
            largest = juce::jmax (largest, file.getSize());
    }

    qfu_log_stop();
    largest = juce::jmax (largest, file.getSize());
    EXPECT_LE (largest, QfuLogFile::defaultMaxBytes);

    auto kept = juce::StringArray::fromLines (file.loadFileAsString());
    kept.removeEmptyStrings();
    EXPECT_FALSE (kept.contains ("Quor Firmware Updater for Tembrel v1.0.2")) << "the oldest lines go first";
    ASSERT_GT (kept.size(), 1000);
    EXPECT_TRUE (kept[kept.size() - 1].endsWith (" - State 'A' " + juce::String (lines - 1) + " " + padding)) << kept[kept.size() - 1];

    // A line cut in half by the trimming would have lost its time stamp or its padding.
    for (auto& line : kept)
        ASSERT_TRUE (isTimeStamp (line.upToFirstOccurrenceOf (" - ", false, false)) && line.endsWith (padding)) << line;
}
