/*
 * Feeds hand-written number texts to the readers in QuorNumberText and pins what comes back for
 * plain, partial, oversized and non-numeric input. One table runs through both integer readers,
 * which agree inside the range and differ outside it: one clamps to the nearer bound, the other
 * returns nothing. Single checks then cover the full int range, infinity and limited doubles.
 */
#include <gtest/gtest.h>

#include "QuorNumberText.h"

#include <climits>

// Settings and definition files are edited by hand: no number in them may overflow a conversion.
TEST (NumberText, ReadsEveryNumberWithinItsRange)
{
    // Both results are cut toward zero, so "15.9" gives 15 and "-0.5" gives 0.
    struct Case { const char* text; int clamped; std::optional<int> within; };

    // Read into -1..16, the range of the instrument's channel setting.
    const Case cases[] = {
        { "3", 3, 3 },
        { "", 0, 0 },
        { "soon", 0, 0 },
        { "0,5", 0, 0 },
        { "15.9", 15, 15 },
        { "-0.5", 0, 0 },
        { " +7x", 7, 7 },
        { "20", 16, std::nullopt },
        { "-2", -1, std::nullopt },
        { "2147483647", 16, std::nullopt },
        { "2147483648", 16, std::nullopt },
        { "-2147483649", -1, std::nullopt },
        { "99999999999", 16, std::nullopt },
        { "1e300", 16, std::nullopt },
        { "-1e300", -1, std::nullopt },
        { "1e400", 16, std::nullopt },
        { "-1e400", -1, std::nullopt },
        { "1e-400", 0, 0 },
        { "nan", 0, 0 },
        { "inf", 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (QuorNumberText::readInt (c.text, -1, 16), c.clamped);
        EXPECT_EQ (QuorNumberText::readIntWithin (c.text, -1, 16), c.within);
    }

    EXPECT_EQ (QuorNumberText::readInt ("1e300", INT_MIN, INT_MAX), INT_MAX);
    EXPECT_EQ (QuorNumberText::readInt ("-1e300", INT_MIN, INT_MAX), INT_MIN);
    // 400 nines exceed the largest finite double, about 1.8e308, so the result is infinity and not
    // an error.
    EXPECT_EQ (QuorNumberText::read (juce::String::repeatedString ("9", 400)), HUGE_VAL);
    EXPECT_EQ (QuorNumberText::readLimited ("1e300", 0.0, 3600.0), 3600.0);
    EXPECT_EQ (QuorNumberText::readLimited ("0.082", 0.0, 3600.0), 0.082);
}
