/*
 * Checks a float value held within a range: how it is limited, stepped, shown as text, parsed from
 * text, reset, assigned, stored and mapped to a 0..1 position. Most tests run a table of cases on
 * fresh values, writing through one interface and reading back through another, such as the plug
 * or the integer view. Recorders stand in for a controller and a dependent, to tell reported edits
 * from plain changes. The last test puts a non-linear transform between position and number and
 * follows its reference count.
 */
#include "sequencer/ui/values/ufloatvalue.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/values/ufloattransformvalue.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/urationalvalue.h"
#include "sequencer/ui/values/uvalueclassids.h"
#include "tests/support/ui/valuetest.h"
#include "tests/support/ui/valuetext.h"

#include <cmath>
#include <string>

namespace {

using UFloatValueTest = ValueTest;

// plain = normalized squared, so the normalised position is the square root.
class SquareTransform : public IValueTransform {
public:
    explicit SquareTransform(float scale) : scale(scale) {}
    tresult queryInterface(const TUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return ++references; }
    // Reaching zero deletes nothing, because the test keeps the object on the stack and reads the
    // count after the last owner has let go.
    uint32 release() override { return --references; }
    float toNormalized(float plain) override { return std::sqrt(plain / scale); }
    float toPlain(float normalized) override { return normalized * normalized * scale; }

    float scale;
    uint32 references = 0;
};

} // namespace

TEST_F(UFloatValueTest, textFollowsThePrecision) {
    // Precision is the number of decimals. With -1 trailing zeros are dropped but the point stays,
    // hence "2." for 2. A negative number that rounds to zero loses its sign: -0.00001 with two
    // decimals is "0.00".
    struct Case {
        float min, max, value;
        int32 precision;
        const char* text;
    } cases[] = {
        {0, 1, 0, 4, "0.0000"}, {0, 2, 1.5f, -1, "1.5"},  {-1, 1, -0.00001f, 2, "0.00"},
        {0, 2, 2.0f, -1, "2."}, {0, 1, 0.25f, 2, "0.25"}, {-10, 10, -2.5f, 1, "-2.5"},
    };
    for (const Case& c : cases) {
        UFloatValue value(c.min, c.max);
        IValuePrecision* precision = nullptr;
        ASSERT_EQ(value.queryInterface(IValuePrecision::iid, reinterpret_cast<void**>(&precision)),
                  kResultOk);
        precision->setPrecision(c.precision);
        EXPECT_EQ(precision->getPrecision(), c.precision);
        // The query handed out a reference, which has to be given back before the value leaves
        // scope.
        precision->release();
        value.setValueFloat(c.value);
        EXPECT_EQ(valueText8(value), c.text) << c.value << " with precision " << c.precision;
    }
}

TEST_F(UFloatValueTest, stepsComeFromTheStepOrThePrecision) {
    // A step other than zero wins over the precision. With step 0 the step is one unit of the last
    // decimal: precision 2 gives 0.01 and 4 gives 0.0001, while 0 and -1 both give 1.
    struct Case {
        float step;
        int32 precision;
        float expected;
    } cases[] = {{0, 2, 0.51f}, {0, 0, 1.5f}, {0, -1, 1.5f}, {0.25f, 2, 0.75f}, {0, 4, 0.5001f}};
    for (const Case& c : cases) {
        UFloatValue value(0, 10);
        value.setStep(c.step);
        value.setPrecision(c.precision);
        value.setValueFloat(0.5f);
        EditRecorder recorder;
        value.setController(&recorder, 0, false);
        value.increment();
        EXPECT_FLOAT_EQ(value.getValueFloat(), c.expected) << c.step << " " << c.precision;
        value.decrement();
        EXPECT_FLOAT_EQ(value.getValueFloat(), 0.5f);
        // One edit for the increment and one for the decrement; the earlier direct set came before
        // the controller was attached.
        EXPECT_EQ(recorder.journal.size(), 2u);
    }
}

TEST_F(UFloatValueTest, limitingWrapsOrClampsAndNeverKeepsANaN) {
    // Wrapping brings 1.25 back to 0.25 and -0.25 to 0.75, but the upper bound itself stays 1 and
    // does not become 0. Infinities have no remainder to wrap to, so they end at the nearer bound
    // even when wrapping.
    struct Case {
        bool wrap;
        float in, expected;
    } cases[] = {
        {true, 1.25f, 0.25f},  {true, -0.25f, 0.75f},  {true, 0.5f, 0.5f}, {true, 1.f, 1.f},
        {false, 1.25f, 1.f},   {false, -0.25f, 0.f},   {true, NAN, 0.f},   {false, NAN, 0.f},
        {true, INFINITY, 1.f}, {true, -INFINITY, 0.f},
    };
    for (const Case& c : cases) {
        UFloatValue value(0, 1);
        // Starting at 0.5 shows that a NaN moves the value to the minimum instead of leaving the
        // old number in place.
        value.setValueFloat(0.5f);
        value.setWrapping(c.wrap);
        value.setValueFloat(c.in);
        EXPECT_FLOAT_EQ(value.getValueFloat(), c.expected) << c.in << (c.wrap ? " wrapping" : "");
    }
}

TEST_F(UFloatValueTest, textsWithSuffixAndTextsWithoutNumber) {
    // A trailing sign applies the number to the current value 2: "3*" gives 6 and "4/" gives 0.5,
    // while dividing by zero leaves 2. A comma works as the decimal point. Text without a usable
    // number, "nan" included, counts as 0, which differs from the minimum of -10. Infinite results
    // are clamped to the range.
    struct Case {
        const char16* text;
        float expected;
    } cases[] = {{u"3*", 6.f},  {u"4/", 0.5f}, {u"1,5", 1.5f}, {u"0/", 2.f},
                 {u"nan", 0.f}, {u"abc", 0.f}, {u"inf", 10.f}, {u"-inf*", -10.f}};
    for (const Case& c : cases) {
        UFloatValue value(-10, 10);
        value.setValueFloat(2.f);
        value.getPlug()->setText(c.text);
        EXPECT_FLOAT_EQ(value.getValueFloat(), c.expected);
        EXPECT_FALSE(std::isnan(value.getValueFloat()));
    }
}

// The integer getters drop the fraction, so -2.7 reads as -2 and the bound -5.5 as -5, not -6. The
// float underneath keeps its fraction until something is written.
TEST_F(UFloatValueTest, integerViewCutsTowardZero) {
    UFloatValue value(-5.5f, 7.9f);
    value.setValueFloat(-2.7f);
    EXPECT_EQ(value.getValue(), -2);
    EXPECT_EQ(value.getMin(), -5);
    EXPECT_EQ(value.getMax(), 7);
    value.setValue(3);
    EXPECT_FLOAT_EQ(value.getValueFloat(), 3.f);
    value.setMax(2);
    EXPECT_FLOAT_EQ(value.getValueFloat(), 2.f);
    // The range was -5.5..2 here, so the new minimum pushes the maximum up to 4 and takes the
    // value with it.
    value.setMin(4);
    EXPECT_FLOAT_EQ(value.plugGetMaxFloat(), 4.f) << "a minimum above the maximum raises it";
    EXPECT_FLOAT_EQ(value.getValueFloat(), 4.f);
    value.plugSetMinFloat(NAN);
    EXPECT_FLOAT_EQ(value.plugGetMinFloat(), 4.f) << "a NaN bound is ignored";
}

TEST_F(UFloatValueTest, normalisedPositionIsUnrounded) {
    UFloatValue value(-1, 3);
    value.setNormalized(0.3f);
    // -1 + 0.3 * 4 = 0.2, with no rounding to a whole number on the way.
    EXPECT_FLOAT_EQ(value.getValueFloat(), 0.2f);
    EXPECT_FLOAT_EQ(value.getPlug()->getNormalized(), 0.3f);
    // A range without width has no position to compute; the answer is 0 instead of the result of
    // dividing by zero.
    UFloatValue empty(2, 2);
    EXPECT_EQ(empty.getPlug()->getNormalized(), 0.f);
}

// Asking for the text of some other number must not disturb the current one. The comparison is
// exact on purpose: setting the value aside and restoring it through the 0..1 position could
// change its last bits, which a tolerant comparison would hide.
TEST_F(UFloatValueTest, textForAnotherStateLeavesTheNumberExactly) {
    struct Case {
        float min, max, value;
    } cases[] = {{0, 10, 0.75f}, {0, 3, 0.1f}, {-1, 1, 0.333333f}, {0, 1, 0.7f}};
    for (const Case& c : cases) {
        UFloatValue value(c.min, c.max);
        value.setValueFloat(c.value);
        const float before = value.getValueFloat();
        String text;
        value.textForValue(3, text);
        EXPECT_EQ(value.getValueFloat(), before) << c.value;
        value.textForNormalized(0.5f, text);
        EXPECT_EQ(value.getValueFloat(), before) << c.value;
    }
    UFloatValue value(0, 10);
    value.setValueFloat(0.75f);
    String text;
    value.textForValue(3, text);
    EXPECT_STREQ(text.text8(), "3.0000");
}

TEST_F(UFloatValueTest, resetToDefaultAtTheDefaultChangesNothing) {
    UFloatDefValue value(0, 1, 0.5f);
    ChangeRecorder dependent;
    value.addDependent(&dependent);
    EditRecorder recorder;
    value.setController(&recorder, 0, false);
    value.setValueFloat(0.5f);
    // Pending messages are delivered and dropped first, so whatever is recorded afterwards can
    // only come from the reset.
    deliver();
    dependent.messages.clear();
    EXPECT_TRUE(value.getPlug()->resetToDefault());
    deliver();
    EXPECT_TRUE(dependent.messages.empty());
    EXPECT_TRUE(recorder.journal.empty());

    value.setValueFloat(0.9f);
    EXPECT_TRUE(value.getPlug()->resetToDefault());
    EXPECT_FLOAT_EQ(value.getValueFloat(), 0.5f);
    // The reset is the single edit; setting 0.9 directly changed the value without reporting one.
    EXPECT_EQ(recorder.journal.size(), 1u);
    value.removeDependent(&dependent);

    float d = 0;
    EXPECT_TRUE(value.getPlug()->getDefaultFloat(&d));
    value.getPlug()->setDefaultFloat(0.25f);
    EXPECT_TRUE(value.getDefaultFloat(d));
    EXPECT_FLOAT_EQ(d, 0.25f) << "the float default is stored as given";
    // A NaN default is refused with false, and the 0.25 set before stays.
    EXPECT_FALSE(value.setDefaultFloat(NAN));
    EXPECT_TRUE(value.getDefaultFloat(d));
    EXPECT_FLOAT_EQ(d, 0.25f);
    UFloatValue plain;
    EXPECT_FALSE(plain.getPlug()->resetToDefault());
}

TEST_F(UFloatValueTest, assignTakesFloatsFractionsAndIntegers) {
    // A fraction arrives as a whole number cut toward zero: 3/4 gives 0 and -9/4 gives -2, not -3.
    // Another float value, further down, hands over its 0.3 in full.
    struct Case {
        int32 numerator, denominator;
        float expected;
    } cases[] = {{3, 4, 0.f}, {8, 4, 2.f}, {-9, 4, -2.f}};
    for (const Case& c : cases) {
        URationalValue fraction;
        fraction.setFraction(c.numerator, c.denominator);
        UFloatValue value(-10, 10);
        value.setValueFloat(5.f);
        value.assign(&fraction);
        EXPECT_FLOAT_EQ(value.getValueFloat(), c.expected) << c.numerator << "/" << c.denominator;
    }
    UFloatValue source(0, 1), value(0, 1);
    source.setValueFloat(0.3f);
    value.assign(&source);
    EXPECT_FLOAT_EQ(value.getValueFloat(), 0.3f);
    UIntValue integer(0, 5);
    integer.setValue(1);
    value.assign(&integer);
    EXPECT_FLOAT_EQ(value.getValueFloat(), 1.f);
}

TEST_F(UFloatValueTest, persistenceHoldsTheNumberAndCountsAsAnEdit) {
    UFloatValue value(-2, 2);
    value.setValueFloat(1.25f);
    FAttributes attributes;
    ASSERT_TRUE(value.storeAttributes(attributes));
    // 1.25 has an exact binary form, so the stored number can be compared without tolerance. The
    // range is not stored, which is why the restoring value is built with the same bounds.
    EXPECT_EQ(attributes.getFloatValue("Value"), 1.25);
    EXPECT_FALSE(attributes.contains("Min"));
    UFloatValue back(-2, 2);
    EditRecorder recorder;
    back.setController(&recorder, 3, false);
    ASSERT_TRUE(back.restoreAttributes(attributes));
    EXPECT_FLOAT_EQ(back.getValueFloat(), 1.25f);
    EXPECT_EQ(recorder.journal, std::vector<std::string>{"edit 3"});

    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(value.save(writer));
    }
    // The archive holds just the four bytes of the float, so dropping one byte below is enough to
    // make a load fail.
    EXPECT_EQ(stream.getSize(), 4);
    stream.rewind();
    UFloatValue loaded(-2, 2);
    {
        CmBinaryArchive reader(&stream, false);
        ASSERT_TRUE(loaded.load(reader));
    }
    EXPECT_FLOAT_EQ(loaded.getValueFloat(), 1.25f);
    FMemoryStream cut(stream.getData(), 3);
    CmBinaryArchive reader(&cut, false);
    EXPECT_FALSE(loaded.load(reader));
    // A failed load must leave the number as it was.
    EXPECT_FLOAT_EQ(loaded.getValueFloat(), 1.25f);
}

// A stored NaN is not an error: both restoring and loading succeed and put the value at its
// minimum. The range -3..3 makes that minimum distinguishable from zero and from the 1 set before.
TEST_F(UFloatValueTest, storedNaNBecomesTheMinimum) {
    FAttributes attributes;
    attributes.setFloat("Value", NAN);
    UFloatValue value(-3, 3);
    value.setValueFloat(1.f);
    ASSERT_TRUE(value.restoreAttributes(attributes));
    EXPECT_FLOAT_EQ(value.getValueFloat(), -3.f);

    float nan = NAN;
    FMemoryStream stream(&nan, sizeof nan);
    CmBinaryArchive reader(&stream, false);
    value.setValueFloat(1.f);
    ASSERT_TRUE(value.load(reader));
    EXPECT_FLOAT_EQ(value.getValueFloat(), -3.f);
}

TEST_F(UFloatValueTest, madeByNameAndByClassId) {
    UValue* made = castToUValue(ClassFactory::instance()->createInstance("UFloatValue"));
    ASSERT_NE(made, nullptr);
    auto* value = static_cast<UFloatValue*>(made);
    EXPECT_EQ(value->getPrecision(), 4);
    EXPECT_EQ(value->getStep(), 0.f);
    EXPECT_EQ(value->plugGetMaxFloat(), 1.f);
    EXPECT_EQ(value->getPlug()->getType(), IValuePlug::kFloat);
    EXPECT_EQ(value->getFlags(), 0x202u);
    CmObject* copy = value->clone();
    EXPECT_EQ(static_cast<UFloatValue*>(copy)->getPrecision(), 4);
    copy->release();
    made->release();

    FUnknown* plug = ClassFactory::instance()->createInstance(UValueClassIds::kFloatDefValue);
    UValue* def = castToUValue(plug);
    ASSERT_NE(def, nullptr);
    EXPECT_TRUE(def->isA("UFloatDefValue"));
    // Starting at -1 shows that the 0 was really written by the call.
    float d = -1;
    EXPECT_TRUE(def->getPlug()->getDefaultFloat(&d));
    EXPECT_EQ(d, 0.f);
    plug->release();
}

TEST_F(UFloatValueTest, transformMapsTheNormalisedPosition) {
    SquareTransform transform(4.f);
    FUnknown* plug = ClassFactory::instance()->createInstance(UValueClassIds::kFloatTransformValue);
    UValue* made = castToUValue(plug);
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->isTypeOf("UFloatTransformValue"));
    EXPECT_TRUE(made->isTypeOf("UFloatDefValue"));
    IValueTransformHolder* holder = nullptr;
    ASSERT_EQ(plug->queryInterface(IValueTransformHolder::iid, reinterpret_cast<void**>(&holder)), kResultOk);
    holder->setTransform(&transform);
    EXPECT_EQ(transform.references, 1u);
    EXPECT_EQ(holder->getTransform(), &transform);
    auto* value = static_cast<UFloatTransformValue*>(made);
    // The upper bound comes from the transform: position 1 maps to 1 * 1 * 4.
    EXPECT_FLOAT_EQ(value->plugGetMaxFloat(), 4.f);
    value->setNormalized(0.5f);
    EXPECT_FLOAT_EQ(value->getValueFloat(), 1.f);
    EXPECT_FLOAT_EQ(value->getPlug()->getNormalized(), 0.5f);

    CmObject* copy = value->clone();
    EXPECT_EQ(transform.references, 2u) << "the copy takes the transform";
    copy->release();
    holder->setTransform(nullptr);
    EXPECT_EQ(transform.references, 0u);
    EXPECT_FLOAT_EQ(value->plugGetMaxFloat(), 4.f) << "detaching keeps the range";
    value->setNormalized(0.5f);
    // Without the transform the mapping is linear again: 0.5 of 0..4 is 2, where the square curve
    // gave 1.
    EXPECT_FLOAT_EQ(value->getValueFloat(), 2.f);
    // Attached once more so that destroying the value, and not an explicit detach, has to release
    // the last reference.
    holder->setTransform(&transform);
    holder->release();
    plug->release();
    EXPECT_EQ(transform.references, 0u) << "the value releases its transform";
}
