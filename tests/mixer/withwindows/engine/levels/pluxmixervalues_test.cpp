// The mixer's level values beside the faders: input gain, pan, meter levels, a channel's meters
// and the centre-or-width value of the panner's ends; and every value class made by its name.
#include "sequencer/mixer/engine/levels/pluxmixervalues.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/engine/levels/pluxfadercurve.h"
#include "sequencer/mixer/engine/levels/ucenterrangevalue.h"
#include "tests/support/ui/valuetest.h"
#include "tests/support/ui/valuetext.h"

#include <cmath>
#include <string>

namespace {

class MixerValuesTest : public ValueTest {
protected:
    void TearDown() override {
        PLUXFaderCurve::setPanLaw(PLUXFaderCurve::kDefaultPanLaw);
        controller.setModifiers(0);
        ValueTest::TearDown();
    }
};

TEST_F(MixerValuesTest, everyValueClassIsMadeByItsName) {
    struct Case {
        const char8* name;
        const char8* base;
    };
    const Case cases[] = {
        {"PLUXVolumeValue", "UFloatDefValue"},  {"PLUXVolumeValue2", "PLUXVolumeValue"},
        {"PLUXInputGainValue", "UFloatValue"},  {"PLUXPanValue", "UFloatValue"},
        {"PluxMeterFloatValue", "UFloatValue"}, {"UCenterRangeValue", "UFloatDefValue"},
        {"PluxChannelMeterValue", "UValue"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FUnknown* made = ClassFactory::instance()->createInstance(c.name);
        ASSERT_NE(made, nullptr);
        CmObject* object = castToCmObject(made);
        ASSERT_NE(object, nullptr);
        EXPECT_STREQ(object->getClassName(), c.name);
        EXPECT_TRUE(object->isTypeOf(c.base));
        EXPECT_FALSE(object->isTypeOf(c.base, false));
        EXPECT_TRUE(object->isTypeOf("UValue"));
        object->release();
    }
}

// Gain 256 ^ (2 x normalised - 1): about -48 dB just above the bottom, 0 dB at the middle, +48 dB
// at the top, silence at 0.
TEST_F(MixerValuesTest, inputGainLawAndTexts) {
    struct Case {
        const char* name;
        float position;
        float gain;
        const char* text;
    };
    const Case cases[] = {
        {"bottom", 0.f, 0.f, "-oo"},
        {"below the text floor", 4e-5f, 1.f / 256.f, "-oo"},
        {"middle", 16383.5f, 1.f, "0.0"},
        {"top", 32767.f, 256.f, "48.2"},
    };
    auto* value = new PLUXInputGainValue;
    EXPECT_EQ(value->getValueFloat(), 16383.5f);
    EXPECT_TRUE(value->isStepwise());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        value->setValueFloat(c.position);
        EXPECT_NEAR(value->getGain(), c.gain, c.gain * 1e-4f);
        EXPECT_EQ(valueText8(*value), c.text);
    }
    struct Gain {
        const char* name;
        double gain;
        float position;
    };
    const Gain gains[] = {
        {"unity", 1.0, 16383.5f},
        {"below 1/256 is the bottom", 1.0 / 512.0, 0.f},
        {"1/256 is just above the bottom", 1.0 / 256.0, 0.f},
        {"above the top is limited", 1024.0, 32767.f},
        {"+6 dB", 2.0, 16383.5f * (std::log(2.0f) / std::log(256.f) + 1.f)},
    };
    for (const Gain& g : gains) {
        SCOPED_TRACE(g.name);
        value->setGain(g.gain);
        EXPECT_NEAR(value->getValueFloat(), g.position, 0.01f);
    }
    // Typed decibels; anything else changes nothing.
    value->getPlug()->setText(u"6");
    EXPECT_NEAR(20.0 * std::log10(value->getGain()), 6.0, 1e-4);
    value->getPlug()->setText(u"-oo");
    EXPECT_NEAR(20.0 * std::log10(value->getGain()), 6.0, 1e-4);
    EXPECT_TRUE(value->getPlug()->resetToDefault());
    EXPECT_EQ(value->getValueFloat(), 16383.5f);
    value->release();
}

// Steps of 1 dB, 0.1 dB while Shift is held; from silence they start at the bottom.
TEST_F(MixerValuesTest, inputGainSteps) {
    auto* value = new PLUXInputGainValue;
    value->increment();
    EXPECT_NEAR(20.0 * std::log10(value->getGain()), 1.0, 1e-3);
    controller.setModifiers(UController::kShift);
    value->decrement();
    EXPECT_NEAR(20.0 * std::log10(value->getGain()), 0.9, 1e-3);
    controller.setModifiers(0);
    value->setValueFloat(0.f);
    value->increment();
    EXPECT_GT(value->getValueFloat(), 0.f);
    EXPECT_NEAR(20.0 * std::log10(value->getGain()), 20.0 * std::log10(1.0 / 256.0) + 1.0, 1e-3);
    value->release();
}

TEST_F(MixerValuesTest, panShortTexts) {
    struct Case {
        int32 mode;
        float position;
        const char* text;
    };
    const Case cases[] = {
        {0, 0.f, "L"},
        {0, 32767.f, "R"},
        {0, 16384.f, "C"},
        {0, 8191.75f, "L50"},
        {0, 24575.25f, "R50"},
        {1, 0.f, "F 100"},
        {1, 32767.f, "R 100 "},
        {1, 16383.5f, "C"},
        {2, 8191.75f, "T 50"},
        {2, 24575.25f, "B 50 "},
        // Percent of the side, rounded: 16548 lies 1.004 % right of the centre.
        {0, 16548.f, "R1"},
    };
    auto* value = new PLUXPanValue;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.position));
        value->setPanMode(c.mode);
        value->setValueFloat(c.position);
        String text;
        value->getShortText(text);
        EXPECT_EQ(std::string(text.text8()), c.text);
        EXPECT_EQ(valueText8(*value), c.text);
    }
    value->release();
}

// Balance mode shows the two sides' levels through the pan law's centre gain, left first.
TEST_F(MixerValuesTest, balanceTexts) {
    struct Case {
        const char* name;
        int32 panLaw;
        float position;
        const char* text;
    };
    const Case cases[] = {
        {"-6 dB law, centre: two spaces", 5, 16383.5f, "-6.0  -6.0"},
        {"the centre's dead zone", 5, 16600.f, "-6.0  -6.0"},
        {"0 dB law, centre", 2, 16383.5f, "0.0  0.0"},
        {"-3 dB law, centre", 1, 16383.5f, "-3.0  -3.0"},
        {"hard left", 1, 0.f, "0.0  -oo"},
        {"near the left end counts as the end", 1, 200.f, "0.0  -oo"},
        {"hard right", 1, 32767.f, "-oo  0.0"},
        // A level below -10 dB: one space.
        {"towards the left", 5, 4096.f, "-1.2 -18.1"},
    };
    auto* value = new PLUXPanValue;
    EXPECT_EQ(value->getPanMode(), PLUXPanValue::kBalance);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PLUXFaderCurve::setPanLaw(c.panLaw);
        value->setValueFloat(c.position);
        EXPECT_EQ(valueText8(*value), c.text);
    }
    value->release();
}

TEST_F(MixerValuesTest, typedPanPositions) {
    struct Case {
        const char* name;
        int32 mode;
        int32 panLaw;
        const char16* text;
        float position;
    };
    const Case cases[] = {
        {"left, percent", 0, 1, u"L50", 8191.75f},
        {"right, percent", 0, 1, u"R 25", 20479.375f},
        {"minus is left", 0, 1, u"-100", 0.f},
        {"no number is the whole side", 0, 1, u"R", 32767.f},
        {"percent limited", 0, 1, u"L250", 0.f},
        {"a comma is a decimal point", 0, 1, u"R 50,0", 24575.25f},
        {"centre", 0, 1, u"c", 16383.5f},
        {"balance: above 0 dB goes to that side", 3, 1, u"L 3", 0.f},
        {"balance: below -100 dB goes to the other side", 3, 1, u"L -120", 32767.f},
        {"balance: the centre gain of the side is the centre", 3, 5, u"L -6.0206", 16383.5f},
        {"balance: a right side level", 3, 5, u"R 0", 32767.f},
        {"balance: 0 dB on the left under the 0 dB law", 3, 2, u"L 0", 16383.5f},
        // The sign belongs to the level of the named side; it does not name the left side.
        {"balance: a right side level below 0 dB", 3, 1, u"R -9", 8220.94f},
        {"balance: a lower-case right side", 3, 1, u"r-9", 8220.94f},
        // Read as 0 dB of the right side this would go hard right under the -3 dB law.
        {"balance: centre under the -3 dB law", 3, 1, u"C", 16383.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PLUXFaderCurve::setPanLaw(c.panLaw);
        auto* value = new PLUXPanValue;
        value->setPanMode(c.mode);
        value->setValueFloat(1000.f);
        value->getPlug()->setText(c.text);
        EXPECT_NEAR(value->getValueFloat(), c.position, 0.05f);
        value->release();
    }
    // A typed balance level comes back as the text of that side.
    PLUXFaderCurve::setPanLaw(1);
    auto* value = new PLUXPanValue;
    value->getPlug()->setText(u"L -9");
    EXPECT_EQ(valueText8(*value), "-9.0  -1.4");
    value->getPlug()->setText(u"R -9");
    EXPECT_EQ(valueText8(*value), "-1.4  -9.0");
    EXPECT_TRUE(value->getPlug()->resetToDefault());
    EXPECT_EQ(value->getValueFloat(), 16383.5f);
    value->release();
}

TEST_F(MixerValuesTest, meterLevels) {
    struct Case {
        float level;
        float kept;
        const char* text;
    };
    const Case cases[] = {{0.f, 0.f, "-oo"}, {4e-5f, 0.f, "-oo"}, {0.5f, 0.5f, "-6.0"}, {1.f, 1.f, "0.0"}};
    auto* meter = new PluxMeterFloatValue;
    EXPECT_TRUE(meter->hasFlag(UValue::kNotListened));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        meter->setValueFloat(0.25f);
        meter->setValueFloat(c.level);
        EXPECT_EQ(meter->getValueFloat(), c.kept);
        EXPECT_EQ(valueText8(*meter), c.text);
    }
    meter->release();
}

TEST_F(MixerValuesTest, channelMetersFollowTheSpeakerCount) {
    auto* meters = new PluxChannelMeterValue;
    ChangeRecorder changes;
    meters->addDependent(&changes);
    meters->setImmediateNotification(true);
    meters->setChannelCount(2);
    ASSERT_EQ(meters->count(), 2);
    EXPECT_EQ(meters->getMeter(1)->getTag(), PLUXChannel::kIdAllMeter);
    EXPECT_EQ(meters->getMeterMax(1)->getTag(), PLUXChannel::kIdAllMeterMax);
    EXPECT_EQ(meters->getMeter(0)->getPlug()->getMaxFloat(), 4.f);
    EXPECT_EQ(changes.count(UValue::kChanged), 1);
    meters->setChannelCount(2);
    EXPECT_EQ(changes.count(UValue::kChanged), 1) << "nothing changed";
    // A count is bounded by the speakers a channel can have.
    meters->setChannelCount(1 << 30);
    EXPECT_EQ(meters->count(), PluxChannelMeterValue::kMaxChannels);
    meters->setChannelCount(-3);
    EXPECT_EQ(meters->count(), 0);
    meters->setChannelCount(1);

    // An input channel's meters shown in another channel: replaced at 0, appended at 1.
    auto* level = new PluxMeterFloatValue;
    auto* peak = new PluxMeterFloatValue;
    meters->setSources(0, level, peak);
    meters->setSources(5, level, peak);
    EXPECT_EQ(meters->count(), 2);
    EXPECT_EQ(meters->getMeter(0), level);
    EXPECT_EQ(meters->getMeterMax(1), peak);
    meters->setSources(-1, level, peak);
    meters->setSources(0, nullptr, peak);
    EXPECT_EQ(meters->count(), 2);

    IPluxMeterList* list = nullptr;
    ASSERT_EQ(meters->queryInterface(IPluxMeterList::iid, reinterpret_cast<void**>(&list)), kResultOk);
    EXPECT_EQ(list->count(), 2);
    IValuePlug* plug = list->meterAt(0);
    ASSERT_NE(plug, nullptr);
    EXPECT_EQ(plug, level->getPlug());
    plug->release();
    EXPECT_EQ(list->meterMaxAt(2), nullptr);
    list->release();

    // The copy holds copies of the entries.
    auto* copy = static_cast<PluxChannelMeterValue*>(meters->clone());
    EXPECT_EQ(copy->count(), 2);
    EXPECT_NE(copy->getMeter(0), level);
    copy->release();

    meters->removeDependent(&changes);
    meters->release();
    // The meters held their own references.
    EXPECT_EQ(level->getRefCount(), 1);
    level->release();
    peak->release();
}

// Two end values 0 .. 1 and the range value over them, notifying at once.
class CenterRangeTest : public MixerValuesTest {
protected:
    void SetUp() override {
        MixerValuesTest::SetUp();
        for (UFloatValue* end : {left, right}) end->setImmediateNotification(true);
        left->setValueFloat(0.2f);
        right->setValueFloat(0.6f);
    }
    void TearDown() override {
        left->release();
        right->release();
        MixerValuesTest::TearDown();
    }

    UFloatValue* left = new UFloatValue(0.f, 1.f);
    UFloatValue* right = new UFloatValue(0.f, 1.f);
};

TEST_F(CenterRangeTest, theCentreKeepsTheWidthFromTheFirstTouch) {
    auto* centre = new UCenterRangeValue(true);
    centre->setEnds(left, right);
    EXPECT_NEAR(centre->getValueFloat(), 0.4f, 1e-6f);
    // The user touches the range, then drags it.
    centre->beginEdit();
    EXPECT_TRUE(left->isEditing());
    centre->setValueFloat(0.5f);
    EXPECT_NEAR(left->getValueFloat(), 0.3f, 1e-6f);
    EXPECT_NEAR(right->getValueFloat(), 0.7f, 1e-6f);
    centre->endEdit(true);
    EXPECT_FALSE(right->isEditing());
    // Dragging one end moves the centre.
    right->setValueFloat(0.9f);
    EXPECT_NEAR(centre->getValueFloat(), 0.6f, 1e-6f);
    // "FirstEntrance" takes the new width.
    FMessage entrance("FirstEntrance");
    EXPECT_EQ(centre->handleMessage(&entrance), 1);
    EXPECT_NEAR(centre->getWidth(), 0.6, 1e-6);
    centre->release();
    // The ends are let go with the range value.
    EXPECT_EQ(left->getRefCount(), 1);
}

TEST_F(CenterRangeTest, theWidthMovesBothEndsSymmetrically) {
    auto* width = new UCenterRangeValue(false);
    EXPECT_EQ(width->getPlug()->getMinFloat(), -1.f);
    width->setEnds(left, right);
    EXPECT_NEAR(width->getValueFloat(), 0.4f, 1e-6f);
    width->setValueFloat(0.8f);
    EXPECT_NEAR(left->getValueFloat(), 0.0f, 1e-6f);
    EXPECT_NEAR(right->getValueFloat(), 0.8f, 1e-6f);
    // Crossed ends give a negative width.
    left->setValueFloat(0.9f);
    EXPECT_NEAR(width->getValueFloat(), -0.1f, 1e-6f);
    width->release();
}

// A copy holds no ends (it would hold them without observing them), so nothing but the original
// and the ends' owner ever releases them.
TEST_F(CenterRangeTest, aCopyHoldsNoEnds) {
    auto* first = new UFloatValue(0.f, 1.f);
    auto* centre = new UCenterRangeValue(true);
    centre->setEnds(first, right);
    auto* copy = static_cast<UCenterRangeValue*>(centre->clone());
    EXPECT_EQ(copy->getFirst(), nullptr);
    EXPECT_EQ(copy->getValueFloat(), centre->getValueFloat());
    copy->setValueFloat(0.9f);
    EXPECT_NEAR(right->getValueFloat(), 0.6f, 1e-6f);
    copy->release();
    // Replacing the ends lets the old ones go.
    centre->setEnds(nullptr, nullptr);
    first->release();
    EXPECT_EQ(right->getRefCount(), 1);
    centre->release();
}

} // namespace
