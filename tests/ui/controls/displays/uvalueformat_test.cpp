#include "sequencer/ui/values/uvalueformat.h"

#include "sequencer/base/strings/fstring.h"

#include <gtest/gtest.h>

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
    for (const Case& c : cases) {
        String out("previous");
        UValueFormat::printFloat(out, c.value, c.precision);
        EXPECT_STREQ(out.text8(), c.text) << c.value << " with precision " << c.precision;
    }
}
