// The fader taper service (`PFaderTaper`): the two tapers both ways, unity values, the value text
// and its parsing, and the service found by class id.
#include "sequencer/editors/mixer/pfadertaper.h"

#include "sequencer/base/objects/metaclass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

std::u16string positionText(PFaderTaper& taper, double position, int32 precision, int32 law) {
    char16 text[PFaderTaper::kTextCapacity];
    taper.formatPosition(position, text, precision, law);
    return std::u16string(text);
}

double raw(double position) {
    return position * 32767.0;
}

} // namespace

TEST(PFaderTaperTest, tapersMeetTheirFixedPoints) {
    PFaderTaper& taper = *PFaderTaper::instance();
    struct Case {
        const char* name;
        int32 law;
        double gain;
        double raw;
        double tolerance;
    };
    const Case cases[] = {
        {"+6 dB unity", 0, 1.0, 25856.0, 1e-6},
        {"+6 dB half", 0, 0.5, 18688.0, 1e-4},
        {"+6 dB top", 0, 2.0, 32767.0, 1e-4},
        {"+12 dB unity", 1, 1.0, 24517.0, 0.0},
        {"+12 dB -20 dB", 1, 0.1, 10813.0, 1e-6},
        {"+12 dB top", 1, 4.0, 32767.0, 1e-6},
        {"any other law is +6 dB", 7, 1.0, 25856.0, 1e-6},
        {"silence", 0, 0.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(raw(taper.gainToFaderPosition(c.gain, c.law, true)), c.raw, c.tolerance);
    }
    EXPECT_EQ(taper.faderPositionToGain(25856.0 / 32767.0, 0), 1.0);
    EXPECT_EQ(taper.faderPositionToGain(1.0, 0), 2.0);
    EXPECT_NEAR(taper.faderPositionToGain(1.0, 1), 4.0, 1e-15);
    EXPECT_NEAR(taper.faderPositionToGain(10813.0 / 32767.0, 1), 0.1, 1e-15);
    // The unity position of the +12 dB law is unity gain exactly, though the line through the top
    // passes 0.00057 dB above it there: a fader at 0 dB leaves the samples as they are.
    EXPECT_EQ(taper.faderPositionToGain(24517.0 / 32767.0, 1), 1.0);
    EXPECT_EQ(taper.faderPositionToGain(taper.gainToFaderPosition(1.0, 1, true), 1), 1.0);
    EXPECT_GT(taper.faderPositionToGain(24518.0 / 32767.0, 1), 1.0);
    EXPECT_LT(taper.faderPositionToGain(24516.0 / 32767.0, 1), 1.0);
    EXPECT_EQ(taper.getUnityValue(0), 25856.0);
    EXPECT_EQ(taper.getUnityValue(1), 24517.0);
}

TEST(PFaderTaperTest, positionsAndGainsRoundTripOnEveryStretch) {
    PFaderTaper& taper = *PFaderTaper::instance();
    for (const int32 law : {0, 1}) {
        for (const double r : {100.0, 328.0, 1000.0, 10000.0, 15000.0, 20000.0, 25000.0, 30000.0, 32000.0}) {
            SCOPED_TRACE(std::to_string(law) + " " + std::to_string(r));
            const double gain = taper.faderPositionToGain(r / 32767.0, law);
            // The bottom stretch of the +12 dB taper maps back with constants of its own, which
            // land 0.3 % low.
            const double tolerance = law == 1 && r <= 328.0 ? r * 0.004 : 0.01;
            EXPECT_NEAR(raw(taper.gainToFaderPosition(gain, law, true)), r, tolerance);
        }
    }
}

TEST(PFaderTaperTest, clampStopsAtTheTop) {
    PFaderTaper& taper = *PFaderTaper::instance();
    EXPECT_EQ(taper.gainToFaderPosition(8.0, 0, true), 1.0);
    EXPECT_GT(taper.gainToFaderPosition(8.0, 0, false), 1.0);
    EXPECT_EQ(taper.gainToFaderPosition(8.0, 1, true), 1.0);
    EXPECT_GT(taper.gainToFaderPosition(8.0, 1, false), 1.0);
    EXPECT_EQ(taper.gainToFaderPosition(-1.0, 0, true), 0.0);
    // A gain that is no number is silence, not the top of the fader.
    for (const int32 law : {0, 1}) {
        for (const bool clamp : {true, false}) {
            SCOPED_TRACE(std::to_string(law) + (clamp ? " clamped" : " unclamped"));
            EXPECT_EQ(taper.gainToFaderPosition(std::nan(""), law, clamp), 0.0);
        }
    }
}

TEST(PFaderTaperTest, valueTextAndParsing) {
    PFaderTaper& taper = *PFaderTaper::instance();
    const double unity = 25856.0 / 32767.0;
    EXPECT_EQ(positionText(taper, 0.0, 0, 0), u"-oo");
    EXPECT_EQ(positionText(taper, unity, 0, 0), u"0.00");
    EXPECT_EQ(positionText(taper, unity, 1, 0), u"0.0");
    EXPECT_EQ(positionText(taper, 1.0, 0, 0), u"6.02");
    // Below a gain of 0.01 one decimal is shown.
    EXPECT_EQ(positionText(taper, taper.gainToFaderPosition(0.005, 0, true), 0, 0), u"-46.0");

    EXPECT_EQ(taper.parsePosition(u"-", 0), 0.0);
    EXPECT_EQ(taper.parsePosition(u"-130", 0), 0.0);
    EXPECT_NEAR(taper.parsePosition(u"0", 0), unity, 1e-9);
    EXPECT_NEAR(taper.parsePosition(u"6,02", 0), 1.0, 1e-3);
    // No number at all reads as 0 dB.
    EXPECT_NEAR(taper.parsePosition(u"loud", 0), unity, 1e-9);
    EXPECT_NEAR(taper.parsePosition(nullptr, 0), unity, 1e-9);
    // "nan" reads as a number that is none: it counts as no number, not as a level.
    EXPECT_NEAR(taper.parsePosition(u"nan", 0), unity, 1e-9);
    EXPECT_NEAR(taper.parsePosition(u"-nan", 1), 24517.0 / 32767.0, 1e-9);
    EXPECT_EQ(taper.parsePosition(u"0", 1), 24517.0 / 32767.0);
}

TEST(PFaderTaperTest, theServiceIsFoundByItsClassId) {
    FUnknown* made = ClassFactory::instance()->createInstance(IFaderTaper::iid);
    ASSERT_NE(made, nullptr);
    IFaderTaper* taper = nullptr;
    ASSERT_EQ(made->queryInterface(IFaderTaper::iid, reinterpret_cast<void**>(&taper)), kResultOk);
    EXPECT_EQ(taper, static_cast<IFaderTaper*>(PFaderTaper::instance()));
    EXPECT_EQ(taper->faderPositionToGain(1.0, 0), 2.0);
    taper->release();
    made->release();
    // Every creation answers the one instance.
    FUnknown* again = ClassFactory::instance()->createInstance(IFaderTaper::iid);
    EXPECT_EQ(again, made);
    again->release();
}

// The taper's exact points: raw values within 0.001 of 25856 are unity, and the small offset on
// the upper stretch makes the whole-number cut of unity and of the top land on 25856 and 32767
// instead of one below.
TEST(PFaderTaperTest, exactPointsOfTheUpperStretch) {
    struct Case {
        const char* name;
        double raw;
        double gain;
    };
    const Case toGain[] = {
        {"unity, just below", 25855.9991, 1.0},
        {"unity, just above", 25856.0009, 1.0},
        {"outside the unity window, below", 25855.99, 25855.99 * 6.975446428e-5 - 0.80357142857},
        {"outside the unity window, above", 25856.01, 25856.01 * 0.00014469686 - 2.74128201418},
        {"the top", 32767.0, 2.0},
    };
    for (const Case& c : toGain) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PFaderTaper::rawToGain(c.raw, 0), c.gain);
    }
    struct Cut {
        const char* name;
        double gain;
        int32 raw;
    };
    const Cut cuts[] = {{"unity", 1.0, 25856}, {"the top", 2.0, 32767}};
    for (const Cut& c : cuts) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(int32(PFaderTaper::gainToRaw(c.gain, 0, true)), c.raw);
        // The normalised position, as the 32-bit values hold it, reads the same gain back.
        const float position = float(PFaderTaper::gainToRaw(c.gain, 0, true) / 32767.0);
        EXPECT_NEAR(PFaderTaper::rawToGain(double(position) * 32767.0, 0), c.gain, 1e-6);
    }
}

TEST(PFaderTaperTest, barPositionsRiseLinearlyThenWithTheLevel) {
    PFaderTaper& taper = *PFaderTaper::instance();
    EXPECT_EQ(taper.getBarMinimum(), 0.0);
    // The bar reaches its top at the float square root of 2, the meters' maximum.
    EXPECT_EQ(taper.getBarMaximum(), double(std::sqrt(2.0f)));
    const double top = taper.getBarMaximum();
    // The entry width: 999 entries span 0 .. the maximum.
    const double width = top / 999.0;
    struct Case {
        const char* name;
        double amplitude;
        double position;
        double tolerance;
    };
    const Case cases[] = {
        {"silence", 0.0, 0.0, 0.0},
        {"below the bottom", -1.0, 0.0, 0.0},
        {"not a number", std::nan(""), 0.0, 0.0},
        {"the maximum", top, 1.0, 1e-12},
        {"above the maximum", 2.0, 1.0, 1e-12},
        // 22 entries rise linearly to 1/6 at the amplitude 0.0316 (-30 dB).
        {"one entry up", width * 1.5, 0.16666667 / 22.0, 1e-7},
        {"the end of the linear stretch", width * 22.5, 1.0 / 6.0, 1e-7},
        // Above it the bar follows the level in dB: the top 5/6 span the levels from entry 22 to
        // the maximum.
        {"-20 dB of the maximum", width * 100.5,
         1.0 + std::log10(100.0 / 999.0) * 0.8333333 / -std::log10(22.0 / 999.0), 1e-6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(taper.getBarPosition(c.amplitude), c.position, c.tolerance);
    }
    // The reading steps from entry to entry: no interpolation inside one.
    EXPECT_EQ(taper.getBarPosition(width * 100.1), taper.getBarPosition(width * 100.9));
    EXPECT_LT(taper.getBarPosition(width * 100.9), taper.getBarPosition(width * 101.1));
}

TEST(PFaderTaperTest, aNewBarMaximumRebuildsTheTable) {
    PFaderTaper& taper = *PFaderTaper::instance();
    const double original = taper.getBarMaximum();
    taper.setBarMaximum(1.0);
    EXPECT_EQ(taper.getBarPosition(1.0), 1.0);
    // The linear stretch still ends at -30 dB: 32 entries of 1/999 each.
    EXPECT_NEAR(taper.getBarPosition(31.5 / 999.0), 0.16666667 * 31.0 / 32.0, 1e-7);
    for (const double refused : {0.0, -1.0, std::nan("")}) {
        taper.setBarMaximum(refused);
        EXPECT_EQ(taper.getBarMaximum(), 1.0);
    }
    taper.setBarMaximum(original);
    EXPECT_EQ(taper.getBarPosition(original), 1.0);
}
