// Pitch factors: the semitone and cent steps, exact octaves, and factors that cannot be stepped.
#include "sequencer/model/audio/mpitchfactors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace PitchFactors;

TEST(PitchFactorsTest, countsSemitonesAndCentsAtTheHalfSteps) {
    struct Case {
        double factor;
        int32 semitones;
        int32 cents;
        int32 total;
    } cases[] = {
        {1.0, 0, 0, 0},     {2.0, 12, 0, 1200},       {0.5, -12, 0, -1200}, {1.03, 1, -49, 51},
        {1.029, 0, 49, 49}, {kSemitoneUp, 1, 0, 100}, {kCentUp, 0, 1, 1},   {kCentDown, 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        EXPECT_EQ(semitones(c.factor), c.semitones);
        EXPECT_EQ(cents(c.factor), c.cents);
        EXPECT_EQ(totalCents(c.factor), c.total);
    }
}

TEST(PitchFactorsTest, octavesAreExact) {
    EXPECT_EQ(semitoneFactor(12), 2.0);
    EXPECT_EQ(semitoneFactor(-24), 0.25);
    EXPECT_EQ(semitoneFactor(0), 1.0);
    EXPECT_DOUBLE_EQ(semitoneFactor(1), kSemitoneUp);
    EXPECT_DOUBLE_EQ(semitoneFactor(-1), 1.0 / kSemitoneUp);
    EXPECT_EQ(centFactor(0), 1.0);
    EXPECT_DOUBLE_EQ(centFactor(2), kCentUp * kCentUp);
    EXPECT_DOUBLE_EQ(centFactor(-1), kCentDown);
    EXPECT_NEAR(centFactor(1200), 2.0, 1e-9);
}

// A factor of 0, a negative one or one that is not a number would loop without end.
TEST(PitchFactorsTest, factorsThatCannotBeSteppedCountAsNone) {
    for (double factor :
         {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(factor);
        EXPECT_EQ(semitones(factor), 0);
        EXPECT_EQ(cents(factor), 0);
        EXPECT_EQ(totalCents(factor), 0);
    }
}

} // namespace
