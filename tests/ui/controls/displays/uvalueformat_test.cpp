/*
 * Checks four writers of display text: decimals, byte counts, clock times and durations in words.
 * Each table pairs inputs with the exact text expected, and a failed row prints its input so that
 * it can be found. In the table tests the output string starts with old text, which shows that a
 * writer replaces the content instead of appending to it.
 */
#include "sequencer/ui/values/uvalueformat.h"

#include "sequencer/base/strings/fstring.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(UValueFormat, printFloatFollowsThePrecision) {
    struct Case {
        double value;
        int32 precision;
        const char* text;
    } cases[] = {
        {0.0, 4, "0.0000"}, {1.5, -1, "1.5"},    {2.5, -1, "2.5"},      {3.0, -1, "3."},
        {1.25, -1, "1.25"}, {-0.001, 2, "0.00"}, {-0.00001, 2, "0.00"}, {-0.005, 2, "-0.01"},
        {-0.4, 0, "0"},     {-0.6, 0, "-1"},     {0.126, 2, "0.13"},    {1234.5, 3, "1234.500"},
        {-2.0, -1, "-2."},  {0.1, -1, "0.1"},    {-0.0, 2, "0.00"},     {-0.0, 0, "0"},
    };
    // A result that rounds to zero loses its minus sign: -0.001 with two decimals is "0.00", while
    // -0.005 still rounds to "-0.01". Precision -1 keeps just the digits needed but leaves the
    // point, so 3.0 gives "3.".
    for (const Case& c : cases) {
        String out("previous");
        UValueFormat::printFloat(out, c.value, c.precision);
        EXPECT_STREQ(out.text8(), c.text) << c.value << " with precision " << c.precision;
    }
}

TEST(UValueFormat, printByteSizeTakesTheLargestUnitThatKeepsTheCountAbove1024) {
    struct Case {
        double bytes;
        const char* text;
    } cases[] = {
        {0, "0 Bytes"},
        {1, "1 Bytes"},
        {1023.9, "1023 Bytes"}, // truncated, not rounded
        {1024, "1024 Bytes"},   // only a count above 1024 moves up
        {1025, "1.00 KB"},
        {1536, "1.50 KB"},
        {1048576, "1024.00 KB"},
        {1048577, "1.00 MB"},
        {1.5 * 1024 * 1024 * 1024, "1.50 GB"},
        {2.0 * 1024 * 1024 * 1024 * 1024, "2.00 TB"},
        {3.0 * 1024 * 1024 * 1024 * 1024 * 1024, "3072.00 TB"}, // no unit beyond TB
        {-5.7, "-5 Bytes"},
    };
    // 1048577 / 1024 is 1024.001, still above 1024, so it is divided once more and prints 1.00 MB;
    // 1048576 stops at 1024.00 KB.
    for (const Case& c : cases) {
        String out("previous");
        UValueFormat::printByteSize(out, c.bytes);
        EXPECT_STREQ(out.text8(), c.text) << c.bytes;
    }
}

TEST(UValueFormat, printByteSizeOfANumberOutsideTheIntegerRangeStillPrints) {
    // A count read from outside may be anything: a NaN or a huge negative stays a text.
    String out;
    // C++ leaves the conversion of such doubles to an integer undefined, so both need a fixed
    // answer: NaN counts as 0, and -1e300 stops at the lowest 64-bit integer.
    UValueFormat::printByteSize(out, std::nan(""));
    EXPECT_STREQ(out.text8(), "0 Bytes");
    UValueFormat::printByteSize(out, -1e300);
    EXPECT_STREQ(out.text8(), "-9223372036854775808 Bytes");
}

TEST(UValueFormat, printClockTimeShowsHoursMinutesAndSeconds) {
    struct Case {
        uint32 seconds;
        bool twoDigitHours;
        const char* text;
    } cases[] = {
        {3725, false, "1:02:05"},
        {3725, true, "01:02:05"},
        {0, false, "0:00:00"},
        {0, true, "00:00:00"},
        {59, false, "0:00:59"},
        {3600, false, "1:00:00"},
        {86399, true, "23:59:59"},
        {360000, true, "100:00:00"}, // more hours than two digits
        {0xFFFFFFFFu, false, "1193046:28:15"},
    };
    // Hours are never carried into days: 4294967295 s is 1193046 h with 1695 s left, which is 28
    // min 15 s.
    for (const Case& c : cases) {
        String out("previous");
        UValueFormat::printClockTime(out, c.seconds, c.twoDigitHours);
        EXPECT_STREQ(out.text8(), c.text) << c.seconds << (c.twoDigitHours ? " two-digit" : "");
    }
}

TEST(UValueFormat, printDurationNamesEachNonZeroPartInWords) {
    // The duration text itself is the time's (tests/base/time); here the value texts' use of it.
    struct Case {
        uint32 seconds;
        bool coarse;
        const char* text;
    } cases[] = {
        {0, false, "0 seconds"},
        {1, false, "1 second"},
        {60, false, "60 seconds"},
        {61, false, "1 minute 1 second"},
        {86400, false, "24 hours"},
        {86401, false, "24 hours 1 second"},
        {90061, false, "1 day 1 hour 1 minute 1 second"},
        {90061, true, "1 day 1 hour"},
        {3725, true, "1 hour 2 minutes"},
    };
    // At exactly 60 s the smaller unit stays, and 61 s is the first to name a minute. In the
    // coarse rows the two largest parts remain, so 3725 s loses its 5 seconds.
    for (const Case& c : cases) {
        String out("previous");
        UValueFormat::printDuration(out, c.seconds, c.coarse);
        EXPECT_STREQ(out.text8(), c.text) << c.seconds << (c.coarse ? " coarse" : "");
    }
}
