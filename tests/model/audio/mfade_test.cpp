// Fades, their curves and the automatic fade settings: lengths and stashed shapes, the clip
// positions of fades, the stored forms with their older versions, the preference defaults.
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/audio/mautofadesetting.h"
#include "sequencer/model/audio/mfade.h"
#include "sequencer/model/audio/minterpolator.h"
#include "sequencer/model/audio/msimpleinterpolators.h"
#include "tests/model/audio/audiomodeltesting.h"
#include "tests/support/model/curvepoints.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using curvetesting::addCurvePoint;
using curvetesting::Points;
using curvetesting::pointsOf;

// Counts the change notices a curve sends.
class FadeChangeCounter : public CmObject {
public:
    void update(FUnknown*, int32) override { ++changes; }
    int changes = 0;
};

// Removes the preference groups a test touched.
class FadeDefaults : public testing::Test {
protected:
    void TearDown() override {
        if (FDefaultPool* pool = FDefaultPool::instance()) {
            pool->removeDefaults(MFadeIn::kSettingsGroup);
            pool->removeDefaults(MFadeOut::kSettingsGroup);
            pool->removeDefaults(MAutoFadeSetting::kAutoFadeGroup);
        }
    }
};

TEST(MInterpolatorTest, rescalesEveryPointOntoTheNewRanges) {
    MInterpolator* curve = makeLinearFadeInCurve(2.0);
    addCurvePoint(curve, 1.0, 0.25);
    curve->fitRangeToPoints();
    EXPECT_TRUE(curve->setRange(0.0, 4.0, 0.0, 2.0));
    EXPECT_EQ(pointsOf(curve), (Points{{0.0, 0.0}, {2.0, 0.5}, {4.0, 2.0}}));
    EXPECT_DOUBLE_EQ(curve->evaluate(1.0), 0.25);
    EXPECT_FALSE(curve->setRange(0.0, 4.0, 0.0, 2.0));
    curve->release();
}

TEST_F(FadeDefaults, aNewFadeGetsTheStraightCurveOfItsDirection) {
    struct Case {
        MFade* fade;
        Points expected;
    } cases[] = {
        {new MFadeIn, {{0.0, 0.0}, {2.5, 1.0}}},
        {new MFadeOut, {{0.0, 1.0}, {2.5, 0.0}}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.fade->getClassName());
        c.fade->setLength(2.5);
        EXPECT_EQ(pointsOf(c.fade->getCurve()), c.expected);
        EXPECT_DOUBLE_EQ(c.fade->getLength(), 2.5);
        c.fade->release();
    }
}

TEST_F(FadeDefaults, aPreferenceCurveShapesNewFades) {
    auto* shape = new MLinearInterpolator;
    addCurvePoint(shape, 0.0, 0.0);
    addCurvePoint(shape, 0.5, 0.8);
    addCurvePoint(shape, 1.0, 1.0);
    shape->fitRangeToPoints();
    FDefaultPool::instance()->setObject(MFadeIn::kSettingsGroup, MFade::kDefaultCurveKey, shape, 0);
    FDefaultPool::instance()->getDefaults(MFadeIn::kSettingsGroup)->setFloat(MFade::kDefaultLengthKey, 0.2);
    auto* fade = new MFadeIn;
    fade->setLength(4.0);
    EXPECT_EQ(pointsOf(fade->getCurve()), (Points{{0.0, 0.0}, {2.0, 0.8}, {4.0, 1.0}}));
    EXPECT_DOUBLE_EQ(getDefaultFadeInLength(), 0.2);
    EXPECT_DOUBLE_EQ(getDefaultFadeOutLength(), 0.0);
    fade->release();
}

TEST_F(FadeDefaults, aLengthOfZeroKeepsTheShapeForTheNextLength) {
    auto* fade = new MFadeOut;
    fade->setCurve(makeLinearFadeOutCurve(2.0));
    addCurvePoint(fade->getCurve(), 1.0, 0.9);
    fade->getCurve()->fitRangeToPoints();
    fade->setLength(0.0);
    EXPECT_EQ(fade->getCurve(), nullptr);
    EXPECT_DOUBLE_EQ(fade->getLength(), 0.0);
    fade->setLength(3.0);
    EXPECT_EQ(pointsOf(fade->getCurve()), (Points{{0.0, 1.0}, {1.5, 0.9}, {3.0, 0.0}}));
    fade->release();
}

TEST_F(FadeDefaults, theSameLengthAgainSendsNoNotice) {
    UpdateHandler::instance(true);
    auto* fade = new MFadeIn;
    fade->setLength(1.0);
    FadeChangeCounter counter;
    fade->getCurve()->addDependent(&counter);
    fade->setLength(1.0);
    EXPECT_EQ(counter.changes, 0);
    fade->setLength(2.0);
    EXPECT_EQ(counter.changes, 1);
    fade->getCurve()->removeDependent(&counter);
    fade->release();
}

TEST(MFadeTest, aNewCurveTakesTheRangesOfTheOldOne) {
    auto* fade = new MFadeIn;
    fade->setLength(3.0);
    MInterpolator* other = makeLinearFadeInCurve(1.0);
    addCurvePoint(other, 0.5, 0.1);
    other->fitRangeToPoints();
    fade->setCurve(other);
    EXPECT_EQ(pointsOf(fade->getCurve()), (Points{{0.0, 0.0}, {1.5, 0.1}, {3.0, 1.0}}));
    fade->setCurve(nullptr);
    EXPECT_DOUBLE_EQ(fade->getLength(), 0.0);
    fade->release();
}

TEST(MFadeTest, fadesStartWhereTheirDirectionSays) {
    auto* event = new MAudioEvent;
    event->setOffset(10.0);
    event->setLength(4.0);
    event->setFadeInLength(1.0);
    event->setFadeOutLength(1.0);
    EXPECT_DOUBLE_EQ(event->getFadeIn()->getClipStart(*event), 10.0);
    EXPECT_DOUBLE_EQ(event->getFadeOut()->getClipStart(*event), 13.0);
    EXPECT_DOUBLE_EQ(event->getFadeOutClipStart(), 13.0);
    event->release();
}

TEST(MFadeTest, theSpliceTravelsOnlyInTheCurrentBinaryForm) {
    auto* fade = new MFadeOut;
    fade->setLength(2.0);
    fade->setSplice(0.25);
    const std::string bytes = archiveBytes(fade);
    struct Case {
        int16 version;
        double splice;
    } cases[] = {{3, 0.25}, {2, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        CmObject* read = readArchiveBytes(withClassVersion(bytes, "MFade", c.version), "MFadeOut");
        ASSERT_NE(read, nullptr);
        auto* back = static_cast<MFadeOut*>(read);
        EXPECT_DOUBLE_EQ(back->getSplice(), c.splice);
        EXPECT_DOUBLE_EQ(back->getLength(), 2.0);
        back->release();
    }
    auto* tree = new FAttributes;
    EXPECT_TRUE(fade->storeAttributes(*tree));
    auto* restored = new MFadeOut;
    EXPECT_TRUE(restored->restoreAttributes(*tree));
    EXPECT_DOUBLE_EQ(restored->getSplice(), 0.5);
    EXPECT_EQ(pointsOf(restored->getCurve()), pointsOf(fade->getCurve()));
    restored->release();
    tree->release();
    fade->release();
}

TEST(MFadeTest, aForgedPointCountFailsTheCurveWithoutReadingOn) {
    auto* fade = new MFadeIn;
    fade->setLength(1.0);
    const std::string bytes = archiveBytes(fade);
    fade->release();
    // The curve's count (2) is followed by its points (0, 0) and (1, 1).
    FMemoryStream pattern;
    pattern.writeInt32(2);
    pattern.writeDouble(0.0);
    const size_t at = bytes.find(streamBytes(pattern));
    ASSERT_NE(at, std::string::npos);
    for (int32 forged : {60000, MInterpolator::kMaxStoredPoints + 1, -1}) {
        SCOPED_TRACE(forged);
        FMemoryStream field;
        field.writeInt32(forged);
        std::string broken = bytes;
        broken.replace(at, 4, streamBytes(field));
        CmObject* read = readArchiveBytes(broken, "MFadeIn");
        if (read) {
            EXPECT_EQ(static_cast<MFade*>(read)->getCurve(), nullptr);
            read->release();
        }
    }
}

TEST(MFadeTest, aStoredCurveOfAnotherClassCountsAsMissing) {
    auto* tree = new FAttributes;
    auto* notACurve = new FAttributes;
    notACurve->setInt("X", 1);
    tree->setObject(MFade::kCurveKey, notACurve, true);
    auto* fade = new MFadeIn;
    fade->setLength(1.0);
    EXPECT_TRUE(fade->restoreAttributes(*tree));
    EXPECT_EQ(fade->getCurve(), nullptr);
    fade->release();
    tree->release();
}

TEST(MCrossFadeTest, isNeverWritten) {
    auto* record = new MCrossFade;
    auto* tree = new FAttributes;
    EXPECT_FALSE(record->storeAttributes(*tree));
    EXPECT_EQ(tree->countAttributes(), 0);
    tree->release();
    record->release();
}

TEST_F(FadeDefaults, theStartUpSeedFillsOnlyAnEmptyGroup) {
    FDefaultPool* pool = FDefaultPool::instance();
    pool->getDefaults(MAutoFadeSetting::kAutoFadeGroup)->setInt("Other", 1);
    EXPECT_TRUE(MAutoFadeSetting::seedDefault());
    EXPECT_EQ(MAutoFadeSetting::getDefault(false), nullptr);

    pool->removeDefaults(MAutoFadeSetting::kAutoFadeGroup);
    EXPECT_TRUE(MAutoFadeSetting::seedDefault());
    MAutoFadeSetting* seeded = MAutoFadeSetting::getDefault(true);
    ASSERT_NE(seeded, nullptr);
    EXPECT_EQ(seeded->flags, 0);
    EXPECT_DOUBLE_EQ(seeded->fadeLength, 0.01);
    EXPECT_EQ(pointsOf(seeded->getFadeInCurve()), (Points{{0.0, 0.0}, {1.0, 1.0}}));
    EXPECT_EQ(pointsOf(seeded->getCrossfadeOutCurve()), (Points{{0.0, 1.0}, {1.0, 0.0}}));
    EXPECT_NE(seeded->getFadeInCurve(), seeded->getCrossfadeInCurve());
    seeded->release();
}

TEST(MAutoFadeSettingTest, equalityLooksAtEveryField) {
    auto* base = new MAutoFadeSetting;
    base->flags = MAutoFadeSetting::kFadeIn;
    base->setFadeInCurve(makeLinearFadeInCurve(1.0));
    struct Case {
        const char* change;
        void (*apply)(MAutoFadeSetting&);
    } cases[] = {
        {"a length a hair longer", [](MAutoFadeSetting& s) { s.fadeLength = 0.010000001; }},
        {"other flags", [](MAutoFadeSetting& s) { s.flags = MAutoFadeSetting::kAllFades; }},
        {"a curve missing", [](MAutoFadeSetting& s) { s.setFadeInCurve(nullptr); }},
        {"a curve more", [](MAutoFadeSetting& s) { s.setCrossfadeOutCurve(makeLinearFadeOutCurve(1.0)); }},
        {"another curve", [](MAutoFadeSetting& s) { s.setFadeInCurve(makeLinearFadeInCurve(2.0)); }},
    };
    auto* same = static_cast<MAutoFadeSetting*>(base->clone());
    EXPECT_TRUE(base->isEqual(same));
    same->release();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        auto* other = static_cast<MAutoFadeSetting*>(base->clone());
        c.apply(*other);
        EXPECT_FALSE(base->isEqual(other));
        other->release();
    }
    base->release();
}

TEST(MAutoFadeSettingTest, bothFormsKeepFlagsLengthAndCurves) {
    auto* setting = new MAutoFadeSetting;
    setting->flags = MAutoFadeSetting::kFadeOut | MAutoFadeSetting::kCrossfade;
    setting->fadeLength = 0.125;
    setting->setFadeOutCurve(makeLinearFadeOutCurve(1.0));
    setting->setCrossfadeInCurve(makeLinearFadeInCurve(1.0));

    CmObject* read = readArchiveBytes(archiveBytes(setting), "MAutoFadeSetting");
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(setting->isEqual(read));
    read->release();

    auto* tree = new FAttributes;
    EXPECT_TRUE(setting->storeAttributes(*tree));
    EXPECT_FALSE(tree->contains(MAutoFadeSetting::kFadeInKey));
    auto* restored = new MAutoFadeSetting;
    EXPECT_TRUE(restored->restoreAttributes(*tree));
    EXPECT_TRUE(setting->isEqual(restored));
    restored->release();
    tree->release();
    setting->release();
}

// Bytes of an auto-fade setting in the earlier form of this program (class version 1: int8 on,
// then the fade-in, fade-out and crossfade lengths), made from a current record.
std::string earlierAutoFadeBytes(uint8 on, double fadeIn) {
    auto* current = new MAutoFadeSetting;
    const std::string bytes = archiveBytes(current);
    current->release();
    // The current payload: int16 flags, the length, four null curves; the record length before it.
    constexpr size_t kCurrentPayload = 2 + 8 + 4 * 4;
    FMemoryStream payload;
    payload.writeUChar8(on);
    payload.writeDouble(fadeIn);
    payload.writeDouble(0.03);
    payload.writeDouble(0.04);
    const std::string oldPayload = streamBytes(payload);
    FMemoryStream length;
    length.writeInt32(int32(oldPayload.size()));
    const std::string head = bytes.substr(0, bytes.size() - kCurrentPayload - 4);
    return withClassVersion(head + streamBytes(length) + oldPayload, "MAutoFadeSetting", 1);
}

TEST(MAutoFadeSettingTest, readsTheEarlierFormOfThisProgram) {
    struct Case {
        uint8 on;
        double fadeIn;
        int16 flags;
        double length;
    } cases[] = {
        {1, 0.02, MAutoFadeSetting::kAllFades, 0.02},
        {0, 0.5, 0, 0.5},
        {1, -3.0, MAutoFadeSetting::kAllFades, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.on) << " " << c.fadeIn);
        CmObject* read = readArchiveBytes(earlierAutoFadeBytes(c.on, c.fadeIn), "MAutoFadeSetting");
        ASSERT_NE(read, nullptr);
        auto* setting = static_cast<MAutoFadeSetting*>(read);
        EXPECT_EQ(setting->flags, c.flags);
        EXPECT_DOUBLE_EQ(setting->fadeLength, c.length);
        setting->release();
    }
}

} // namespace
