// The decibel value: its default range and default, the "-oo" text of a low minimum, steps with
// and without a modifier key, gain conversions and creation by class name.
#include "sequencer/editors/audio/pdbvalue.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Answers the modifier query from a plain field, so a test can choose the step size without a
// keyboard.
class KeyedDbValue : public PDbValue {
public:
    using PDbValue::PDbValue;
    int32 currentModifiers() const override { return modifiers; }
    int32 modifiers = 0;
};

std::string shown(PDbValue& value) {
    String text;
    value.toString(text);
    return text8(text);
}

TEST(PDbValue, rangesDefaultsAndTexts) {
    PDbValue plain;
    EXPECT_FLOAT_EQ(plain.getValueFloat(), -47.0f);
    EXPECT_EQ(shown(plain), "-47.00");
    float d = 1.0f;
    EXPECT_TRUE(plain.getDefaultFloat(d));
    EXPECT_FLOAT_EQ(d, 0.0f);

    // A new value starts at its minimum, here -120, which is shown as "-oo"; half a decibel higher
    // the number appears again.
    PDbValue deep(-120.0f, 6.0f);
    EXPECT_EQ(shown(deep), "-oo");
    deep.setValueFloat(-119.5f);
    EXPECT_EQ(shown(deep), "-119.50");

    // This range does not reach 0 dB, so the default moves to the nearest end, -10.
    PDbValue below(-60.0f, -10.0f);
    EXPECT_TRUE(below.getDefaultFloat(d));
    EXPECT_FLOAT_EQ(d, -10.0f);

    // Minimum and maximum are equal, so the normalized value must be 0 instead of a division by a
    // zero span.
    PDbValue flat(0.0f, 0.0f);
    EXPECT_FLOAT_EQ(flat.plugGetNormalized(), 0.0f);
    PDbValue span(-60.0f, 24.0f);
    // Half of the 84 dB span above -60 is -18.
    span.setNormalized(0.5f);
    EXPECT_FLOAT_EQ(span.getValueFloat(), -18.0f);
    EXPECT_FLOAT_EQ(span.plugGetNormalized(), 0.5f);
}

TEST(PDbValue, stepsFollowTheModifierKeys) {
    KeyedDbValue value(-60.0f, 24.0f);
    value.setValueFloat(0.0f);
    value.increment();
    EXPECT_FLOAT_EQ(value.getValueFloat(), 1.0f);
    // With this modifier the step shrinks from 1 to 0.05, taking 1.0 to 0.95.
    value.modifiers = 4;
    value.decrement();
    EXPECT_NEAR(value.getValueFloat(), 0.95f, 1e-6);
    value.setValueFloat(24.0f);
    value.modifiers = 0;
    // The value already stands at its maximum, so the step must not carry it past 24.
    value.increment();
    EXPECT_FLOAT_EQ(value.getValueFloat(), 24.0f);
}

TEST(PDbValue, gainConversions) {
    PDbValue value(-60.0f, 24.0f);
    value.setGain(0.5f);
    // Half the gain is about -6.02 dB, well inside the range, so converting back gives 0.5 again.
    EXPECT_NEAR(value.getValueFloat(), 20.0 * std::log10(0.5), 1e-5);
    EXPECT_NEAR(value.getGain(), 0.5f, 1e-6);
    // Silence is -1000 dB, which the range limits to its minimum.
    value.setGain(0.0f);
    EXPECT_FLOAT_EQ(value.getValueFloat(), -60.0f);
}

TEST(PDbValue, madeByClassName) {
    CmObject* made = castToCmObject(ClassFactory::instance()->createInstance("PDbValue"));
    ASSERT_NE(made, nullptr);
    // The class is checked before the cast below relies on it.
    EXPECT_TRUE(made->isTypeOf("UFloatValue"));
    EXPECT_FLOAT_EQ(static_cast<PDbValue*>(made)->getValueFloat(), -47.0f);
    made->release();
}

} // namespace
