// A take as the user makes it with Easy Record: the program's start-up by hand (the transport
// made before the devices, its clock started after them, the dummy device with eight inputs and
// two outputs, a new project's default tracks), every track armed, record and start, the record
// lock on and off again, then the take ended. Once the recorder is idle, which is when the
// program saves the project after a take, every track must hold its take as one finished audio
// event that plays the take's file: a save at that moment keeps the take.
#include "sequencer/app/live/rlaudioporthandler.h"
#include "sequencer/audio/files/wave/wave64filehandler.h"
#include "sequencer/audio/files/wave/wavefilehandler.h"
#include "sequencer/audio/graph/scheduling/pluxprocesstimer.h"
#include "sequencer/audio/record/pluxrecorder.h"
#include "sequencer/audio/streams/audioclusterclipaudio.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/mixer/engine/channels/pluxaudiochannel.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/audio/maudiotrack.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtracklist.h"
#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "tests/app/live/livestarttesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace porthandlertest {
namespace {

// How the user ends the take once the lock is off.
enum class TakeEnd {
    kRecordOffThenStop, // Record pressed again (the take ends, the transport plays on), then Stop
    kStop,              // Stop alone
};

struct TakeEndCase {
    const char* name;
    TakeEnd end;
};

class LiveTakeEvents : public LiveStartTest, public ::testing::WithParamInterface<TakeEndCase> {
protected:
    void SetUp() override { startRecordingIntoAudio(); }

    void TearDown() override {
        if (engine) {
            engine->lockControls(false);
            if (mixer) mixer->setRecordLock(false);
            stopTransport([&] { return recorderBusy(); });
        }
        disconnectTracks();
        closeProjects(project, project);
        stopProgram();
    }

    // What the program's save after a take waits for: the transport stopped, no channel
    // recording, no request or stop pending at the recorder.
    bool recorderBusy() const {
        if (engine->getState() != 0 || engine->isRecording()) return true;
        PLUXRecorder* recorder = PLUXRecorder::instance();
        if (!recorder) return false;
        return recorder->isAnyChannelRecording() || recorder->countPendingRequests() > 0 ||
               PLUXRecorder::countPendingStops() > 0;
    }

    // The record panel's lock: the mixer's arm lock and the transport's controls.
    void setLocked(bool locked) {
        mixer->setRecordLock(locked);
        engine->lockControls(locked);
    }

    // The frames of the take's own audio in the channel's file: those after its pre-record. The
    // file's place is fixed with its first frames, so it is read once some are written.
    static int64 takeFramesOf(PLUXAudioChannel* channel) {
        const int64 written = channel->getRecordedFrames();
        if (written <= 0) return 0;
        const double preRecord = channel->getRecordStartTime() - channel->getFileStartTime();
        return written - static_cast<int64>(std::llround(preRecord * channel->getSampleRate()));
    }

    static std::vector<MAudioEvent*> audioEventsOf(MAudioTrackEvent* track) {
        std::vector<MAudioEvent*> events;
        MDataNode* node = track->getDataNode();
        if (!node) return events;
        for (int32 i = 0; i < node->getEventCount(); ++i)
            if (MAudioEvent* event = castToMAudioEvent(node->getEventAt(i))) events.push_back(event);
        return events;
    }
};

TEST_P(LiveTakeEvents, anEasyRecordTakeUnlockedAndEndedIsOneFinishedEventPerTrackOnceTheRecorderIsIdle) {
    makeNewProject();
    if (HasFatalFailure()) return;

    easyRecord();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(idleFor([&] { return takesPending(); })) << "every channel begins its take";
    setLocked(true);
    // Half a second of the take on every channel: of its own audio, after the pre-record its
    // file begins with (the first write alone may bring half a second of pre-record).
    ASSERT_TRUE(idleFor([&] {
        for (PLUXAudioChannel* c : channels)
            if (takeFramesOf(c) < 24000) return true;
        return false;
    }));
    setLocked(false);

    switch (GetParam().end) {
    case TakeEnd::kRecordOffThenStop:
        ASSERT_TRUE(engine->requestRecordOff());
        ASSERT_TRUE(idleFor([&] { return engine->isRecording(); }));
        ASSERT_TRUE(engine->stop());
        break;
    case TakeEnd::kStop:
        ASSERT_TRUE(engine->stop());
        break;
    }
    ASSERT_TRUE(idleFor([&] { return recorderBusy(); })) << "the recorder never became idle";

    for (MAudioTrackEvent* track : tracks) {
        const std::vector<MAudioEvent*> events = audioEventsOf(track);
        ASSERT_EQ(events.size(), 1u) << "the take is not one event on its track";
        MAudioEvent* event = events.front();
        EXPECT_FALSE(event->isRecording()) << "the event is still marked as being recorded";
        EXPECT_GT(event->getLength(), 0.0) << "the event plays nothing";
    }
}

INSTANTIATE_TEST_SUITE_P(TakeEnds, LiveTakeEvents,
                         ::testing::Values(TakeEndCase{"recordOffThenStop", TakeEnd::kRecordOffThenStop},
                                           TakeEndCase{"stop", TakeEnd::kStop}),
                         [](const ::testing::TestParamInfo<TakeEndCase>& info) { return info.param.name; });

} // namespace
} // namespace porthandlertest
