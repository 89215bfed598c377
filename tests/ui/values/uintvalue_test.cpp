/*
 * Checks an integer value held within a range, with emphasis on the ends of int32 and on which
 * kinds of writing count as edits. Tables of cases run on fresh values, set up a range and a
 * start, attach a recording controller where edits matter, then act and compare. Later tests store
 * and reload the number, cut an archive short, and create values through the class factory to
 * check their defaults and ancestry.
 */
#include "sequencer/ui/values/uintvalue.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/values/uvalueclassids.h"
#include "tests/support/ui/valuetest.h"
#include "tests/support/ui/valuetext.h"

#include <climits>
#include <string>

namespace {

using UIntValueTest = ValueTest;

} // namespace

TEST_F(UIntValueTest, setValueLimitsAndBroadcastsOnlyChanges) {
    UIntValue value(0, 10);
    EXPECT_EQ(value.getFlags(), 0x202u);
    EXPECT_EQ(value.getPlug()->getType(), IValuePlug::kInteger);
    ChangeRecorder dependent;
    value.addDependent(&dependent);
    // 12 is clamped to 10 and sends one message. Setting 10 again changes nothing, and because
    // each set has its own delivery, a needless second message would show up as another entry.
    value.setValue(12);
    deliver();
    value.setValue(10);
    deliver();
    EXPECT_EQ(value.getValue(), 10);
    EXPECT_EQ(dependent.messages, std::vector<int32>{1});
    value.removeDependent(&dependent);
}

TEST_F(UIntValueTest, stepsWrapOrStopAndAreEdits) {
    // The rows with the full int32 range matter most: one step beyond INT32_MAX cannot be computed
    // in int32, so the end has to be detected before the step is added.
    struct Case {
        int32 min, max;
        bool wrap;
        int32 start;
        bool up;
        int32 expected;
    } cases[] = {
        {0, 10, true, 10, true, 0},
        {0, 10, true, 0, false, 10},
        {0, 10, false, 10, true, 10},
        {0, 10, false, 0, false, 0},
        {INT32_MIN, INT32_MAX, true, INT32_MAX, true, INT32_MIN},
        {INT32_MIN, INT32_MAX, true, INT32_MIN, false, INT32_MAX},
        {INT32_MIN, INT32_MAX, false, INT32_MAX, true, INT32_MAX},
    };
    for (const Case& c : cases) {
        UIntValue value(c.min, c.max);
        value.setWrapping(c.wrap);
        value.setValue(c.start);
        EditRecorder recorder;
        // Attached after the start value is set, so the journal holds the step alone.
        value.setController(&recorder, 1, false);
        if (c.up)
            value.increment();
        else
            value.decrement();
        EXPECT_EQ(value.getValue(), c.expected) << c.start << (c.up ? " up" : " down");
        EXPECT_EQ(recorder.journal.size(), 1u) << "the step is reported even at an end";
        EXPECT_EQ(value.isWrapping(), c.wrap);
    }
}

TEST_F(UIntValueTest, rangeChangesDragTheValueAlong) {
    // The two bounds behave differently when they cross. A minimum of 12 lifts the maximum to 12
    // as well, but a maximum of -3 leaves the minimum at 0, and the value then follows the
    // maximum.
    struct Case {
        const char* name;
        bool setMinimum;
        int32 bound;
        int32 min, max, value;
    } cases[] = {
        {"raise min past the value", true, 5, 5, 10, 5},
        {"raise min past the max", true, 12, 12, 12, 12},
        {"lower min", true, -4, -4, 10, 3},
        {"lower max past the value", false, 2, 0, 2, 2},
        {"max below min wins", false, -3, 0, -3, -3},
        {"raise max", false, 20, 0, 20, 3},
    };
    for (const Case& c : cases) {
        UIntValue value(0, 10);
        value.setValue(3);
        if (c.setMinimum)
            value.setMin(c.bound);
        else
            value.setMax(c.bound);
        EXPECT_EQ(value.getMin(), c.min) << c.name;
        EXPECT_EQ(value.getMax(), c.max) << c.name;
        EXPECT_EQ(value.getValue(), c.value) << c.name;
    }
}

TEST_F(UIntValueTest, normalisingRoundsToTheNearestValue) {
    // The position is scaled to the range and rounded: 0.257 of 0..100 is 25.7, so 26, which reads
    // back as 0.26. The full int32 range has a width of 4294967295, too large for int32, and both
    // of its ends must still be hit exactly. Oversized positions are clamped, and a range without
    // width reads back as 0.
    struct Case {
        int32 min, max;
        float x;
        int32 expected;
        float back;
    } cases[] = {
        {0, 100, 0.257f, 26, 0.26f},
        {0, 100, 0.0f, 0, 0.f},
        {-10, 10, 0.75f, 5, 0.75f},
        {5, 5, 0.5f, 5, 0.f},
        {INT32_MIN, INT32_MAX, 1.0f, INT32_MAX, 1.f},
        {INT32_MIN, INT32_MAX, 0.0f, INT32_MIN, 0.f},
        {0, 10, 1e30f, 10, 1.f},
    };
    for (const Case& c : cases) {
        UIntValue value(c.min, c.max);
        value.setNormalized(c.x);
        EXPECT_EQ(value.getValue(), c.expected) << c.x;
        EXPECT_FLOAT_EQ(value.getPlug()->getNormalized(), c.back) << c.x;
    }
}

TEST_F(UIntValueTest, textsWithSuffixWorkOnTheCurrentValue) {
    // A trailing sign applies the number to the current value 20, so "5-" is 15, while the leading
    // sign in "-5" makes a negative number that is clamped to 0. The result is cut, not the
    // operand: "2.5*" gives 50, not 40, and "7/" turns 2.857 into 2. Letters before a number are
    // skipped, and a lone "-" or a division by zero leaves 20.
    struct Case {
        const char16* text;
        int32 expected;
    } cases[] = {
        {u"3*", 60}, {u"7/", 2},    {u"1,9", 1}, {u"0/", 20},   {u"5-", 15},  {u"5+", 25},
        {u"10", 10}, {u"abc", 0},   {u"", 0},    {u"nan", 0},   {u"nan*", 0}, {u"1e300", 100},
        {u"-", 20},  {u"x 42", 42}, {u"-5", 0},  {u"2.5*", 50},
    };
    for (const Case& c : cases) {
        UIntValue value(0, 100);
        value.setValue(20);
        EditRecorder recorder;
        value.setController(&recorder, 0, false);
        value.getPlug()->setText(c.text);
        EXPECT_EQ(value.getValue(), c.expected) << std::u16string(c.text).size();
        // One edit is reported for each text, even where the value stays at 20.
        EXPECT_EQ(recorder.journal.size(), 1u);
    }
    UIntValue wide(INT32_MIN, INT32_MAX);
    wide.setValue(INT32_MAX);
    wide.getPlug()->setText(u"2*");
    EXPECT_EQ(wide.getValue(), INT32_MAX) << "a product beyond int32 is clamped, not wrapped";
    // This starts from the INT32_MAX left by the clamped product above, so the result falls far
    // below the lower end.
    wide.getPlug()->setText(u"-3*");
    EXPECT_EQ(wide.getValue(), INT32_MIN);
}

// Floats are treated in two ways: a value is cut, 2.9 to 2, while a default is rounded, 2.5 to 3.
// A value of the class without a default refuses both the reset and the setting of one.
TEST_F(UIntValueTest, floatFormsAndDefaults) {
    UIntDefValue value(0, 10, 4);
    value.getPlug()->setValueFloat(2.9f, true);
    EXPECT_EQ(value.getValue(), 2);
    value.getPlug()->setDefaultFloat(2.5f);
    int32 d = 0;
    ASSERT_TRUE(value.getDefault(d));
    EXPECT_EQ(d, 3);
    EXPECT_TRUE(value.getPlug()->resetToDefault());
    EXPECT_EQ(value.getValue(), 3);
    UIntValue plain(0, 10);
    EXPECT_FALSE(plain.getPlug()->resetToDefault());
    EXPECT_FALSE(plain.setDefault(2));
}

TEST_F(UIntValueTest, textIsTheDecimalNumber) {
    UIntValue value(-50, 50);
    value.setValue(-42);
    EXPECT_EQ(valueText8(value), "-42");
    String other;
    value.textForValue(7, other);
    EXPECT_STREQ(other.text8(), "7");
    EXPECT_EQ(value.getValue(), -42);
}

TEST_F(UIntValueTest, attributesRestoreTheRangeFirst) {
    FAttributes attributes;
    attributes.setInt("Value", 7);
    attributes.setInt("Min", 0);
    attributes.setInt("Max", 5);
    UIntValue value(0, 100);
    ASSERT_TRUE(value.restoreAttributes(attributes));
    // The stored 7 lies outside the stored range 0..5 and ends at 5, although the range before
    // restoring would have allowed it.
    EXPECT_EQ(value.getValue(), 5);
    EXPECT_EQ(value.getMax(), 5);

    UIntDefValue original(-3, 9, 1);
    original.setValue(-2);
    FAttributes stored;
    ASSERT_TRUE(original.storeAttributes(stored));
    // Starts with the range 0..1, so -2 survives only if the stored bounds are applied before the
    // number; in the other order it would be clamped to 0.
    UIntDefValue back;
    ASSERT_TRUE(back.restoreAttributes(stored));
    EXPECT_EQ(back.getMin(), -3);
    EXPECT_EQ(back.getMax(), 9);
    EXPECT_EQ(back.getValue(), -2);
}

TEST_F(UIntValueTest, archiveHoldsTheValue) {
    FMemoryStream stream;
    UIntValue value(0, 1000);
    value.setValue(777);
    {
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(value.save(writer));
    }
    stream.rewind();
    UIntValue back(0, 1000);
    {
        CmBinaryArchive reader(&stream, false);
        ASSERT_TRUE(back.load(reader));
    }
    EXPECT_EQ(back.getValue(), 777);
    // Two bytes are too few for the number, so the load fails and the 777 read before must remain.
    FMemoryStream cut(stream.getData(), 2);
    CmBinaryArchive reader(&cut, false);
    EXPECT_FALSE(back.load(reader));
    EXPECT_EQ(back.getValue(), 777);
}

TEST_F(UIntValueTest, madeByNameAndByClassId) {
    struct Case {
        const char* name;
        int32 max;
        bool hasDefault;
    } cases[] = {{"UIntValue", 1, false}, {"UIntDefValue", 1, true}};
    for (const Case& c : cases) {
        UValue* value = castToUValue(ClassFactory::instance()->createInstance(c.name));
        ASSERT_NE(value, nullptr) << c.name;
        EXPECT_STREQ(value->getClassName(), c.name);
        EXPECT_EQ(value->getMin(), 0);
        EXPECT_EQ(value->getMax(), c.max);
        EXPECT_EQ(value->getValue(), 0);
        // The initial -1 is only a holder; what counts is the returned flag, which tells whether
        // the class has a default at all.
        int32 d = -1;
        EXPECT_EQ(value->getDefault(d), c.hasDefault);
        value->release();
    }
    const MetaClass* record = ClassFactory::instance()->findByName("UIntDefValue");
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->getParent()->getClassName(), "UIntValue");
    EXPECT_STREQ(record->getParent()->getParent()->getClassName(), "UValue");

    FUnknown* made = ClassFactory::instance()->createInstance(UValueClassIds::kStepwiseIntDefValue);
    UValue* stepwise = castToUValue(made);
    ASSERT_NE(stepwise, nullptr);
    EXPECT_TRUE(stepwise->isA("UIntDefValue"));
    EXPECT_TRUE(stepwise->isStepwise());
    // The factory hands out the plug's own interface pointer and not that of the value object, so
    // the cast is needed to reach the value, and the reference is released through the pointer
    // received.
    EXPECT_EQ(made, static_cast<FUnknown*>(stepwise->getPlug()));
    made->release();
}
