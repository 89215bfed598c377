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
#include "tests/support/floattake.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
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
    // The event plays its file from the pre-record on to the file's last frame on disk (read back
    // here, and alike by the outside readers): a recovered event to that frame, the take's own
    // event to its stop, inside that frame.
    void expectEventEndsWithItsFile(MAudioEvent* event, const std::string& file) {
        SCOPED_TRACE(file);
        const int64 preRecord = int64(std::llround(road.preRecordSeconds * road.rate));
        const int64 onDisk = int64(readFloatTake(file).size());
        expectReadByOutsideReaders(file, onDisk);
        // A stop between two frames ends the file on the next one; the offset, from seconds, may
        // carry rounding noise.
        EXPECT_LE(event->getLength(), double(onDisk - preRecord) + 1e-6) << "the event ends within its file";
        EXPECT_GT(event->getLength(), double(onDisk - preRecord - 1))
            << "the event ends on its file's last frame";
    }
    // The recorder cut the take short (its alert came, it stopped the transport): a road too slow
    // for its input, as under a sanitizer. The files of a take that never began name no origin.
    bool takeAborted() const { return !ui.notifications.empty() || transport->stops.load() > 0; }
    // Some file of the take is still open for writing here (its writer has not finished it).
    static bool anyStillWritten(const Take& take) {
        for (const std::string& file : take.paths)
            if (PluxTakeJournal::isOpenForWriting(file)) return true;
        return false;
    }
    // A take on the tracks of the project on disk, their IDs registered as before every save.
    void startTakeOnDisk(Take& take) {
        makeProject();
        if (HasFatalFailure()) return;
        placeProjectOnDisk();
        RLTakeRecovery::registerTrackIds(*project);
        recordEnableAll();
        if (HasFatalFailure()) return;
        startTake(take);
    }
    // Idle steps until the recorder's journal names where every running take belongs (its
    // offset once the first frames fixed it), false at once when the take was cut short; the
    // entries read last in entries.
    bool waitForOrigins(const Take& take, std::vector<PluxTakeEntry>& entries) {
        PluxTakeJournal* journal = recorder->getTakeJournal();
        return journal && idleWhile([&] {
                   journal->readEntries(entries);
                   int32 known = 0;
                   for (const std::string& file : take.paths)
                       for (const PluxTakeEntry& entry : entries)
                           if (entry.file == file && entry.hasOrigin() && entry.offset > 0.0) ++known;
                   return known != int32(take.paths.size()) && !takeAborted();
               }) &&
               !takeAborted();
    }
};

// The moments after a take's end at which a kill may come: Record off with the transport rolling
// on, Stop with the save under way (the project file not yet replaced), and the save done but
// the journal not yet told.
struct AfterTakeMoment {
    const char* name;
    bool rolling;
    bool saved;
};

void PrintTo(const AfterTakeMoment& moment, std::ostream* out) {
    *out << moment.name;
}

class RecoveryAfterTheTake : public RecoveryRoad, public ::testing::WithParamInterface<AfterTakeMoment> {};

} // namespace

TEST_F(RecoveryRoad, ATakeCutShortGoesBackOnItsTracks) {
    Take take;
    startTakeOnDisk(take);
    ASSERT_FALSE(HasFatalFailure());

    // Mid-take the journal names where each running file belongs, its start once the first frames
    // fixed it.
    ASSERT_NE(recorder->getTakeJournal(), nullptr);
    ASSERT_EQ(take.paths.size(), channels.size());
    std::vector<PluxTakeEntry> midTake;
    const bool named = waitForOrigins(take, midTake);
    expectNoAlerts();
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
    // Nothing cut the take short: the files hold it whole.
    expectNoAlerts();
    EXPECT_EQ(transport->stops.load(), 0) << "nothing aborted the recording";
    project->deliverClosedMacros();
    expectRecordUndoEntry(true);
    ASSERT_FALSE(HasFatalFailure());

    // The files as the take finished them: the repair reads none before its writer let go of it.
    ASSERT_TRUE(idleWhile([&] { return anyStillWritten(take); })) << "the writers never finished the files";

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
        expectEventEndsWithItsFile(events[0].event, take.paths[k]);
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

// The take ended (Record off, or Stop) but no saved project holds its events yet: the journal
// still names every file with where it belongs, so a kill at that moment brings the take back on
// its tracks. Once a saved project holds the events, the journal lets them go; a kill between
// the save and that finds the events in the project and adds none a second time.
TEST_P(RecoveryAfterTheTake, aKillBeforeTheSavedProjectHoldsTheTakeBringsItBack) {
    const AfterTakeMoment& moment = GetParam();
    Take take;
    startTakeOnDisk(take);
    ASSERT_FALSE(HasFatalFailure());
    std::vector<PluxTakeEntry> midTake;
    const bool named = waitForOrigins(take, midTake);
    expectNoAlerts();
    ASSERT_TRUE(named) << "the journal names every take's origin";

    // The take ends ahead of the engine; with Record off the transport rolls on.
    stopTakeAhead(take, take.t1 + 1.0, 0.25, moment.rolling);
    ASSERT_FALSE(HasFatalFailure());
    expectNoAlerts();
    EXPECT_EQ(transport->stops.load(), 0) << "nothing aborted the recording";
    project->deliverClosedMacros();
    // The saved project holds the events; otherwise the project file is the one before the take.
    expectRecordUndoEntry(!moment.saved);
    ASSERT_FALSE(HasFatalFailure());

    // What a kill now leaves: every file still listed, with its origin and the take's date.
    PluxTakeJournal* journal = recorder->getTakeJournal();
    std::vector<PluxTakeEntry> listed;
    ASSERT_EQ(journal->readEntries(listed), PluxTakeJournal::kReadOk);
    std::vector<PluxTakeEntry> left;
    for (size_t k = 0; k < channels.size(); ++k) {
        SCOPED_TRACE(take.paths[k]);
        auto found = std::find_if(listed.begin(), listed.end(),
                                  [&](const PluxTakeEntry& e) { return e.file == take.paths[k]; });
        ASSERT_NE(found, listed.end()) << "the ended take left the journal";
        EXPECT_EQ(found->project, projectFile());
        EXPECT_EQ(found->trackId, idOf(tracks[k]));
        EXPECT_EQ(found->start, take.t1);
        EXPECT_GT(found->recordDate, 0);
        left.push_back(*found);
    }
    const auto bytesOf = [&](const std::string& file) {
        return folder.readFile(file.substr(folder.nativeOf("").size()));
    };
    std::vector<std::string> whole;
    for (const std::string& file : take.paths) whole.push_back(bytesOf(file));

    // The next start: the repair finds the finished files whole and leaves them as they are (the
    // kill came after their writers let go of them; a file still written is never read).
    ASSERT_TRUE(idleWhile([&] { return anyStillWritten(take); })) << "the writers never finished the files";
    PluxTakeJournal afterCrash(folder.nativeOf("after/takes-in-progress"));
    ASSERT_TRUE(afterCrash.writeEntries(left));
    EXPECT_EQ(afterCrash.repair(), int32(channels.size()));
    for (size_t k = 0; k < channels.size(); ++k) EXPECT_EQ(bytesOf(take.paths[k]), whole[k]) << k;

    TakeCount counter;
    const RLTakeRecovery::Result result = RLTakeRecovery::recoverTakes(*project, afterCrash, &counter);
    EXPECT_TRUE(result.kept.empty());
    EXPECT_EQ(result.recovered, moment.saved ? 0 : int32(channels.size()));
    const int64 preRecord = int64(std::llround(road.preRecordSeconds * road.rate));
    const int64 frames = expectedFrames(take);
    for (size_t k = 0; k < channels.size(); ++k) {
        SCOPED_TRACE(k);
        const std::vector<TrackEvent> events = audioEventsOf(tracks[k]);
        ASSERT_EQ(events.size(), 1u) << "the take is on its track once";
        EXPECT_EQ(events[0].file, take.paths[k]);
        EXPECT_NEAR(events[0].event->getStart(), take.t1, 1e-9);
        EXPECT_EQ(int64(std::llround(events[0].event->getOffset())), preRecord);
        expectEventEndsWithItsFile(events[0].event, take.paths[k]);
        EXPECT_NEAR(events[0].event->getLength(), double(frames - preRecord), 1.0);
    }
    int64 number = 0;
    if (RLTakeRecovery::takeNumberOf(take.paths[0], number)) {
        EXPECT_EQ(counter.getTakeCount(), number + 1) << "the next take follows the one found";
    }

    // Saved with the events: the journal lets the takes go.
    RLTakeRecovery::noteProjectSaved(*project);
    ASSERT_EQ(journal->readEntries(listed), PluxTakeJournal::kReadOk);
    for (const std::string& file : take.paths)
        EXPECT_TRUE(std::none_of(listed.begin(), listed.end(),
                                 [&](const PluxTakeEntry& e) { return e.file == file; }))
            << file << " is saved in the project";
}

INSTANTIATE_TEST_SUITE_P(Moments, RecoveryAfterTheTake,
                         ::testing::Values(AfterTakeMoment{"RecordOffTransportRolling", true, false},
                                           AfterTakeMoment{"StopSaveNotYetRenamed", false, false},
                                           AfterTakeMoment{"SavedJournalNotYetTold", false, true}),
                         [](const ::testing::TestParamInfo<AfterTakeMoment>& info) {
                             return std::string(info.param.name);
                         });
