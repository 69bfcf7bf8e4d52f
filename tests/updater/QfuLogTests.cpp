#include "QfuLog.h"

#include <gtest/gtest.h>
#include <regex>

TEST (QfuLog, WritesTimeStampedLinesToTheProductsLogFileUntilStopped)
{
    auto file = juce::FileLogger::getSystemLogFileFolder().getChildFile ("Quor Firmware Updater").getChildFile ("qfu-tembrelx");

    qfu_log_enable ("Tembrel X");
    qfu_log ("Send 'a.syx' : 5 %%");
    qfu_log_stop();
    qfu_log ("after the end");

    auto text = file.loadFileAsString();
    EXPECT_TRUE (text.contains ("\nQuor Firmware Updater for Tembrel X v1.0.2")) << text;
    EXPECT_TRUE (std::regex_search (text.toStdString(), std::regex (R"(\n\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d - Send 'a\.syx' : 5 %%\r?\n)"))) << text;
    EXPECT_FALSE (text.contains ("after the end"));
}
