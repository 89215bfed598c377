/*
 * Checks a value that holds a numerator and a denominator and also shows them as one packed
 * integer. Text, fractions, packed integers, steps and other values go in; the tests read back
 * both parts, the text or the integer view. An EditRecorder attached as controller counts the
 * edits a change reports. A fresh value is 1/1, and 1 also stands in for parts that are zero or
 * can't be read.
 */
#include "sequencer/ui/values/urationalvalue.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/values/uintvalue.h"
#include "tests/support/ui/valuetest.h"
#include "tests/support/ui/valuetext.h"

#include <climits>
#include <string>

namespace {

using URationalValueTest = ValueTest;

} // namespace

// The last slash splits the text, so "1/2/3" takes its numerator from "1/2", which reads as 1, and
// its denominator from "3". Without a slash the denominator is 1. A part that is no number becomes
// 1, and 1e20 is held at INT32_MAX instead of overflowing.
TEST_F(URationalValueTest, textsAreReadAtTheLastSlash) {
    struct Case {
        const char16* text;
        int32 numerator, denominator;
    } cases[] = {
        {u"6/8", 6, 8}, {u"3", 3, 1},     {u"0/0", 1, 1},   {u"-3/4", -3, 4}, {u"1,5/2", 1, 2},
        {u"abc", 1, 1}, {u"nan/4", 1, 4}, {u"7/nan", 7, 1}, {u"1/2/3", 1, 3}, {u"9/1e20", 9, INT32_MAX},
    };
    for (const Case& c : cases) {
        URationalValue value;
        EditRecorder recorder;
        value.setController(&recorder, 0, false);
        value.getPlug()->setText(c.text);
        EXPECT_EQ(value.getNumerator(), c.numerator) << std::u16string(c.text).size();
        EXPECT_EQ(value.getDenominator(), c.denominator) << std::u16string(c.text).size();
        // One setText is one edit, even for "abc", which leaves the value at 1/1.
        EXPECT_EQ(recorder.journal.size(), 1u);
    }
}

// The sign is worked out for the whole fraction, so -3/-4 shows as "3/4" and 3/-4 as "-3/4".
// INT32_MIN is the edge case: its magnitude 2147483648 doesn't fit an int32, so negating it in
// that type would overflow.
TEST_F(URationalValueTest, textShowsOneSignForTheFraction) {
    struct Case {
        int32 numerator, denominator;
        const char* text;
    } cases[] = {
        {3, 4, "3/4"}, {-3, 4, "-3/4"}, {-3, -4, "3/4"}, {3, -4, "-3/4"}, {INT32_MIN, 1, "-2147483648/1"}};
    for (const Case& c : cases) {
        URationalValue value;
        value.setFraction(c.numerator, c.denominator);
        EXPECT_EQ(valueText8(value), c.text);
    }
}

// A zero part reads as 1 with or without the option, while negatives pass unless kPositiveOnly is
// set. With it, -3/4 gives 1/4 and 3/-4 gives 3/1; when both parts are negative only the
// denominator is replaced, giving -3/1.
TEST_F(URationalValueTest, normalisingReplacesZerosAndNegativesWhenAsked) {
    struct Case {
        bool positiveOnly;
        int32 numerator, denominator;
        int32 expectedNumerator, expectedDenominator;
    } cases[] = {
        {false, 0, 4, 1, 4}, {false, 3, 0, 3, 1}, {false, -3, -4, -3, -4},
        {true, -3, 4, 1, 4}, {true, 3, -4, 3, 1}, {true, -3, -4, -3, 1},
    };
    for (const Case& c : cases) {
        URationalValue value;
        // The option is set before the fraction, so the expectations hold whether parts are
        // replaced on writing or on reading.
        value.setOptions(c.positiveOnly ? URationalValue::kPositiveOnly : 0);
        value.setFraction(c.numerator, c.denominator);
        int32 n = 0, d = 0;
        value.getFraction(n, d);
        EXPECT_EQ(n, c.expectedNumerator) << c.numerator << "/" << c.denominator;
        EXPECT_EQ(d, c.expectedDenominator) << c.numerator << "/" << c.denominator;
    }
}

// The numerator sits in the upper 16 bits and the denominator in the lower ones: 3/4 packs to
// 0x30004. Unpacking keeps the numerator's sign but masks the denominator with 0x7FFF, so 5/0x8001
// comes back as 5/1.
TEST_F(URationalValueTest, integerViewPacksTheFraction) {
    struct Case {
        int32 numerator, denominator;
        int32 packed;
        int32 unpackedDenominator;
    } cases[] = {{7, 8, (7 << 16) | 8, 8},
                 {3, 4, 0x30004, 4},
                 {-1, 2, int32(0xFFFF0002), 2},
                 {5, 0x8001, (5 << 16) | 0x8001, 1}};
    for (const Case& c : cases) {
        URationalValue value;
        value.setFraction(c.numerator, c.denominator);
        EXPECT_EQ(value.getValue(), c.packed);
        URationalValue back;
        back.setValue(c.packed);
        EXPECT_EQ(back.getNumerator(), c.numerator);
        EXPECT_EQ(back.getDenominator(), c.unpackedDenominator) << "v & 0x7FFF";
    }
    // The range stays 0 to 100 whatever setMax is given, and it doesn't limit the packed integer:
    // 7/8 is already 458760.
    URationalValue value;
    EXPECT_EQ(value.getMin(), 0);
    EXPECT_EQ(value.getMax(), 100);
    value.setMax(5);
    EXPECT_EQ(value.getMax(), 100);
}

// Formatting a foreign packed value must not pass through the value's own state. Saving 3/40000 as
// an integer and setting it again would lose bit 15 of the denominator and leave 3/7232.
TEST_F(URationalValueTest, textForAnotherValueKeepsAWideDenominator) {
    URationalValue value;
    value.setFraction(3, 40000);
    String text;
    value.textForValue((1 << 16) | 2, text);
    EXPECT_STREQ(text.text8(), "1/2");
    EXPECT_EQ(value.getNumerator(), 3);
    EXPECT_EQ(value.getDenominator(), 40000);
}

// A step moves the numerator by one and never reduces the fraction, hence "4/4" and "2/4". The
// five journal entries are one increment, two decrements and two assignments.
TEST_F(URationalValueTest, stepsAndAssignmentsAreEdits) {
    URationalValue value;
    value.setFraction(3, 4);
    EditRecorder recorder;
    value.setController(&recorder, 0, false);
    value.increment();
    EXPECT_EQ(valueText8(value), "4/4");
    value.decrement();
    value.decrement();
    EXPECT_EQ(valueText8(value), "2/4");
    URationalValue other;
    other.setFraction(-6, 8);
    value.assign(&other);
    EXPECT_EQ(valueText8(value), "-6/8");
    // A value of another class is assigned through its integer, which is unpacked. The wide range
    // lets 589840, the packed 9/16, be held unclamped.
    UIntValue packed(0, INT32_MAX);
    packed.setValue((9 << 16) | 16);
    value.assign(&packed);
    EXPECT_EQ(valueText8(value), "9/16");
    EXPECT_EQ(recorder.journal.size(), 5u);
}

// The stored integer 327688 lies far above the stored maximum of 100, so a restore that clamped to
// the range would destroy the fraction.
TEST_F(URationalValueTest, persistenceHoldsThePackedFraction) {
    URationalValue value;
    value.setFraction(5, 8);
    FAttributes attributes;
    ASSERT_TRUE(value.storeAttributes(attributes));
    EXPECT_EQ(attributes.getIntValue("Value"), (5 << 16) | 8);
    EXPECT_EQ(attributes.getIntValue("Min"), 0);
    EXPECT_EQ(attributes.getIntValue("Max"), 100);
    URationalValue back;
    ASSERT_TRUE(back.restoreAttributes(attributes));
    EXPECT_EQ(valueText8(back), "5/8");

    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(value.save(writer));
    }
    // Writer and reader share one stream, so reading has to start again from the front.
    stream.rewind();
    URationalValue loaded;
    CmBinaryArchive reader(&stream, false);
    ASSERT_TRUE(loaded.load(reader));
    EXPECT_EQ(valueText8(loaded), "5/8");
}

TEST_F(URationalValueTest, madeByNameAsOneOverOne) {
    UValue* value = castToUValue(ClassFactory::instance()->createInstance("URationalValue"));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(valueText8(*value), "1/1");
    EXPECT_EQ(value->getPlug()->getType(), IValuePlug::kBoolean);
    EXPECT_EQ(value->getKind(), 2);
    // The created instance belongs to the caller, who gives its reference back here.
    value->release();
}
