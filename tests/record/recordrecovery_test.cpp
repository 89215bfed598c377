// A take cut by a crash comes back into its project (the fixture is recordroadfixture.h).
//
// While a take runs on four tracks of a project on disk, the take journal names for every file the
// project file, the event ID of its track, the take's start and its place in the file. The journal as
// it stood mid-take is what a kill leaves; the files the take finished are what the repair makes
// of the killed ones. After the repair the files wait in the list of recovered takes; opening the
// project puts each back on its track at its start in one undo entry "Recover Take", and a file
// whose track is gone stays in its folder, named.
#include "sequencer/app/live/rltakerecovery.h"
#include "sequencer/app/live/takecount.h"
#include "sequencer/audio/record/pluxtakejournal.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/mixer/engine/channels/pluxaudiochannel.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/audio/maudiotrack.h"
#include "sequencer/model/edit/events/meventattributes.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "tests/record/recordroadfixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace recordroad;

namespace {

class RecoveryRoad : public RecordRoad {
protected:
    RecoveryRoad() {
        road.tracks = 4;
        road.speed = 4;
    }

    // The project's file: "<folder>/Show/Show.rlpr" (the root keeps it while it has no document).
    std::string projectFile() const { return folder.nativeOf("Show/Show.rlpr"); }
    void placeProjectOnDisk() {
        folder.makeFolder("Show");
        folder.writeFile("Show/Show.rlpr", "project");
        auto* path = new FNPath(FNFileSystem::fromNativePath(projectFile().c_str()).text16(), FPath::kFile);
        project->setAttributeObjectByKind(eventAttributeId("PATH"), path, EventAttributes::kOwnedObject);
    }
    int32 idOf(MEvent* track) const {
        for (const MRoot::EventID& entry : project->getEventIDs())
            if (entry.event == track) return entry.id;
        return 0;
    }
};

} // namespace

TEST_F(RecoveryRoad, ATakeCutShortGoesBackOnItsTracks) {
    makeProject();
    ASSERT_FALSE(HasFatalFailure());
    placeProjectOnDisk();
    // As before every save: the tracks' IDs are in the project file.
    RLTakeRecovery::registerTrackIds(*project);
    recordEnableAll();
    ASSERT_FALSE(HasFatalFailure());
    Take take;
    startTake(take);
    ASSERT_FALSE(HasFatalFailure());

    // Mid-take the journal names where each running file belongs, its start once the first frames
    // fixed it.
    PluxTakeJournal* journal = recorder->getTakeJournal();
    ASSERT_NE(journal, nullptr);
    std::vector<PluxTakeEntry> midTake;
    auto originsKnown = [&] {
        journal->readEntries(midTake);
        int32 known = 0;
        for (size_t k = 0; k < channels.size(); ++k)
            for (const PluxTakeEntry& entry : midTake)
                if (entry.file == take.paths[k] && entry.hasOrigin() && entry.offset > 0.0) ++known;
        return known == int32(channels.size());
    };
    const bool named = idleWhile([&] { return !originsKnown(); }, 20000);
    if (!named)
        for (const PluxTakeEntry& entry : midTake)
            ADD_FAILURE() << entry.file << " | " << entry.project << " | " << entry.trackId << " | "
                          << entry.start;
    ASSERT_TRUE(named) << "the journal names every take's origin";
    for (size_t k = 0; k < channels.size(); ++k) {
        SCOPED_TRACE(k);
        for (const PluxTakeEntry& entry : midTake) {
            if (entry.file != take.paths[k]) continue;
            EXPECT_EQ(entry.project, projectFile());
            EXPECT_EQ(entry.trackId, idOf(tracks[k]));
            EXPECT_GT(entry.trackId, 0);
            EXPECT_EQ(entry.start, take.t1);
            // The pre-record lies before the take's start.
            EXPECT_NEAR(entry.offset, road.preRecordSeconds, 1.0 / road.rate);
            EXPECT_NEAR(entry.offset, take.t1 - channels[k]->getFileStartTime(), 1e-9);
        }
    }
    stopTakeAhead(take, take.t1 + 1.0, 0.25);
    ASSERT_FALSE(HasFatalFailure());
    project->deliverClosedMacros();
    expectRecordUndoEntry(true);
    ASSERT_FALSE(HasFatalFailure());

    // After the crash: the journal as the kill left it, repaired at the next start. One track
    // went from the project since (its ID names nothing any more).
    PluxTakeJournal afterCrash(folder.nativeOf("after/takes-in-progress"));
    std::vector<PluxTakeEntry> left = midTake;
    for (PluxTakeEntry& entry : left)
        if (entry.file == take.paths[3]) entry.trackId = 999;
    ASSERT_TRUE(afterCrash.writeEntries(left));
    EXPECT_EQ(afterCrash.repair(), int32(channels.size()));

    TakeCount counter;
    const RLTakeRecovery::Result result = RLTakeRecovery::recoverTakes(*project, afterCrash, &counter);
    EXPECT_EQ(result.recovered, 3);
    ASSERT_EQ(result.kept, std::vector<std::string>{take.paths[3]});
    EXPECT_TRUE(folder.exists(take.paths[3].substr(folder.nativeOf("").size())));
    const String message = RLTakeRecovery::makeMessage(result);
    const std::string text(String(message).text8());
    EXPECT_EQ(text.rfind("3 recordings of an interrupted take were recovered", 0), 0u) << text;
    EXPECT_NE(text.find(take.paths[3].substr(take.paths[3].rfind('/') + 1)), std::string::npos) << text;

    // Each kept track holds its file again as the take had it: from t1 on, the pre-record its
    // offset, up to the file's last frame.
    const int64 preRecord = int64(std::llround(road.preRecordSeconds * road.rate));
    const int64 frames = expectedFrames(take);
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const std::vector<TrackEvent> events = audioEventsOf(tracks[k]);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].file, take.paths[k]);
        EXPECT_DOUBLE_EQ(events[0].event->getStart(), take.t1);
        EXPECT_EQ(int64(std::llround(events[0].event->getOffset())), preRecord);
        EXPECT_EQ(int64(std::llround(events[0].event->getLength())), frames - preRecord);
    }
    EXPECT_TRUE(audioEventsOf(tracks[3]).empty());
    GAction* last = project->getActionProcessor()->getUndoAction();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(std::string(last->getTitle().text8()), "Recover Take");

    // The list is done with this project: opening it again recovers nothing.
    std::vector<PluxTakeEntry> still;
    EXPECT_EQ(afterCrash.readRecovered(still), PluxTakeJournal::kReadMissing);
    EXPECT_EQ(RLTakeRecovery::recoverTakes(*project, afterCrash, &counter).recovered, 0);
}
