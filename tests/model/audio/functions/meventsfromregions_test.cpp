// An audio event replaced by the events of its clip's regions: region pieces with the regions'
// names, the margin at the edges, a region covering the event, and a range that keeps the parts
// outside it.
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/model/audio/functions/maudioeventgathering.h"
#include "sequencer/model/audio/functions/meventsfromregions.h"
#include "sequencer/model/audio/mregionmarker.h"
#include "sequencer/model/edit/commands/mcommandbuilder.h"
#include "tests/support/model/audiofunctionproject.h"

#include <string>
#include <utility>
#include <vector>

namespace {

class EventsFromRegions : public AudioFunctionProject {
protected:
    // An owning array releases its markers with itself, so region can add a new marker and forget
    // it.
    EventsFromRegions() { regions->setOwnership(CmContainer::kOwning); }
    ~EventsFromRegions() override { regions->release(); }

    // A region of the clip from start for length seconds.
    void region(double start, double length, const char16* name) {
        // Region positions count in frames of the clip, not on the time line, hence the factor
        // kRate.
        auto* marker = new MRegionMarker(name);
        marker->setStart(start * kRate);
        marker->setLength(length * kRate);
        regions->add(marker);
    }
    // Replaces event and commits; the spans of the track's events afterwards.
    std::vector<std::pair<double, double>> replace(MAudioEvent* event, const AudioEventCandidates* range,
                                                   bool* committed = nullptr) {
        // The replacement is first collected in the builder and takes effect with commit, so the
        // spans are read after that. The commit's result tells whether there was anything to do.
        MCommandBuilder builder(root);
        EXPECT_TRUE(replaceEventByRegions(range, event, trackContext, builder, regions, -1));
        const bool done = builder.commit(u"Detect Silence");
        if (committed) *committed = done;
        std::vector<std::pair<double, double>> spans;
        for (MAudioEvent* e : events()) spans.emplace_back(startOf(e), endOf(e));
        return spans;
    }

    CmArray* regions = new CmArray;
};

using Spans = std::vector<std::pair<double, double>>;

void expectSpans(const Spans& got, const Spans& expected) {
    // A differing size ends this helper before the loop could index past the shorter list.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].first, expected[i].first, 1e-9) << i;
        EXPECT_NEAR(got[i].second, expected[i].second, 1e-9) << i;
    }
}

TEST_F(EventsFromRegions, eachRegionBecomesAnEventWithItsNameAndTheLastEndsWithTheEvent) {
    // The clip begins at 8 s on the time line.
    MAudioEvent* event = add(10.0, 10.0, 2.0);
    region(3.0, 2.0, u"first");
    region(9.0, 6.0, u"second");
    // Clip time plus 8 s is time line time. The first region, 3 to 5 s, becomes 11 to 13; the
    // second, 9 to 15 s, would reach 23 and is cut at the event's end, 20.
    expectSpans(replace(event, nullptr), {{11.0, 13.0}, {17.0, 20.0}});
    std::vector<MAudioEvent*> made = events();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(String(made[0]->getDescription()), String(u"first"));
    EXPECT_EQ(String(made[1]->getDescription()), String(u"second"));
    EXPECT_TRUE(made[0]->isSelected());
    EXPECT_EQ(entries(), 1);
}

TEST_F(EventsFromRegions, aRangeKeepsThePartsOutsideItAsEventsOfTheirOwn) {
    MAudioEvent* event = add(10.0, 10.0, 2.0);
    region(3.0, 2.0, u"first");
    region(9.0, 6.0, u"second");
    AudioEventCandidates range;
    range.setRange(12.0, 18.0);
    // Inside the range the regions 11 to 13 and 17 to 23 shrink to 12 to 13 and 17 to 18. The
    // event's parts from 10 to 12 and 18 to 20 survive, while the stretch from 13 to 17 has no
    // region and disappears.
    expectSpans(replace(event, &range), {{10.0, 12.0}, {12.0, 13.0}, {17.0, 18.0}, {18.0, 20.0}});
}

TEST_F(EventsFromRegions, aRegionCoveringTheEventOrNoneApplyingMakesNoCommand) {
    MAudioEvent* event = add(10.0, 10.0, 2.0);
    region(1.0, 20.0, u"all");
    region(25.0, 1.0, u"after");
    // Starts as true, so the false expected below has to come from the commit. On the time line
    // "all" spans 9 to 29 s around the event and "after" begins at 33 s, beyond it.
    bool committed = true;
    expectSpans(replace(event, nullptr, &committed), {{10.0, 20.0}});
    EXPECT_FALSE(committed);
    EXPECT_EQ(entries(), 0);
}

TEST_F(EventsFromRegions, aRegionStartingWithinATenthOfAMillisecondIsNotCutAtItsStart) {
    MAudioEvent* event = add(10.0, 10.0, 2.0);
    region(2.00005, 5.0, u"near");
    // The region begins 0.05 ms after the event, within the margin, so the start stays at 10. The
    // end is not rounded: 2.00005 + 5 + 8 = 15.00005.
    expectSpans(replace(event, nullptr), {{10.0, 15.00005}});
}

TEST_F(EventsFromRegions, aRegionStartingATenthOfAMillisecondOrMoreAfterTheEventIsCutThere) {
    MAudioEvent* event = add(10.0, 10.0, 2.0);
    region(2.0002, 5.0, u"near");
    // At 0.2 ms the margin is exceeded and the start moves to 10.0002.
    expectSpans(replace(event, nullptr), {{10.0002, 15.0002}});
}

TEST_F(EventsFromRegions, withoutRegionsOrOnALockedTrackNothingIsPrepared) {
    MAudioEvent* event = add(10.0, 10.0, 2.0);
    MCommandBuilder builder(root);
    EXPECT_FALSE(replaceEventByRegions(nullptr, event, trackContext, builder, nullptr, -1));
    track->setEditLocked(true);
    // A usable region is added, so the refusal that follows is due to the lock alone.
    region(3.0, 2.0, u"first");
    EXPECT_FALSE(replaceEventByRegions(nullptr, event, trackContext, builder, regions, -1));
    EXPECT_TRUE(builder.isEmpty());
}

} // namespace
