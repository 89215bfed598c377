// "Delete Overlaps", "Close Gaps (Crossfade)" and "Strip Silence" run through the audio edit
// methods on a track of one clip's events, each real run one undo step under its title.
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/model/audio/functions/mfadeupkeep.h"
#include "sequencer/model/audio/maudioeditmethods.h"
#include "sequencer/model/audio/maudiopart.h"
#include "sequencer/model/audio/mregionmarker.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionnode.h"
#include "tests/support/model/audiofunctionproject.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using AudioEditFunctions::checkFadeConstraints;

class OverlapFunctions : public AudioFunctionProject {
protected:
    template <class Prepare> int32 run(const char8* name, Prepare prepare, bool checkOnly = false) {
        auto* action = new GAction(MAudioEditMethods::kAudioCategory, name);
        prepare(action);
        const int32 answer = MAudioEditMethods::instance().interpretAction(viewer, action, checkOnly);
        action->release();
        return answer;
    }
    int32 run(const char8* name, bool checkOnly = false) {
        return run(
            name, [](GAction*) {}, checkOnly);
    }
    std::string form() const { return archiveBytes(trackNode); }
    String lastTitle() const {
        GActionNode* node = history()->getCurrent();
        return node && node->getAction() ? node->getAction()->getTitle() : String();
    }
    // (start, end, lane) of the track's events in the node's order.
    struct Span {
        double start;
        double end;
        int32 lane;
    };
    std::vector<Span> spans() const {
        std::vector<Span> out;
        for (MAudioEvent* e : events()) out.push_back({startOf(e), endOf(e), e->getLane()});
        return out;
    }
    void expectSpans(const std::vector<Span>& expected) const {
        const std::vector<Span> got = spans();
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "event " << i);
            EXPECT_NEAR(got[i].start, expected[i].start, 1e-9);
            EXPECT_NEAR(got[i].end, expected[i].end, 1e-9);
            EXPECT_EQ(got[i].lane, expected[i].lane);
        }
    }
};

TEST_F(OverlapFunctions, eventsThatDoNotOverlapOnlyMoveToTheSmallestLane) {
    MAudioEvent* a = add(0.0, 1.0);
    MAudioEvent* b = add(2.0, 1.0);
    MAudioEvent* c = add(4.0, 1.0);
    a->setLane(2);
    b->setLane(1);
    c->setLane(3);
    const std::string was = form();
    EXPECT_EQ(run("Delete Overlaps", true), 1);
    EXPECT_EQ(entries(), 0);
    EXPECT_EQ(run("Delete Overlaps"), 1);
    expectSpans({{0.0, 1.0, 1}, {2.0, 3.0, 1}, {4.0, 5.0, 1}});
    EXPECT_EQ(entries(), 1);
    EXPECT_EQ(lastTitle(), String(u"Delete Overlaps"));
    EXPECT_EQ(viewer->getSelection()->count(), 3);
    // The selection's dependents heard the replacement as one change.
    EXPECT_EQ(viewer->notices.changes, 1);
    expectUndoGivesBack(
        history(), [this] { return form(); }, was);
}

TEST_F(OverlapFunctions, aCoveredMiddleIsCutOutAndTheSelectionHoldsWhatStays) {
    MAudioEvent* under = add(0.0, 4.0);
    MAudioEvent* top = add(2.0, 1.0);
    const std::string was = form();
    EXPECT_EQ(run("Delete Overlaps"), 1);
    expectSpans({{0.0, 2.0, 0}, {2.0, 3.0, 0}, {3.0, 4.0, 0}});
    EXPECT_EQ(entries(), 1);
    // The selection holds what each cut ended with: the piece after the covered range, and the
    // event on top.
    GSelection* selection = viewer->getSelection();
    EXPECT_EQ(selection->count(), 2);
    EXPECT_TRUE(selection->contains(top));
    EXPECT_TRUE(selection->contains(events()[2]));
    EXPECT_FALSE(selection->contains(under));
    const std::string after = form();
    expectUndoRedo(
        history(), [this] { return form(); }, was, after);
}

TEST_F(OverlapFunctions, aPieceCutAgainByALaterRangeLeavesTheSelection) {
    add(0.0, 6.0);
    add(0.0, 1.0); // covers the beginning
    add(3.0, 1.0); // lies inside
    EXPECT_EQ(run("Delete Overlaps"), 1);
    expectSpans({{0.0, 1.0, 0}, {1.0, 3.0, 0}, {3.0, 4.0, 0}, {4.0, 6.0, 0}});
    // Every selected event is one of the track's: the piece from 1 s to 6 s that the inside
    // range cut again is gone from the project and from the selection.
    GSelection* selection = viewer->getSelection();
    EXPECT_EQ(selection->count(), 3);
    for (int32 i = 0; i < selection->count(); ++i) {
        auto* event = static_cast<MEvent*>(selection->at(i));
        EXPECT_EQ(event->getParentNode(), trackNode) << i;
    }
    EXPECT_TRUE(selection->contains(events()[3]));
}

TEST_F(OverlapFunctions, anAudioPartIsACandidateAsAudioEventsAre) {
    auto* part = new MAudioPartEvent(u"Part", gSecondsDomain);
    part->setStart(1.0);
    part->setLength(1.0);
    trackNode->addEvent(part);
    viewer->select(part);
    EXPECT_EQ(run("Delete Overlaps", true), 1);
    MAudioEvent* top = add(0.0, 4.0); // above the part, which it covers whole
    top->setPriority(1);
    EXPECT_EQ(run("Delete Overlaps"), 1);
    ASSERT_EQ(trackNode->getEventCount(), 1);
    EXPECT_EQ(trackNode->getEventAt(0), top);
}

TEST_F(OverlapFunctions, aCrossfadedEdgeIsKeptAndLockedTracksLeaveTheSelectionEmpty) {
    MAudioEvent* left = add(0.0, 4.0);
    MAudioEvent* right = add(3.0, 3.0);
    MAudioEvent::linkCrossfade(left, right);
    EXPECT_EQ(run("Delete Overlaps"), 1);
    expectSpans({{0.0, 4.0, 0}, {3.0, 6.0, 0}});
    EXPECT_EQ(left->getNextPartner(), right);

    viewer->select(left);
    viewer->select(right);
    track->setEditLocked(true);
    const int32 before = entries();
    EXPECT_EQ(run("Delete Overlaps"), 1);
    EXPECT_EQ(entries(), before);
    EXPECT_TRUE(viewer->getSelection()->isEmpty());
}

TEST_F(OverlapFunctions, closingAGapStartsTheSecondEventTheCrossfadeLengthBeforeTheFirstEnds) {
    MAudioEvent* a = add(0.0, 2.0);
    MAudioEvent* b = add(3.0, 2.0, 2.0); // its clip reaches 2 s further to the left
    const double offsetBefore = b->getOffset();
    const std::string was = form();
    EXPECT_EQ(run("Close Gaps (Crossfade)", true), 1);
    EXPECT_EQ(entries(), 0);
    EXPECT_EQ(run("Close Gaps (Crossfade)"), 1);
    EXPECT_NEAR(startOf(b), 2.0 - 0.03, 1e-9);
    EXPECT_NEAR(endOf(b), 5.0, 1e-6);
    EXPECT_NEAR(b->getOffset(), offsetBefore - 1.03 * kRate, 1e-6);
    EXPECT_NEAR(startOf(a), 0.0, 1e-12);
    EXPECT_EQ(a->getNextPartner(), b);
    // The crossfade is made with the events where they were; the check that follows every edit
    // of an audio track (this plain track hears none) fits it to the new overlap in the same step.
    checkFadeConstraints(trackContext, history()->getCurrent()->getAction(), trackNode);
    EXPECT_NEAR(a->getFadeOutLength(), 0.03 * kRate, 1e-6);
    EXPECT_NEAR(b->getFadeInLength(), 0.03 * kRate, 1e-6);
    EXPECT_EQ(entries(), 1);
    EXPECT_EQ(lastTitle(), String(u"Close Gaps (Crossfade)"));
    ASSERT_TRUE(history()->undo());
    EXPECT_NEAR(startOf(b), 3.0, 1e-12);
    EXPECT_EQ(a->getNextPartner(), nullptr);
    (void)was;
}

TEST_F(OverlapFunctions, aPairWhoseAudioDoesNotReachFarEnoughLeftStaysAsItIs) {
    MAudioEvent* a = add(0.0, 2.0);
    MAudioEvent* b = add(3.0, 2.0, 0.5); // only 0.5 s of audio before its start
    EXPECT_EQ(run("Close Gaps (Crossfade)"), 1);
    EXPECT_NEAR(startOf(b), 3.0, 1e-12);
    EXPECT_EQ(a->getNextPartner(), nullptr);
    EXPECT_EQ(entries(), 0);
}

TEST_F(OverlapFunctions, anEventExtendedTowardsItsLeftNeighbourMovesAlsoWhenItsRightPairStays) {
    MAudioEvent* first = add(0.0, 2.0);
    MAudioEvent* middle = add(3.0, 2.0, 3.0); // reaches 3 s to the left
    MAudioEvent* last = add(5.5, 2.0);        // no audio before its start
    EXPECT_EQ(run("Close Gaps (Crossfade)"), 1);
    EXPECT_NEAR(startOf(middle), 2.0 - 0.03, 1e-9);
    EXPECT_NEAR(endOf(middle), 5.0, 1e-6);
    EXPECT_NEAR(startOf(last), 5.5, 1e-12);
    EXPECT_EQ(first->getNextPartner(), middle);
    EXPECT_EQ(middle->getNextPartner(), nullptr);
    checkFadeConstraints(trackContext, history()->getCurrent()->getAction(), trackNode);
    EXPECT_EQ(first->getNextPartner(), middle);
    EXPECT_NEAR(middle->getFadeInLength(), 0.03 * kRate, 1e-6);
    EXPECT_EQ(entries(), 1);
}

TEST_F(OverlapFunctions, aSingleEventKeepsItsPlace) {
    MAudioEvent* a = add(1.0, 2.0, 1.0);
    const std::string was = form();
    EXPECT_EQ(run("Close Gaps (Crossfade)"), 1);
    EXPECT_EQ(form(), was);
    EXPECT_NEAR(startOf(a), 1.0, 1e-12);
    EXPECT_EQ(entries(), 0);
}

class SilenceFunctions : public OverlapFunctions {
protected:
    SilenceFunctions() { regions->setOwnership(CmContainer::kOwning); }
    ~SilenceFunctions() override { regions->release(); }
    void region(double start, double length, const char16* name) {
        auto* marker = new MRegionMarker(name);
        marker->setStart(start * kRate);
        marker->setLength(length * kRate);
        regions->add(marker);
    }
    int32 detect(MAudioEvent* event, bool asEvents, bool checkOnly = false) {
        return run(
            "Strip Silence",
            [&](GAction* action) {
                action->setObject("AudioEvent", event, false);
                action->setObject("ListRegions", regions, false);
                if (asEvents) action->setInt("AddAsEvents", 1);
            },
            checkOnly);
    }
    CmArray* regions = new CmArray;
};

TEST_F(SilenceFunctions, noRegionRemovesTheEventAndRegionsReplaceItInOneStep) {
    MAudioEvent* event = add(10.0, 10.0, 2.0);
    EXPECT_EQ(detect(event, true, true), -1);
    EXPECT_EQ(run("Strip Silence"), -1); // without the analysed event and its regions
    EXPECT_EQ(detect(event, false), 1);  // regions only: no event changes
    EXPECT_EQ(entries(), 0);
    EXPECT_EQ(detect(event, true), 1);
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(lastTitle(), String(u"Detect Silence"));
    ASSERT_TRUE(history()->undo());
    ASSERT_EQ(events().size(), 1u);

    region(3.0, 2.0, u"one");
    region(9.0, 6.0, u"two");
    EXPECT_EQ(detect(event, true), 1);
    expectSpans({{11.0, 13.0, 0}, {17.0, 20.0, 0}});
    EXPECT_EQ(entries(), 1);

    ASSERT_TRUE(history()->undo());
    track->setEditLocked(true);
    EXPECT_EQ(detect(event, true), -1);
}

} // namespace
