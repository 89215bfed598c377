// What follows an offline process on a clip ("TestConstraints" with the process's action): the
// clip's regions and sync point, the events on the tracks that play the clip, the action's cache
// of whether it holds processes, and the undo of the whole through the action.
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/model/audio/commands/paudioreplacecommand.h"
#include "sequencer/model/audio/mregionmarker.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/ui/commands/gaction.h"
#include "tests/support/model/audiocommandproject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The project's clip over 441000 frames of "take"; processes are performed on it and then the
// clip hears "TestConstraints" with their action.
class ClipConstraints : public testing::Test, protected AudioCommandProject {
protected:
    void SetUp() override {
        audio = new FakeClusterAudio(u"take", 441000);
        clip->setCluster(audio, true);
    }
    void TearDown() override { audio->release(); }

    MRegionMarker* addRegion(double start, double length) {
        auto* region = new MRegionMarker(u"Region");
        region->setStart(start);
        region->setLength(length);
        MAccessor* accessor = clip->newAccessor(MAccessor::kUnlocked);
        accessor->insert(region);
        accessor->release();
        return region;
    }
    // A process replacing frames at start by inserted frames, done in its action, then the
    // clip's check; the action (one reference) or null when the process failed.
    GAction* process(int32 start, int32 frames, int32 inserted, uint16 flags = 0, bool stretched = false) {
        auto* command = new PAudioReplaceCommand(clip, start, frames, inserted,
                                                 inserted ? new FakeClusterAudio(u"new", inserted) : nullptr);
        command->setAudioFlags(flags);
        auto* action = new GAction(nullptr, nullptr);
        if (stretched) action->setInt(PAudioClip::kTimeStretchedKey, 0);
        action->addTarget(command->getInterface(), true);
        command->release();
        if (!action->execute()) {
            action->release();
            return nullptr;
        }
        check(action);
        return action;
    }
    void check(GAction* action) {
        auto* message = new FMessage(MTrackEvent::kTestConstraints);
        message->setObject(GAction::kActionAttribute, action, false);
        EXPECT_EQ(clip->handleMessage(message), 1);
        message->release();
    }
    std::vector<std::pair<double, double>> regions() const {
        std::vector<std::pair<double, double>> out;
        for (int32 i = 0, n = clip->getEventCount(); i < n; ++i)
            out.emplace_back(clip->getEventAt(i)->getStart(), clip->getEventAt(i)->getLength());
        return out;
    }

    FakeClusterAudio* audio = nullptr;
};

} // namespace

TEST_F(ClipConstraints, regionsAndTheSyncPointFollowTheProcess) {
    using Regions = std::vector<std::pair<double, double>>;
    const struct {
        const char* what;
        int32 start, frames, inserted;
        uint16 flags;
        int64 syncBefore, syncAfter;
        Regions after;
    } cases[] = {
        {"a deletion of 1000 frames at 5000", 5000, 1000, 0, 0, 8000, 7000, {{4000, 2000}, {5500, 100}}},
        {"a process that only changes audio",
         5000,
         1000,
         1000,
         0,
         5500,
         5000,
         {{4000, 3000}, {5200, 100}, {6500, 100}}},
        {"audio only, the sync point outside the range",
         5000,
         1000,
         1000,
         0,
         8000,
         8000,
         {{4000, 3000}, {5200, 100}, {6500, 100}}},
        {"a longer clip that keeps positions",
         5000,
         1000,
         3000,
         PAudioCommand::kKeepPositions,
         8000,
         8000,
         {{4000, 3000}, {5200, 100}, {6500, 100}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MAccessor* accessor = clip->newAccessor(MAccessor::kUnlocked);
        accessor->removeAll();
        accessor->release();
        addRegion(4000, 3000);
        addRegion(5200, 100);
        addRegion(6500, 100);
        clip->setSyncPoint(c.syncBefore);
        const Regions before = regions();
        GAction* action = process(c.start, c.frames, c.inserted, c.flags);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(regions(), c.after);
        EXPECT_EQ(clip->getSyncPoint(), c.syncAfter);
        ASSERT_TRUE(action->undo());
        EXPECT_EQ(regions(), before) << "the action's undo takes the edits back";
        EXPECT_EQ(clip->getSyncPoint(), c.syncBefore);
        action->release();
    }
}

TEST_F(ClipConstraints, anEventAfterTheRangeKeepsPlayingTheSameAudio) {
    // The third event plays the clip from frame 44100 at 5 s. A process inserting 4410 frames at
    // frame 0 moves what it plays: its offset follows.
    third->setOffset(44100.0);
    const double offset = third->getOffset();
    const double start = third->getStart();
    GAction* action = process(0, 0, 4410);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(third->getStart(), start);
    EXPECT_NEAR(third->getOffset(), offset + 4410.0, 1e-6);
    action->release();
}

TEST_F(ClipConstraints, aTimeStretchLeavesTheTracksButNotTheRegions) {
    addRegion(50000, 100);
    third->setOffset(44100.0);
    const double offset = third->getOffset();
    GAction* action = process(0, 0, 4410, 0, true);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(third->getOffset(), offset);
    EXPECT_EQ(regions().front().first, 54410.0);
    action->release();
}

TEST_F(ClipConstraints, theActionRemembersWhetherItHoldsProcesses) {
    auto* action = new GAction(nullptr, nullptr);
    action->addTarget((new MMacroCommand)->getInterface(), false);
    check(action);
    EXPECT_EQ(action->getInt(PAudioClip::kHasAudioCommandsKey), -1);
    // Not searched again: a process added later is not seen.
    auto* command = new PAudioReplaceCommand(clip, 0, 0, 100, new FakeClusterAudio(u"new", 100));
    action->addTarget(command->getInterface(), false);
    addRegion(50000, 100);
    ASSERT_TRUE(command->doIt());
    check(action);
    EXPECT_EQ(regions().front().first, 50000.0);
    action->release();

    action = process(0, 0, 100);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->getInt(PAudioClip::kHasAudioCommandsKey), 1);
    action->release();
}

TEST_F(ClipConstraints, aMessageWithoutActionIsNotHandled) {
    auto* message = new FMessage(MTrackEvent::kTestConstraints);
    EXPECT_EQ(clip->handleMessage(message), 0);
    message->release();
}

TEST_F(ClipConstraints, anEventOverTheWholeRangeTakesTheLengthChange) {
    // The third event plays frames 0..44100 from 5 s; a deletion of frames 11025..33075 lies
    // inside it.
    GAction* action = process(11025, 22050, 0);
    ASSERT_NE(action, nullptr);
    EXPECT_NEAR(third->getLength(), 22050.0, 1e-6);
    EXPECT_EQ(third->getStart(), 5.0);
    ASSERT_TRUE(action->undo());
    EXPECT_NEAR(third->getLength(), 44100.0, 1e-6);
    action->release();
}

TEST_F(ClipConstraints, thePoolsCheckersHearTheClipAndTheAction) {
    struct Checker : PPool::ConstraintChecker {
        void checkConstraints(PMediaDescriptor& medium, GAction& action) override {
            media.push_back(&medium);
            actions.push_back(&action);
        }
        std::vector<PMediaDescriptor*> media;
        std::vector<GAction*> actions;
    } checker;
    root->getPool()->addConstraintChecker(&checker);
    GAction* action = process(0, 0, 100);
    ASSERT_NE(action, nullptr);
    root->getPool()->removeConstraintChecker(&checker);
    ASSERT_EQ(checker.media.size(), 1u);
    EXPECT_EQ(checker.media[0], clip);
    EXPECT_EQ(checker.actions[0], action);
    action->release();
}
