// The tempo value: its range, start value, precision and step.
#include "sequencer/model/time/tempo/ttempovalue.h"

#include "sequencer/base/strings/fstring.h"

#include <gtest/gtest.h>

// A single tempo object passes through all the steps, so each expectation builds on the value the
// step before left: the increment turns the starting 120 into 121.
TEST(TTempoValueTest, holds120Within1To300AndStepsByOne) {
    TTempoValue tempo;
    EXPECT_FLOAT_EQ(tempo.getValueFloat(), 120.f);
    EXPECT_FLOAT_EQ(tempo.plugGetMinFloat(), 1.f);
    EXPECT_FLOAT_EQ(tempo.plugGetMaxFloat(), 300.f);
    EXPECT_EQ(tempo.getPrecision(), 3);
    EXPECT_TRUE(tempo.isStepwise());
    tempo.increment();
    EXPECT_FLOAT_EQ(tempo.getValueFloat(), 121.f);
    // A write outside the range is clamped to the nearer end: 500 gives 300.
    tempo.setValueFloat(500.f);
    EXPECT_FLOAT_EQ(tempo.getValueFloat(), 300.f);
    tempo.setValueFloat(0.f);
    EXPECT_FLOAT_EQ(tempo.getValueFloat(), 1.f);
    tempo.setValueFloat(98.5f);
    String text;
    tempo.toString(text);
    EXPECT_STREQ(text.text8(), "98.500");
}
