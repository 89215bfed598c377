// The call recorder the stand-ins write to: off by default, lines only while on, and the one
// number format the back-end tests compare against.
#include "sequencer/win/draw/core/callrecorder.h"

#include <gtest/gtest.h>

using namespace win32::core;

TEST(CallRecorder, keepsLinesOnlyWhileOn) {
    EXPECT_FALSE(callRecording());
    recordCall("dropped");
    EXPECT_TRUE(recordedCalls().empty());
    setCallRecording(true);
    recordCall("a(1)");
    recordCall("b(2)");
    setCallRecording(false);
    recordCall("c(3)");
    EXPECT_EQ(recordedCalls(), (std::vector<std::string>{"a(1)", "b(2)"}));
    clearRecordedCalls();
    EXPECT_TRUE(recordedCalls().empty());
}

TEST(CallRecorder, writesNumbersInTheirShortestExactForm) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0, "0"},       {-0.0, "0"},  {10, "10"},      {0.5, "0.5"},         {-3.25, "-3.25"},
        {10.7, "10.7"}, {0.1, "0.1"}, {1e21, "1e+21"}, {8388607, "8388607"},
    };
    for (const Case& c : cases) EXPECT_EQ(callArg(c.value), c.text) << c.text;
}
