// Time fields: breaking times into display fields and back, wrap and signed mode, drop-frame
// labels, the text of a record and reading typed text.
#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/model/time/conversion/ttimefields.h"
#include "sequencer/model/time/tempo/tconstantmaps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using Fields = std::vector<int64>;

// Reads the stored fields. Musical positions are stored counting from 0, so these differ from what
// displayFieldsOf gives.
Fields timeFieldsOf(const TTimeFields& record) {
    Fields fields;
    for (int32 i = 0; i < record.getFieldCount(); i++) fields.push_back(record.getField(i));
    return fields;
}

// Reads the fields as a user sees them: bars, beats and sixteenths count from 1, or from 0 for a
// record flagged as signed, which is a length. The sign is not part of the numbers.
Fields displayFieldsOf(const TTimeFields& record) {
    Fields fields;
    for (int32 i = 0; i < record.getFieldCount(); i++) fields.push_back(record.getDisplayField(i));
    return fields;
}

std::string timeFieldsTextOf(const TTimeFields& record) {
    // kTextSize has to leave room for the terminating null; the length toString returns does not
    // count it.
    char8 text[TTimeFields::kTextSize];
    int32 length = record.toString(text);
    EXPECT_EQ(length, int32(std::strlen(text)));
    return text;
}

// Sets the time display options for one test and puts the previous ones back.
class DisplayOptions {
public:
    // The options are process-wide, so the old value is read in the initializer, before the body
    // overwrites it.
    explicit DisplayOptions(int32 options) : saved(TTimeFields::getTimeDisplayOptions()) {
        TTimeFields::setTimeDisplayOptions(options);
    }
    ~DisplayOptions() { TTimeFields::setTimeDisplayOptions(saved); }

private:
    int32 saved;
};

// The two constants differ in the subframes bit alone, so a case that changes between them tests
// just that option.
constexpr int32 kSubframesShown =
    TTimeFields::kShowTimecodeSubframes | TTimeFields::kFeetCountFromProjectStart;
constexpr int32 kSubframesHidden = TTimeFields::kFeetCountFromProjectStart;

TEST(TTimeFieldsTest, breaksLinearTimesIntoFieldsAndText) {
    struct Case {
        const char* name;
        int32 type;
        double value;
        int16 flags;
        int32 options;
        Fields fields;
        // In wrap mode the sign belongs to the days and the other fields count forward: -0.25 s is
        // day -1 at 23:59:59.750, that is -86400 + 86399.75. With kSigned the sign covers the
        // whole record, so -1 frame is a negative 0:00:00:01.
        bool negative;
        const char* text;
        // Differs from value where the fields are coarser. A frame has 80 subframes: 1.999 frames
        // keep 79 of them and come back as 1.9875, while 1.9995 carries to frame 2. Samples are
        // whole, so -3.5 comes back as -4 and -0.2 as 0.
        double back; // the value the fields give back
    } cases[] = {
        {"90.5 s", 1, 90.5, 0, kSubframesHidden, {0, 0, 1, 30, 500}, false, "0:01:30.500", 90.5},
        {"90.5 s compact",
         1,
         90.5,
         TTimeFields::kCompact,
         kSubframesHidden,
         {0, 0, 1, 30, 500},
         false,
         "1:30.500",
         90.5},
        {"a day and two hours",
         1,
         93600.0,
         0,
         kSubframesHidden,
         {1, 2, 0, 0, 0},
         false,
         "1 02:00:00.000",
         93600.0},
        {"negative seconds wrap into the previous day",
         1,
         -0.25,
         0,
         kSubframesHidden,
         {1, 23, 59, 59, 750},
         true,
         "-1 23:59:59.750",
         -0.25},
        {"frame 1252 at 25 fps, subframes hidden",
         3,
         1252.0,
         0,
         kSubframesHidden,
         {0, 0, 0, 50, 2, 0},
         false,
         "0:00:50:02",
         1252.0},
        {"frame 1252.5 at 25 fps, subframes shown",
         3,
         1252.5,
         0,
         kSubframesShown,
         {0, 0, 0, 50, 2, 40},
         false,
         "0:00:50:02.40",
         1252.5},
        {"hide finest drops subframes although shown",
         3,
         1252.5,
         TTimeFields::kHideFinest,
         kSubframesShown,
         {0, 0, 0, 50, 2, 40},
         false,
         "0:00:50:02",
         1252.5},
        {"-1 frame at 25 fps wraps",
         3,
         -1.0,
         0,
         kSubframesHidden,
         {1, 23, 59, 59, 24, 0},
         true,
         "-1 23:59:59:24",
         -1.0},
        {"-1 frame at 25 fps signed",
         3,
         -1.0,
         TTimeFields::kSigned,
         kSubframesHidden,
         {0, 0, 0, 0, 1, 0},
         true,
         "-0:00:00:01",
         -1.0},
        {"exactly a day at 25 fps",
         3,
         2160000.0,
         0,
         kSubframesHidden,
         {1, 0, 0, 0, 0, 0},
         false,
         "1 00:00:00:00",
         2160000.0},
        {"1.999 frames keep 79 subframes",
         3,
         1.999,
         0,
         kSubframesShown,
         {0, 0, 0, 0, 1, 79},
         false,
         "0:00:00:01.79",
         1.0 + 79.0 / 80.0},
        {"1.9995 frames carry into the frame",
         3,
         1.9995,
         0,
         kSubframesShown,
         {0, 0, 0, 0, 2, 0},
         false,
         "0:00:00:02.00",
         2.0},
        {"real frame 1800 is label 00:01:00;02",
         6,
         1800.0,
         0,
         kSubframesHidden,
         {0, 0, 1, 0, 2, 0},
         false,
         "0:01:00;02",
         1800.0},
        {"real frame 17982 is label 00:10:00;00",
         6,
         17982.0,
         0,
         kSubframesHidden,
         {0, 0, 10, 0, 0, 0},
         false,
         "0:10:00;00",
         17982.0},
        {"real frame 107892 is label 01:00:00;00",
         7,
         107892.0,
         0,
         kSubframesHidden,
         {0, 1, 0, 0, 0, 0},
         false,
         "1:00:00;00",
         107892.0},
        {"drop-frame subframes that round to 80 carry before renumbering",
         6,
         1799.9995,
         0,
         kSubframesShown,
         {0, 0, 1, 0, 2, 0},
         false,
         "0:01:00;02.00",
         1800.0},
        {"user rate of 60 frames",
         11,
         61.5,
         0,
         kSubframesShown,
         {0, 0, 0, 1, 1, 40},
         false,
         "0.00.01.01.40",
         61.5},
        {"16 mm feet", 8, 100.0, 0, kSubframesHidden, {2, 20}, false, "2'20", 100.0},
        {"35 mm feet hide quarter frames", 9, 101.0, 0, kSubframesHidden, {1, 9, 1}, false, "1+09", 101.0},
        {"35 mm feet show quarter frames", 9, -101.0, 0, kSubframesShown, {1, 9, 1}, true, "-1+09:1", -101.0},
        {"samples", 10, 48000.0, 0, kSubframesHidden, {48000}, false, "48000", 48000.0},
        {"samples round half up in magnitude", 10, -3.5, 0, kSubframesHidden, {4}, true, "-0004", -4.0},
        {"samples near zero are not negative", 10, -0.2, 0, kSubframesHidden, {0}, false, "0000", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives to the end of the iteration, because the text depends on the options as well.
        DisplayOptions options(c.options);
        const TTime time(c.type, 48000.0, c.value);
        TTimeFields record(c.type);
        // The flags go in before the time, since kSigned decides how fromTime splits a negative
        // value.
        record.setFlags(c.flags);
        ASSERT_TRUE(record.fromTime(time));
        EXPECT_EQ(timeFieldsOf(record), c.fields);
        EXPECT_EQ(record.isNegative(), c.negative);
        EXPECT_EQ(timeFieldsTextOf(record), c.text);
        // Starts at a value no case expects, so a toTime that reports success without writing is
        // caught.
        TTime back(c.type, 48000.0, 12345.0);
        ASSERT_TRUE(record.toTime(back));
        EXPECT_NEAR(back.value, c.back, 1e-9);
    }
}

// Drop-frame numbering skips labels, not frames. Real frame 1799 is the last of the first minute
// and keeps its number, 1800 takes label 1802, and by 17982, after ten minutes, 18 labels have
// been skipped, which gives 18000.
TEST(TTimeFieldsTest, dropFrameLabelsCountBackToRealFrames) {
    const TTimeFields record(TTimeDomain::kFrames2997Drop);
    struct Case {
        int64 realFrames;
        int64 labels;
    } cases[] = {{1799, 1799},   {1800, 1802},     {3598, 3602},     {17981, 17999},    {17982, 18000},
                 {17983, 18001}, {107892, 108000}, {107893, 108001}, {2589407, 2591999}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.realFrames);
        // For a drop-frame record the argument is a real frame number and the result a label count
        // in subframes, hence the factor 80. The way back adds 40 subframes to show that half a
        // frame survives the renumbering.
        EXPECT_EQ(record.secondsToFrames(double(c.realFrames)), c.labels * 80);
        EXPECT_EQ(record.framesToSeconds(c.labels * 80 + 40), double(c.realFrames) + 0.5);
    }
}

// 4/4 placed as a project's signature track places it: bars and beats counted by floor, so a
// position before the origin lies in bar -1 or earlier with its ticks counted from the beat's start.
class FlooredFourFour : public TSimpleSignatureTrack {
public:
    FlooredFourFour() : TSimpleSignatureTrack(4, 4) {}

    bool getBarInfo(double position, TBarInfo& out) override {
        // Floor, not a cast, decides the bar: -100 / 1920 gives bar -1 starting at -1920, where
        // cutting toward zero would give bar 0 and negative ticks.
        out.bar = int64(std::floor(position / 1920.0));
        out.barStart = out.bar * 1920;
        out.barEnd = out.barStart + 1920;
        // Counted from the start of the bar, so it does not go negative before the origin: for
        // -100 the distance is 1820, which is beat 3.
        out.beat = int32(std::floor((position - double(out.barStart)) / 480.0));
        // Keeps the fraction of the position. For -100 it is 1820 - 1440 = 380, which the record
        // then splits into three sixteenths of 120 and 20 ticks.
        out.tick = position - double(out.barStart + out.beat * 480);
        out.numerator = 4;
        out.denominator = 4;
        return true;
    }
};

class MusicalFieldsTest : public ::testing::Test {
protected:
    // Each map starts with one reference owned by the fixture and given back in the destructor;
    // times built in the tests come and go in between.
    MusicalFieldsTest()
        : tempo(new TSingleTempoTrack(120.0f)), fourFour(new TSimpleSignatureTrack(4, 4)),
          sixEight(new TSimpleSignatureTrack(6, 8)), manyBeats(new TSimpleSignatureTrack(125, 4)),
          floored(new FlooredFourFour) {}
    ~MusicalFieldsTest() override {
        tempo->release();
        fourFour->release();
        sixEight->release();
        manyBeats->release();
        floored->release();
    }

    TSingleTempoTrack* tempo;
    TSimpleSignatureTrack* fourFour;
    TSimpleSignatureTrack* sixEight;
    // 125 beats in a bar give beat numbers of three digits, more than the two places the text has
    // for a beat.
    TSimpleSignatureTrack* manyBeats;
    FlooredFourFour* floored;
};

TEST_F(MusicalFieldsTest, breaksPositionsIntoBarsBeatsAndTicks) {
    struct Case {
        const char* name;
        TSignatureTrack* signature;
        double ticks;
        int16 flags;
        // The fields as shown, without sign. 4925 ticks are two bars (3840), two beats (960), one
        // sixteenth (120) and 5 ticks, shown as 3, 3, 2, 5. In 6/8 a beat is 240 ticks and a bar
        // 1440, so 1500 is bar 2 with 60 ticks.
        Fields display;
        const char* text;
        // The fields hold more than the text: hidden ticks and cut beat digits still count on the
        // way back. With the plain 4/4 map -100 ticks stay in bar 0 as sixteenth -1 and tick 20,
        // and -120 + 20 gives -100 again. Ticks are rounded to whole numbers, so 479.9995 returns
        // as 480.
        double back;
    } cases[] = {
        {"the start", fourFour, 0.0, 0, {1, 1, 1, 0}, "1.01.01.000", 0.0},
        {"the start, compact", fourFour, 0.0, TTimeFields::kCompact, {1, 1, 1, 0}, "1.1.1.0", 0.0},
        {"a length shows from 0",
         fourFour,
         2400.0,
         TTimeFields::kSigned,
         {1, 1, 0, 0},
         "1.01.00.000",
         2400.0},
        {"bar 2 beat 3 sixteenth 2 tick 5",
         fourFour,
         3840.0 + 960.0 + 125.0,
         0,
         {3, 3, 2, 5},
         "3.03.02.005",
         4925.0},
        {"a hair before a beat shows the beat", fourFour, 479.9995, 0, {1, 2, 1, 0}, "1.02.01.000", 480.0},
        {"6/8 beats of 240 ticks", sixEight, 1500.0, 0, {2, 1, 1, 60}, "2.01.01.060", 1500.0},
        {"far bars hide their ticks",
         fourFour,
         99999.0 * 1920.0 + 7.0,
         0,
         {100000, 1, 1, 7},
         "100000.01.01",
         99999.0 * 1920.0 + 7.0},
        {"beats wider than their field are cut",
         manyBeats,
         123.0 * 480.0,
         0,
         {1, 124, 1, 0},
         "1.24.01.000",
         123.0 * 480.0},
        {"compact beats are cut too",
         manyBeats,
         123.0 * 480.0,
         TTimeFields::kCompact,
         {1, 124, 1, 0},
         "1.24.1.0",
         123.0 * 480.0},
        {"100 ticks before the origin are tick 380 of bar -1 beat 3",
         floored,
         -100.0,
         0,
         {2, 4, 4, 20},
         "-2.04.04.020",
         -100.0},
        {"a whole bar before the origin", floored, -1920.0, 0, {2, 1, 1, 0}, "-2.01.01.000", -1920.0},
        {"3000 ticks before the origin", floored, -3000.0, 0, {3, 2, 4, 0}, "-3.02.04.000", -3000.0},
        {"a hair before the origin is the origin", floored, -0.0004, 0, {1, 1, 1, 0}, "1.01.01.000", 0.0},
        {"negative ticks in the first bar sum back",
         fourFour,
         -100.0,
         0,
         {1, 1, 0, 20},
         "1.01.00.020",
         -100.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TTime time(tempo, c.signature, c.ticks);
        TTimeFields record(TTimeDomain::kMusicalTicks);
        record.setFlags(c.flags);
        // Needs the signature map inside the time, as the record itself holds fields and flags but
        // no maps.
        ASSERT_TRUE(record.fromTime(time));
        EXPECT_EQ(displayFieldsOf(record), c.display);
        EXPECT_EQ(timeFieldsTextOf(record), c.text);
        // No case expects 1.0, so an unwritten result shows up.
        TTime back(tempo, c.signature, 1.0);
        ASSERT_TRUE(record.toTime(back));
        EXPECT_DOUBLE_EQ(back.value, c.back);
    }
}

TEST_F(MusicalFieldsTest, musicalTimeWithoutSignatureMapLeavesRecordAndTimeUnchanged) {
    TTimeFields record(TTimeDomain::kMusicalTicks);
    // A mark in the first field, to tell a record left alone from one that was cleared before the
    // refusal.
    record.setField(0, 7);
    const TTime unplaceable(tempo, nullptr, 960.0);
    EXPECT_FALSE(record.fromTime(unplaceable));
    EXPECT_EQ(timeFieldsOf(record), (Fields{7, 0, 0, 0}));
    TTime target(tempo, nullptr, 5.0);
    // The way back needs the signature map too: without it there is no bar length to multiply by,
    // and the target keeps its 5.0.
    EXPECT_FALSE(record.toTime(target));
    EXPECT_EQ(target.value, 5.0);
}

TEST_F(MusicalFieldsTest, wholeBarsAreOnePlainNumber) {
    const TTime bars(TTimeDomain(tempo, fourFour, TTimeDomain::kMusicalBars), -12.0);
    // The magnitude goes into the single field and the sign into the flag. Unlike the bar of a
    // ticks record, the number is not moved by one between storage and display.
    TTimeFields record(bars);
    EXPECT_EQ(timeFieldsOf(record), (Fields{12}));
    EXPECT_EQ(timeFieldsTextOf(record), "-12");
    // The record is still negative from -12, so the typed text must replace the sign as well;
    // otherwise the result would be -7.
    ASSERT_TRUE(record.fromString("7"));
    TTime back = bars;
    ASSERT_TRUE(record.toTime(back));
    EXPECT_EQ(back.value, 7.0);
}

TEST_F(MusicalFieldsTest, readsTypedMusicalText) {
    struct Case {
        const char* name;
        int16 flags;
        const char* text;
        Fields display;
        bool negative;
        // Typed numbers count from 1, so "-5" is four bars before the origin, -4 * 1920. The
        // values are not checked against the signature: in 4/4, beat 67 just adds 66 * 480 ticks.
        double ticks;
    } cases[] = {
        {"a bar alone", 0, "3", {3, 1, 1, 0}, false, 3840.0},
        {"-5 is bar 5 negative", 0, "-5", {5, 1, 1, 0}, true, -4.0 * 1920.0},
        {"every field", 0, "2.3.4.100", {2, 3, 4, 100}, false, 1920.0 + 960.0 + 360.0 + 100.0},
        {"beat and sixteenth typed as 0 are the first ones", 0, "2.0.0", {2, 0, 0, 0}, false, 1920.0},
        {"a length from 0", TTimeFields::kSigned, "0.1.2.0", {0, 1, 2, 0}, false, 480.0 + 240.0},
        {"digits beyond a field's width go to the next field",
         0,
         "1234567",
         {12345, 67, 1, 0},
         false,
         12344.0 * 1920.0 + 66.0 * 480.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTimeFields record(TTimeDomain::kMusicalTicks);
        record.setFlags(c.flags);
        ASSERT_TRUE(record.fromString(c.text));
        // Fields that were not typed show as the first bar, beat or sixteenth, while a typed 0 is
        // kept as 0, although both lead to the same ticks.
        EXPECT_EQ(displayFieldsOf(record), c.display);
        EXPECT_EQ(record.hasFlag(TTimeFields::kNegative), c.negative);
        TTime time(tempo, fourFour, 1.0);
        ASSERT_TRUE(record.toTime(time));
        EXPECT_DOUBLE_EQ(time.value, c.ticks);
    }
}

TEST(TTimeFieldsTest, readsTypedLinearText) {
    struct Case {
        const char* name;
        int32 type;
        int16 flags;
        int32 options;
        // Numbers fill the fields from the finest one upward, so "1:00" is 1 s and 0 ms, not one
        // minute.
        const char* text;
        // The visible finest field decides what a number means. With subframes hidden,
        // "1:00:00:05" is 1 hour and 5 frames, 90000 + 5; with subframes shown it is 1 minute and
        // 5 subframes, 1500 + 5/80.
        double value;
    } cases[] = {
        {"1:00 is one second", 1, 0, kSubframesHidden, "1:00", 1.0},
        {"surrounding spaces are not fields", 1, 0, kSubframesHidden, "  1:00 \t", 1.0},
        {"days and hours", 1, 0, kSubframesHidden, "1 02:00:00.000", 93600.0},
        {"negative seconds signed", 1, TTimeFields::kSigned, kSubframesHidden, "-1:30.250", -90.25},
        {"negative seconds wrap through the days", 1, 0, kSubframesHidden, "-1 23:59:59.750", -0.25},
        {"a typed minus without days stays negative in wrap mode", 1, 0, kSubframesHidden, "-0:01.500", -1.5},
        {"a typed minus before more than a day of hours", 1, 0, kSubframesHidden, "-25:00:00.000", -90000.0},
        {"a typed minus before one frame", 3, 0, kSubframesHidden, "-0:00:00:01", -1.0},
        {"a typed minus before a drop-frame label", 6, 0, kSubframesHidden, "-0:01:00;02", -1800.0},
        {"hidden subframes: the last number is frames", 3, 0, kSubframesHidden, "1:00:00:05", 90005.0},
        {"shown subframes: the last number is subframes", 3, 0, kSubframesShown, "1:00:00:05",
         1500.0 + 5.0 / 80.0},
        {"drop-frame label 00:01:00;02", 6, 0, kSubframesHidden, "0:01:00;02", 1800.0},
        {"16 mm feet", 8, 0, kSubframesHidden, "2'20", 100.0},
        {"samples skip separators", 10, 0, kSubframesHidden, "48,000", 48000.0},
        {"negative samples", 10, 0, kSubframesHidden, "-12", -12.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to be in force before fromString, which takes the finest field from the options.
        DisplayOptions options(c.options);
        TTimeFields record(c.type);
        record.setFlags(c.flags);
        ASSERT_TRUE(record.fromString(c.text));
        TTime time(c.type, 48000.0, 0.0);
        ASSERT_TRUE(record.toTime(time));
        EXPECT_NEAR(time.value, c.value, 1e-9);
    }
}

TEST(TTimeFieldsTest, refusesTextThatIsNoTime) {
    // Characters outside ASCII are refused in wide text even when Unicode counts them as digits.
    const std::u16string wide[] = {u"", u"1:\u0661", u"\u00e91:00"};
    const char* narrow[] = {
        "", "   ", "-", "::", "abc", "1:0x0", "1:00\n", "1\xe9", "100 00:00:00.000", "99999999999999999999",
    };
    for (int32 type : {1, 3, 6, 8, 10}) {
        SCOPED_TRACE(type);
        TTimeFields record(type);
        // A non-zero field and a set sign, so that a parser which resets the record before it
        // finds the error is caught.
        record.setField(0, 42);
        record.setNegative(true);
        const TTimeFields before = record;
        for (const char* text : narrow) {
            SCOPED_TRACE(text);
            // Samples take any number of digits; the longest number counts too far.
            if (type == 10 && std::string(text) == "100 00:00:00.000") continue;
            // Parsing is all or nothing: text that begins well, such as "1:0x0", must not leave
            // its first number in the record.
            EXPECT_FALSE(record.fromString(text));
            EXPECT_EQ(timeFieldsOf(record), timeFieldsOf(before));
            EXPECT_EQ(record.getFlags(), before.getFlags());
        }
        for (const std::u16string& text : wide) EXPECT_FALSE(record.fromString(text.c_str()));
        // The cast selects the overload for narrow text, as a bare nullptr would fit the wide one
        // equally well.
        EXPECT_FALSE(record.fromString(static_cast<const char8*>(nullptr)));
        EXPECT_EQ(timeFieldsOf(record), timeFieldsOf(before));
    }
    TTimeFields samples(TTimeDomain::kSamples);
    // The largest int64 is still accepted and the next number is refused, not wrapped round to a
    // negative one.
    EXPECT_TRUE(samples.fromString("9223372036854775807"));
    EXPECT_FALSE(samples.fromString("9223372036854775808"));
}

TEST(TTimeFieldsTest, nudgesOneFieldAndFlipsTheSignAtZero) {
    struct Case {
        const char* name;
        int32 type;
        int16 flags;
        // Raw magnitudes; the sign is in the flag. A sample field of 3 moved by -5 passes zero and
        // becomes 2 with the flag set.
        Fields fields;
        int32 index;
        int64 delta;
        Fields expected;
        bool negative;
    } cases[] = {
        {"samples cross zero", 10, 0, {3}, 0, -5, {2}, true},
        {"negative samples back to zero", 10, TTimeFields::kNegative, {2}, 0, 2, {0}, false},
        {"seconds do not carry", 1, 0, {0, 0, 0, 59, 0}, 3, 2, {0, 0, 0, 61, 0}, false},
        {"days below zero flip the sign", 1, 0, {0, 1, 0, 0, 0}, 0, -1, {1, 1, 0, 0, 0}, true},
        {"nudging a negative day up reaches zero",
         1,
         TTimeFields::kNegative,
         {1, 0, 0, 0, 0},
         0,
         1,
         {0, 0, 0, 0, 0},
         true},
        {"signed negative fields move with the sign",
         1,
         TTimeFields::kNegative | TTimeFields::kSigned,
         {0, 0, 0, 5, 0},
         3,
         1,
         {0, 0, 0, 4, 0},
         true},
        {"musical beats move in shown units", 0, 0, {0, 0, 0, 0}, 1, 2, {0, 2, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTimeFields record(c.type);
        record.setFlags(c.flags);
        for (int32 i = 0; i < int32(c.fields.size()); i++) record.setField(i, c.fields[size_t(i)]);
        // Moves one field and leaves its neighbours: 59 s plus 2 is 61 s with no carry into the
        // minutes. In a signed negative record a step up shrinks the magnitude, from -5 to -4.
        record.addToField(c.index, c.delta);
        EXPECT_EQ(timeFieldsOf(record), c.expected);
        // A day nudged from -1 to 0 keeps the flag although its field is zero, whereas a sample
        // count that returns to zero loses it.
        EXPECT_EQ(record.hasFlag(TTimeFields::kNegative), c.negative);
    }
}

TEST(TTimeFieldsTest, nudgedFieldsOfWrappedTimesGiveTheNudgedTime) {
    struct Case {
        const char* name;
        int32 type;
        double value;
        int32 index;
        int64 delta;
        // The sum of the fields stays right without a carry. -1 s is day -1 at 23:59:59; an hour
        // up makes that 24:59:59, and -86400 + 89999 = 3599. From 0.5 s, a second down gives -1 s
        // plus 500 ms, so -0.5.
        double nudged;
    } cases[] = {
        {"a day up from -1 s", 1, -1.0, 0, 1, 86399.0},
        {"a day up from -1 frame", 3, -1.0, 0, 1, 2159999.0},
        {"a day up from -1 drop frame", 6, -1.0, 0, 1, 2589407.0},
        {"a day down from -1 s", 1, -1.0, 0, -1, -86401.0},
        {"an hour up from -1 s", 1, -1.0, 1, 1, 3599.0},
        {"a second down from 0.5 s", 1, 0.5, 3, -1, -0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built without flags, so negative times are split in wrap mode, where the day alone
        // carries the sign.
        TTimeFields record(TTime(c.type, 48000.0, c.value));
        record.addToField(c.index, c.delta);
        TTime nudged(c.type, 48000.0, 0.0);
        ASSERT_TRUE(record.toTime(nudged));
        EXPECT_NEAR(nudged.value, c.nudged, 1e-9);
    }
}

TEST(TTimeFieldsTest, timesBeyondTheFieldsSaturateInsteadOfOverflowing) {
    const double huge = std::numeric_limits<double>::max();
    // Linear types only: built from a rate and no maps, a time of a musical type would turn into
    // seconds.
    for (int32 type : {1, 3, 6, 8, 9, 10}) {
        SCOPED_TRACE(type);
        TTimeFields record(type);
        record.setField(0, 3);
        const TTimeFields before = record;
        for (double value : {std::nan(""), std::numeric_limits<double>::infinity()}) {
            // NaN and infinity have no breakdown and are refused with the record unchanged,
            // whereas finite values, however large, are accepted below.
            EXPECT_FALSE(record.fromTime(TTime(type, 48000.0, value)));
            EXPECT_EQ(timeFieldsOf(record), timeFieldsOf(before));
        }
        for (double value : {huge, -huge, 1e18, -1e18}) {
            ASSERT_TRUE(record.fromTime(TTime(type, 48000.0, value)));
            // The sign has to survive the saturation; a record whose first field is zero is exempt
            // from this check.
            EXPECT_TRUE(record.isNegative() == (value < 0) || record.getField(0) == 0);
            char8 text[TTimeFields::kTextSize];
            EXPECT_LT(record.toString(text), TTimeFields::kTextSize);
            // Every field now holds the int64 limit, which fromTime would not produce. Adding such
            // fields up as integers would overflow, which is undefined behaviour in C++, so toTime
            // has to cope with them another way.
            for (int32 i = 0; i < record.getFieldCount(); i++)
                record.setField(i, value < 0 ? std::numeric_limits<int64>::min()
                                             : std::numeric_limits<int64>::max());
            TTime back(type, 48000.0, 0.0);
            ASSERT_TRUE(record.toTime(back));
            // The exact result is left open; the test asks for a number and, on the next line, for
            // text that still fits the buffer with its terminator.
            EXPECT_FALSE(std::isnan(back.value));
            EXPECT_LT(record.toString(text), TTimeFields::kTextSize);
        }
    }
}

TEST(TTimeFieldsTest, showsWhichFieldsArePaddedAndVisible) {
    struct Case {
        int32 type;
        int16 flags;
        Fields fields;
        bool all;
        // A day of zero is left out, so seconds start at the hours, index 1. Compact drops leading
        // zeros further but stops at the seconds, index 3, even when everything is zero. Asking
        // for all fields starts at 0.
        int32 first;
        int32 last;
        Fields padded;
    } cases[] = {
        {1, 0, {0, 0, 0, 1, 0}, false, 1, 4, {0, 0, 1, 1, 1}},
        {1, 0, {0, 0, 0, 1, 0}, true, 0, 4, {0, 0, 1, 1, 1}},
        {1, TTimeFields::kCompact, {0, 0, 0, 1, 0}, false, 3, 4, {0, 0, 1, 1, 1}},
        {1, TTimeFields::kCompact, {0, 0, 0, 0, 0}, false, 3, 4, {0, 0, 1, 1, 1}},
        {5, 0, {2, 0, 0, 0, 0, 0}, false, 0, 4, {0, 0, 1, 1, 1, 1}},
        {0, TTimeFields::kCompact, {0, 0, 0, 0}, false, 0, 3, {0, 0, 0, 0}},
        {8, 0, {0, 0}, false, 0, 1, {0, 1}},
    };
    // Subframes are hidden for the whole test, which is why type 5, with six fields, ends at index
    // 4.
    DisplayOptions options(kSubframesHidden);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TTimeFields record(c.type);
        record.setFlags(c.flags);
        for (int32 i = 0; i < int32(c.fields.size()); i++) record.setField(i, c.fields[size_t(i)]);
        // -1 is no valid index, so a bound that getVisibleRange does not write fails the
        // comparison.
        int32 first = -1;
        int32 last = -1;
        record.getVisibleRange(c.all, first, last);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
        Fields padded;
        // Tells the padding by position and flags, not by what stands in front: hours count as
        // unpadded even after a day, and minutes as padded even where compact text begins with
        // them and writes "1:30.500".
        for (int32 i = 0; i < record.getFieldCount(); i++)
            padded.push_back(record.isFieldZeroPadded(i) ? 1 : 0);
        EXPECT_EQ(padded, c.padded);
    }
}

} // namespace
