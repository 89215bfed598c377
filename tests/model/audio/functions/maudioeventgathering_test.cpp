// How the audio edit functions find their events (the selection, a range selection's filter,
// locks, a shown clip) and read the crossfade preset.
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/model/audio/functions/maudioeventgathering.h"
#include "sequencer/model/audio/maudiopart.h"
#include "sequencer/model/audio/mfade.h"
#include "sequencer/model/audio/minterpolator.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "tests/support/model/audiofunctionproject.h"

#include <cmath>
#include <limits>

namespace {

using Gathering = AudioFunctionProject;

// The range runs from 3 to 8 s and the events span 1 to 3, 2.5 to 4.5 and 8 to 9 s. Sharing just
// the point 3 or 8 is not enough; some length has to lie inside.
TEST_F(Gathering, aRangeSelectionKeepsTheEventsReachingIntoItButNotThoseTouchingIt) {
    MAudioEvent* before = add(1.0, 2.0, 0.0, false); // ends at the range start
    MAudioEvent* into = add(2.5, 2.0, 0.0, false);   // reaches in
    MAudioEvent* after = add(8.0, 1.0, 0.0, false);  // starts at the range end
    viewer->useRange(3.0, 8.0);
    // All three are selected, so what is missing from the list was dropped by the range and not by
    // the selection.
    for (MAudioEvent* event : {before, into, after}) viewer->select(event);
    AudioEventCandidates list;
    ASSERT_TRUE(collectAudioEvents(viewer, list, false, 0));
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.eventAt(0), into);
    // The list carries the range along with the events, so a function can limit its edit to it.
    // The event itself is listed whole, although it begins before 3 s.
    EXPECT_TRUE(list.hasRange());
    EXPECT_DOUBLE_EQ(list.getRangeStart(), 3.0);
    EXPECT_DOUBLE_EQ(list.getRangeEnd(), 8.0);

    // The same selection is refused outright with this flag, even though one event qualifies.
    AudioEventCandidates refused;
    EXPECT_FALSE(collectAudioEvents(viewer, refused, false, AudioEventCandidates::kNoRangeSelection));
}

TEST_F(Gathering, lockedEventsAndEventsOnLockedTracksAreNeverCollected) {
    MAudioEvent* plain = add(1.0, 1.0);
    MAudioEvent* locked = add(3.0, 1.0);
    locked->setFlag(MEvent::kFullEditLock, true);
    AudioEventCandidates list;
    ASSERT_TRUE(collectAudioEvents(viewer, list, false, AudioEventCandidates::kContextLookupFlag));
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.eventAt(0), plain);
    // Contexts are stored beside the events under the same index, so contextAt(0) belongs to
    // eventAt(0).
    EXPECT_EQ(list.contextAt(0), trackContext);
    // The flags must reach the viewer's context lookup unchanged.
    EXPECT_EQ(viewer->lastLookupFlags, AudioEventCandidates::kContextLookupFlag);

    // The lock on the track also rules out the plain event, which has no lock of its own. With
    // nothing left the call reports false.
    track->setEditLocked(true);
    AudioEventCandidates none;
    EXPECT_FALSE(collectAudioEvents(viewer, none, false, 0));
    EXPECT_EQ(none.count(), 0);
}

// In a check the answer is settled by one usable event, so the list holds 1 of the 2 and must not
// be taken for the full selection. The clip list is shorter for another reason: both events play
// the same clip.
TEST_F(Gathering, aCheckStopsAtTheFirstEventAndClipsAreListedOnce) {
    add(1.0, 1.0);
    add(3.0, 1.0);
    AudioEventCandidates list;
    EXPECT_TRUE(collectAudioEvents(viewer, list, true, 0));
    EXPECT_EQ(list.count(), 1);
    std::vector<PAudioClip*> clips;
    ASSERT_TRUE(collectAudioClips(viewer, clips, false, 0));
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0], clip);
}

// The clip is shown but no event is selected, so events cannot be found while the clip itself
// still can. Either of the two flags alone is enough to refuse it.
TEST_F(Gathering, aShownClipWithoutEventsGivesNothingAndTheClipOnlyWithoutTheRefusingFlags) {
    viewer->setShownObject(clip);
    AudioEventCandidates list;
    EXPECT_FALSE(collectAudioEvents(viewer, list, false, 0));
    std::vector<PAudioClip*> clips;
    EXPECT_TRUE(collectAudioClips(viewer, clips, false, 0));
    EXPECT_FALSE(collectAudioClips(viewer, clips, false, AudioEventCandidates::kNoClipFallback));
    EXPECT_FALSE(collectAudioClips(viewer, clips, false, AudioEventCandidates::kNoShownClip));
}

TEST_F(Gathering, anEmptySelectionTakesTheCurrentPartsEventsOnlyInAnActiveContext) {
    auto* part = new MAudioPartEvent(u"Part", gSecondsDomain);
    // One second long, as kRate is the number of frames in a second.
    auto* inside = new MAudioEvent(clip);
    inside->setLength(kRate);
    part->getDataNode()->addEvent(inside);
    viewer->setCurrentObject(part);
    // From here on the part is reached through the viewer.
    part->release();
    const int32 fallback = AudioEventCandidates::kCurrentPartFallback;
    AudioEventCandidates list;
    ASSERT_TRUE(collectAudioEvents(viewer, list, false, fallback));
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.eventAt(0), inside);
    // The part's event is listed with the viewer's active context, which is why the fallback
    // depends on having one.
    EXPECT_EQ(list.contextAt(0), trackContext);
    AudioEventCandidates refused;
    // The refusing flag wins when both are given.
    EXPECT_FALSE(collectAudioEvents(viewer, refused, false, fallback | AudioEventCandidates::kNoFallback));

    // Without an active context there is nothing to place the part's events in: none is listed,
    // so that no function measures an event without its context.
    viewer->setActiveContext(nullptr);
    AudioEventCandidates placeless;
    EXPECT_FALSE(collectAudioEvents(viewer, placeless, false, fallback));
    EXPECT_EQ(placeless.count(), 0);
}

class CrossfadePresetTest : public testing::Test {
protected:
    // The pool is one instance shared by the process, so a preset left behind would change the
    // results of later tests.
    ~CrossfadePresetTest() override {
        FDefaultPool::instance()->setObject(CrossfadePreset::kGroup, CrossfadePreset::kName, nullptr, 0);
    }

    static void store(FAttributes* preset) {
        FDefaultPool::instance()->setObject(CrossfadePreset::kGroup, CrossfadePreset::kName, preset, 0);
    }
    // Makes one side of a preset with a length and no curve. The caller gets the reference and
    // passes it on with true in setObject.
    static FAttributes* side(double length) {
        auto* part = new FAttributes;
        part->setFloat(CrossfadePreset::kLength, length);
        return part;
    }
};

TEST_F(CrossfadePresetTest, aMissingPresetGivesLinearCurvesOfLengthOneAndThirtyMilliseconds) {
    // Clears the entry first, so the defaults are tested whatever the pool held before.
    store(nullptr);
    MInterpolator* out = getCrossfadePresetFadeOutCurve();
    MInterpolator* in = getCrossfadePresetFadeInCurve();
    ASSERT_NE(out, nullptr);
    ASSERT_NE(in, nullptr);
    EXPECT_DOUBLE_EQ(out->evaluate(0.0), 1.0);
    EXPECT_DOUBLE_EQ(out->evaluate(0.5), 0.5);
    EXPECT_DOUBLE_EQ(out->evaluate(1.0), 0.0);
    EXPECT_DOUBLE_EQ(in->evaluate(0.25), 0.25);
    // The getters hand out a reference that the caller must release.
    out->release();
    in->release();
    EXPECT_DOUBLE_EQ(getCrossfadePresetLength(), 0.03);
}

TEST_F(CrossfadePresetTest, thePoolsPresetGivesCopiesOfItsCurves) {
    auto* preset = new FAttributes;
    FAttributes* in = side(0.2);
    // A length of 4 sets this curve apart from the default of length 1, so the equality below
    // cannot be met by the fallback.
    MInterpolator* stored = makeLinearFadeInCurve(4.0);
    // The true flag hands over the test's reference. The pointer stays valid for the comparisons
    // because the preset holds the curve.
    in->setObject(CrossfadePreset::kCurve, stored, true);
    preset->setObject(CrossfadePreset::kFadeIn, in, true);
    preset->setObject(CrossfadePreset::kFadeOut, side(0.5), true);
    store(preset);
    MInterpolator* curve = getCrossfadePresetFadeInCurve();
    ASSERT_NE(curve, nullptr);
    // It must be a separate object, or a caller changing its curve would change the preset too.
    EXPECT_NE(curve, stored);
    EXPECT_TRUE(curve->isEqual(stored));
    curve->release();
    // Without a curve of its own the other side falls back to the linear one.
    MInterpolator* out = getCrossfadePresetFadeOutCurve();
    EXPECT_DOUBLE_EQ(out->evaluate(0.5), 0.5);
    out->release();
    EXPECT_DOUBLE_EQ(getCrossfadePresetLength(), 0.5);
}

// With both sides present the longer one counts, 0.7 for 0.7 and 0.1. If one side is missing, the
// other's 0.5 is not used and the default of 0.03 s applies. NaN needs its own case because
// comparisons with it are false, so a plain maximum could let either value through depending on
// the order.
TEST_F(CrossfadePresetTest, theLengthIsTheLongerSideAndNeedsBothSides) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double in;
        double out;
        bool inPresent;
        double expected;
    } cases[] = {
        {0.2, 0.5, true, 0.5},
        {0.7, 0.1, true, 0.7},
        {0.2, 0.5, false, 0.03},
        {nan, 0.5, true, 0.03},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in << " " << c.out << " " << c.inPresent);
        auto* preset = new FAttributes;
        if (c.inPresent) preset->setObject(CrossfadePreset::kFadeIn, side(c.in), true);
        preset->setObject(CrossfadePreset::kFadeOut, side(c.out), true);
        // This form takes the preset directly, so the pool stays out of it.
        EXPECT_DOUBLE_EQ(crossfadePresetLength(preset), c.expected);
        preset->release();
    }
}

} // namespace
