// The mixer's fader values (`PLUXVolumeValue`, `PLUXVolumeValue2`): the two laws, the defaults a
// reset goes to, texts, parsing, steps, the control room's upper range and the stored forms.
#include "sequencer/mixer/engine/levels/pluxvolumevalue.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/engine/levels/pluxfadercurve.h"
#include "tests/support/ui/valuetest.h"
#include "tests/support/ui/valuetext.h"

#include <cmath>
#include <string>

namespace {

// The mixer's fader range and pan law for one test, put back afterwards.
class MixerValueTest : public ValueTest {
protected:
    void TearDown() override {
        PLUXFaderCurve::setFaderRange(PLUXFaderCurve::kDefaultFaderRange);
        PLUXFaderCurve::setPanLaw(PLUXFaderCurve::kDefaultPanLaw);
        ValueTest::TearDown();
    }
};

using VolumeValueTest = MixerValueTest;

// Position 32767 is 2.0 under the +6 dB law and 4.0 under the +12 dB law, exactly as a float; the
// law is looked up at each reading, so an unchanged position changes its gain with the setting.
TEST_F(VolumeValueTest, theLawInForceTurnsPositionsIntoGains) {
    struct Case {
        const char* name;
        double range;
        float position;
        float gain;
        float tolerance;
    };
    const Case cases[] = {
        {"+6 dB top", 2.0, 32767.f, 2.0f, 0.f},
        {"+12 dB top", 4.0, 32767.f, 4.0f, 0.f},
        {"+6 dB unity", 2.0, 25856.f, 1.0f, 0.f},
        {"+12 dB unity", 4.0, 24517.f, 1.0f, 0.0f},
        {"+12 dB -20 dB", 4.0, 10813.f, 0.1f, 1e-6f},
        {"any other range is the +6 dB law", 3.0, 32767.f, 2.0f, 0.f},
        {"silence", 4.0, 0.f, 0.f, 0.f},
    };
    auto* value = new PLUXVolumeValue;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PLUXFaderCurve::setFaderRange(c.range);
        value->setValueFloat(c.position);
        if (c.tolerance == 0.f) {
            EXPECT_EQ(value->getGain(), c.gain);
        } else {
            EXPECT_NEAR(value->getGain(), c.gain, c.tolerance);
        }
    }
    // The control room's fader keeps the +6 dB law under either setting.
    auto* roomFader = new PLUXVolumeValue2;
    roomFader->setValueFloat(32767.f);
    for (const double range : {2.0, 4.0}) {
        PLUXFaderCurve::setFaderRange(range);
        EXPECT_EQ(roomFader->getGain(), 2.0f);
    }
    roomFader->release();
    value->release();
}

// A reset goes to unity: 25856 or 24517 for a channel fader, whose default field is the gain 1,
// and 25856 under either law for the control room's fader, whose default field is the unity
// position itself (read as a gain it would send the fader to the top, +6 dB).
TEST_F(VolumeValueTest, aResetPutsTheFaderAtUnity) {
    struct Case {
        const char* name;
        const char8* className;
        double range;
        float position;
    };
    const Case cases[] = {
        {"channel fader, +6 dB law", "PLUXVolumeValue", 2.0, 25856.f},
        {"channel fader, +12 dB law", "PLUXVolumeValue", 4.0, 24517.f},
        {"control room fader, +6 dB law", "PLUXVolumeValue2", 2.0, 25856.f},
        {"control room fader, +12 dB law", "PLUXVolumeValue2", 4.0, 25856.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PLUXFaderCurve::setFaderRange(c.range);
        FUnknown* made = ClassFactory::instance()->createInstance(c.className);
        ASSERT_NE(made, nullptr);
        auto* value = static_cast<PLUXVolumeValue*>(castToCmObject(made));
        value->setValueFloat(100.f);
        EXPECT_TRUE(value->getPlug()->resetToDefault());
        EXPECT_EQ(value->getValueFloat(), c.position);
        EXPECT_NEAR(value->getGain(), 1.0f, 1e-4f);
        value->release();
    }
    // A default field other than 1 is a gain in the law in force.
    PLUXFaderCurve::setFaderRange(2.0);
    auto* value = new PLUXVolumeValue;
    value->setDefaultFloat(2.f);
    value->getPlug()->resetToDefault();
    EXPECT_EQ(value->getValueFloat(), 32767.f);
    value->release();
}

TEST_F(VolumeValueTest, textsOfBothFaders) {
    struct Case {
        const char* name;
        bool roomFader;
        double range;
        float position;
        uint32 flags;
        int32 precision;
        const char* text;
    };
    const Case cases[] = {
        {"silence", false, 4.0, 0.f, 0, 4, "-oo"},
        {"unity, two decimals", false, 2.0, 25856.f, 0, 4, "0.00"},
        {"unity, precision 1", false, 2.0, 25856.f, 0, 1, "0.0"},
        {"+12 dB top", false, 4.0, 32767.f, 0, 4, "12.04"},
        {"+6 dB top", false, 2.0, 32767.f, 0, 4, "6.02"},
        {"relative, at the middle", false, 2.0, 16383.5f, PLUXVolumeValue::kRelativeText, 4, "0.0"},
        // The middle of the +6 dB fader is -8.31 dB; unity sits 8.3 dB above it.
        {"relative, at unity", false, 2.0, 25856.f, PLUXVolumeValue::kRelativeText, 4, "8.3"},
        {"control room, silence", true, 4.0, 0.f, 0, 4, "-oo"},
        {"control room, just below the text floor", true, 4.0, 4e-5f, 0, 4, "-oo"},
        {"control room, unity", true, 4.0, 25856.f, 0, 4, "0.0"},
        {"control room, top", true, 4.0, 32767.f, 0, 4, "6.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PLUXFaderCurve::setFaderRange(c.range);
        PLUXVolumeValue* value = c.roomFader ? new PLUXVolumeValue2 : new PLUXVolumeValue;
        value->setFlag(c.flags, true);
        value->setPrecision(c.precision);
        value->setValueFloat(c.position);
        EXPECT_EQ(valueText8(*value), c.text);
        value->release();
    }
}

TEST_F(VolumeValueTest, typedLevels) {
    PLUXFaderCurve::setFaderRange(2.0);
    struct Case {
        const char* name;
        bool roomFader;
        uint32 flags;
        const char16* text;
        float before;
        float after;
        float tolerance;
    };
    const Case cases[] = {
        {"minus alone leaves the fader", false, 0, u"-", 1000.f, 1000.f, 0.f},
        {"below -120 dB is silence", false, 0, u"-130", 1000.f, 0.f, 0.f},
        {"0 dB is unity", false, 0, u"0", 1000.f, 25856.f, 0.01f},
        {"a comma is a decimal point", false, 0, u"6,02", 1000.f, 32767.f, 2.f},
        {"relative to the middle", false, PLUXVolumeValue::kRelativeText, u"0", 1000.f, 16383.5f, 0.01f},
        {"control room, 0 dB", true, 0, u"0", 1000.f, 25856.f, 0.01f},
        {"control room, no number", true, 0, u"loud", 1000.f, 1000.f, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PLUXVolumeValue* value = c.roomFader ? new PLUXVolumeValue2 : new PLUXVolumeValue;
        value->setFlag(c.flags, true);
        value->setValueFloat(c.before);
        value->getPlug()->setText(c.text);
        EXPECT_NEAR(value->getValueFloat(), c.after, c.tolerance);
        value->release();
    }
    // The control room's text is -6 dB below unity: a gain of one half.
    auto* room = new PLUXVolumeValue2;
    room->getPlug()->setText(u"-6.0206");
    EXPECT_NEAR(room->getGain(), 0.5f, 1e-4f);
    room->release();
}

TEST_F(VolumeValueTest, stepsMoveTheLevelByOneDecibel) {
    PLUXFaderCurve::setFaderRange(4.0);
    auto* value = new PLUXVolumeValue;
    EditRecorder editor;
    value->setController(&editor, 1025, false);
    value->setGain(0.5);
    const double start = value->getDecibels();
    value->increment();
    EXPECT_NEAR(value->getDecibels(), start + 1.0, 0.01);
    value->decrement();
    value->decrement();
    EXPECT_NEAR(value->getDecibels(), start - 1.0, 0.01);
    // setGain reports every change as an edit, setGainSilently none.
    const size_t edits = editor.journal.size();
    EXPECT_GE(edits, 4u);
    value->setGainSilently(1.0);
    EXPECT_EQ(editor.journal.size(), edits);
    EXPECT_EQ(value->getValueFloat(), 24517.f);
    value->setController(nullptr, 0, false);
    value->release();
}

// The control room's factor maps the gains above unity: with 3, the top reads 3.0 and a typed
// gain comes back as itself.
TEST_F(VolumeValueTest, theUpperRangeFactorMapsGainsAboveUnity) {
    auto* room = new PLUXVolumeValue2;
    ChangeRecorder changes;
    room->addDependent(&changes);
    room->setImmediateNotification(true);
    room->setValueFloat(32767.f);
    changes.messages.clear();
    room->setUpperRangeFactor(3.0);
    EXPECT_EQ(changes.count(UValue::kChanged), 1);
    EXPECT_NEAR(room->getGain(), 3.0f, 1e-6f);
    room->setGain(1.5);
    EXPECT_NEAR(room->getGain(), 1.5f, 1e-5f);
    // Below unity nothing is mapped.
    room->setGain(0.5);
    EXPECT_NEAR(room->getGain(), 0.5f, 1e-5f);
    // 1 would fold every gain above unity onto one, and NaN is no factor.
    for (const double refused : {1.0, std::nan("")}) {
        room->setUpperRangeFactor(refused);
        EXPECT_EQ(room->getUpperRangeFactor(), 3.0);
    }
    room->removeDependent(&changes);
    room->release();
}

TEST_F(VolumeValueTest, storedFormsKeepThePositionAndRefuseBrokenRecords) {
    PLUXFaderCurve::setFaderRange(2.0);
    auto* value = new PLUXVolumeValue;
    value->setValueFloat(25856.f);
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(value->save(writer));
    }
    ASSERT_EQ(stream.getSize(), 4 + 8 + 8);
    // The level is written beside the position.
    stream.rewind();
    float position = 0;
    double level = 1;
    ASSERT_TRUE(stream.readFloat(position) && stream.readDouble(level));
    EXPECT_EQ(position, 25856.f);
    EXPECT_NEAR(level, 0.0, 1e-6);

    // Every cut record changes nothing; the whole one restores the position.
    const std::string bytes(static_cast<const char*>(stream.getData()), size_t(stream.getSize()));
    for (size_t size = 0; size <= bytes.size(); size++) {
        SCOPED_TRACE(size);
        auto* loaded = new PLUXVolumeValue;
        loaded->setValueFloat(7.f);
        FMemoryStream input;
        input.writeRaw(bytes.data(), int64(size));
        input.rewind();
        CmBinaryArchive reader(&input, false);
        EXPECT_EQ(loaded->load(reader), size == bytes.size());
        EXPECT_EQ(loaded->getValueFloat(), size == bytes.size() ? 25856.f : 7.f);
        loaded->release();
    }

    struct Record {
        const char* name;
        float position;
        bool accepted;
        float after;
    };
    const Record records[] = {
        {"not a number", std::nanf(""), false, 7.f},
        {"above the range", 1e9f, true, 32767.f},
        {"below the range", -5.f, true, 0.f},
    };
    for (const Record& r : records) {
        SCOPED_TRACE(r.name);
        FMemoryStream input;
        input.writeFloat(r.position);
        input.writeDouble(0.0);
        input.writeDouble(0.0);
        input.rewind();
        auto* loaded = new PLUXVolumeValue;
        loaded->setValueFloat(7.f);
        CmBinaryArchive reader(&input, false);
        EXPECT_EQ(loaded->load(reader), r.accepted);
        EXPECT_EQ(loaded->getValueFloat(), r.after);
        // The attribute form takes the same care.
        auto* attributes = new FAttributes;
        attributes->setFloat("Value", r.position);
        auto* restored = new PLUXVolumeValue;
        restored->setValueFloat(7.f);
        restored->restoreAttributes(*attributes);
        EXPECT_EQ(restored->getValueFloat(), r.after);
        restored->release();
        attributes->release();
        loaded->release();
    }

    // The older mixer data: the position as a whole number and two skipped doubles.
    FMemoryStream legacy;
    legacy.writeInt32(18688);
    legacy.writeDouble(1.0);
    legacy.writeDouble(2.0);
    legacy.rewind();
    auto* old = new PLUXVolumeValue;
    EXPECT_TRUE(old->loadLegacy(legacy));
    EXPECT_EQ(old->getValueFloat(), 18688.f);
    FMemoryStream shortLegacy;
    shortLegacy.writeInt32(18688);
    shortLegacy.rewind();
    old->setValueFloat(7.f);
    EXPECT_FALSE(old->loadLegacy(shortLegacy));
    EXPECT_EQ(old->getValueFloat(), 7.f);
    old->release();

    // Attributes: the position and the level; silence is -200 dB.
    auto* attributes = new FAttributes;
    value->setValueFloat(0.f);
    value->storeAttributes(*attributes);
    EXPECT_EQ(attributes->getFloatValue("Value"), 0.0);
    EXPECT_EQ(attributes->getFloatValue("AnchorValue"), -200.0);
    attributes->release();
    value->release();
}

TEST_F(VolumeValueTest, theCopyDropsTheRelativeText) {
    auto* value = new PLUXVolumeValue2;
    value->setFlag(PLUXVolumeValue::kRelativeText, true);
    value->setUpperRangeFactor(3.0);
    value->setValueFloat(30000.f);
    auto* copy = static_cast<PLUXVolumeValue2*>(value->clone());
    EXPECT_FALSE(copy->hasFlag(PLUXVolumeValue::kRelativeText));
    EXPECT_EQ(copy->getValueFloat(), 30000.f);
    EXPECT_EQ(copy->getUpperRangeFactor(), 3.0);
    EXPECT_TRUE(copy->isTypeOf("PLUXVolumeValue2", false));
    copy->release();
    value->release();

    // The decibel conversions through their interface.
    auto* channel = new PLUXVolumeValue;
    IVolumeDecibels* decibels = nullptr;
    ASSERT_EQ(channel->queryInterface(IVolumeDecibels::iid, reinterpret_cast<void**>(&decibels)), kResultOk);
    PLUXFaderCurve::setFaderRange(4.0);
    EXPECT_NEAR(decibels->positionOfDecibels(0.0), 24517.0 / 32767.0, 1e-9);
    EXPECT_NEAR(decibels->decibelsOfPosition(1.0), 12.04, 0.01);
    EXPECT_EQ(decibels->decibelsOfPosition(0.0), -200.0);
    decibels->release();
    channel->release();
}

} // namespace
