// The recording road end to end on eight channels of the dummy driver at 96 kHz, speed 4, into
// 24-bit Broadcast Wave with a second of pre-record (the fixture is recordroadfixture.h).
//
// Each channel's take must be one file in the project's "Audio" folder holding the pre-record
// plus (t2 - t1) x rate frames rounded up, every sample the identity code of its capture channel
// (no gap, duplicate or swap), every file starting on the same frame, and the outside readers
// must read its channels, rate and frames. With a project whose audio tracks are connected to the
// channels, each take becomes one event on its track, and undoing "Record" removes them.
#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/wavefilehandler.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "tests/record/recordroadfixture.h"
#include "tests/support/sanitizedbuild.h"

#include <gtest/gtest.h>

using namespace recordroad;

namespace {

constexpr double kTakeSeconds = kSanitizedBuild ? 2.0 : 10.0;

class EightTrackRoad : public RecordRoad {
protected:
    EightTrackRoad() {
        road.tracks = 8;
        road.speed = kSanitizedBuild ? 1 : 4;
        road.bits = 24;
        road.fileTypeIndex = 1;
        road.preRecordSeconds = 1.0;
    }
};

} // namespace

// Eight mono takes from t1 to t2 through the real devices: each file whole, aligned with the
// others, and read alike by the outside readers.
TEST_F(EightTrackRoad, everyChannelRecordsOneWholeTakeOfItsCaptureChannel) {
    ASSERT_EQ(deck->getRecordFileType(),
              WaveFileHandler::getWaveFileType(WaveFileHandler::kBroadcastWaveFile));
    Take take;
    recordTake(kTakeSeconds, take);
    if (HasFatalFailure()) return;
    expectWholeTakes(take, expectedFrames(take));
}

// A project with one mono audio track on each channel: the take becomes one event on each track,
// recorded as one "Record" step of the project's undo history, whose undo removes them.
TEST_F(EightTrackRoad, everyTakeBecomesOneEventOnItsTrackAndUndoRemovesThem) {
    makeProject();
    if (HasFatalFailure()) return;
    Take take;
    recordTake(kTakeSeconds, take);
    if (HasFatalFailure()) return;
    project->deliverClosedMacros();
    for (int32 k = 0; k < road.tracks; ++k) {
        SCOPED_TRACE(k);
        const std::vector<TrackEvent> events = audioEventsOf(tracks[size_t(k)]);
        ASSERT_EQ(events.size(), 1u);
        // The event plays the channel's take file from t1 on.
        EXPECT_EQ(events[0].file, take.paths[size_t(k)]);
        EXPECT_EQ(events[0].file.rfind(folder.nativeOf("Audio/"), 0), 0u) << "in the project's Audio folder";
        EXPECT_NEAR(events[0].event->getStart(), take.t1, 1e-9);
        // The pre-record is the offset into the file; offset and length count its frames.
        EXPECT_NEAR(events[0].event->getOffset(), road.preRecordSeconds * road.rate, 1e-6);
        EXPECT_NEAR(events[0].event->getLength(), (take.t2 - take.t1) * road.rate, 1e-6);
        EXPECT_EQ(events[0].event->getFlags() & MEvent::kRecording, 0u);
    }
    GActionProcessor* history = project->getActionProcessor();
    ASSERT_NE(history, nullptr);
    GAction* last = history->getUndoAction();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(std::string(last->getTitle().text8()), "Record");
    EXPECT_TRUE(history->undo());
    for (int32 k = 0; k < road.tracks; ++k) EXPECT_TRUE(audioEventsOf(tracks[size_t(k)]).empty()) << k;
}
