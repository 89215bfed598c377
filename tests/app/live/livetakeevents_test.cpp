// A take as the user makes it with Easy Record: the program's start-up by hand (the transport
// made before the devices, its clock started after them, the dummy device with eight inputs and
// two outputs, a new project's default tracks), every track armed, record and start, the record
// lock on and off again, then the take ended. Once the recorder is idle, which is when the
// program saves the project after a take, every track must hold its take as one finished audio
// event that plays the take's file: a save at that moment keeps the take.
#include "sequencer/app/live/rlaudioporthandler.h"
#include "sequencer/audio/graph/pluxprocesstimer.h"
#include "sequencer/audio/record/pluxrecorder.h"
#include "sequencer/audio/streams/audioclusterclipaudio.h"
#include "sequencer/audio/wave64filehandler.h"
#include "sequencer/audio/wavefilehandler.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/mixer/engine/pluxaudiochannel.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/audio/maudiotrack.h"
#include "sequencer/model/edit/mdatanode.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtracklist.h"
#include "sequencer/model/time/tgtransport.h"
#include "sequencer/model/time/ttime.h"
#include "sequencer/model/time/ttimedomain.h"
#include "tests/app/live/rlaudioporthandlertesting.h"

#include <gtest/gtest.h>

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

class LiveTakeEvents : public PortHandlerTest, public ::testing::WithParamInterface<TakeEndCase> {
protected:
    void SetUp() override {
        engine = std::make_unique<TGTransport>();
        PortHandlerTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(WaveFileHandler::registerWaveFiles());
        ASSERT_TRUE(Wave64FileHandler::registerWave64Files());
        ASSERT_TRUE(AudioClusterClipAudio::install());
        ASSERT_TRUE(RLAudioPortHandler::registerAudioTrackClass());
        startDeck(8, 2);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(engine->startClock());
        clockStarted = true;
        auto* audio = new FNPath(
            FNFileSystem::fromNativePath(stateFolder->nativeOf("Audio").c_str()).text16(), FPath::kFolder);
        const bool made = FNFileSystem::instance()->createFolder(audio);
        const bool set = made && deck->setRecordFolder(audio);
        audio->release();
        ASSERT_TRUE(set);
    }

    void TearDown() override {
        if (engine) {
            engine->lockControls(false);
            if (mixer) mixer->setRecordLock(false);
            engine->stop();
            engine->waitUntilIdle();
            idleFor([&] { return recorderBusy(); });
        }
        for (MAudioTrackEvent* track : tracks) {
            track->getAudioTrack()->deactivate();
            track->getAudioTrack()->setConnectedObject(nullptr);
        }
        if (projects) {
            projects->setActiveProject(nullptr);
            if (project) projects->forgetRoot(project);
        }
        if (project) project->release();
        if (projects) {
            MProject::setInstance(nullptr);
            projects->release();
        }
        if (deck) deck->deactivate();
        PortHandlerTest::TearDown();
        if (engine && clockStarted) engine->stopClock();
        engine.reset();
    }

    // Idle steps as the program's idle timer gives them while busy answers true; false when it
    // still does after a minute, which only a fault explains.
    bool idleFor(const std::function<bool()>& busy) {
        for (int32 t = 0; t <= 60000; t += 5) {
            idleStep();
            FMessage message("Idle");
            deck->handleMessage(&message);
            if (PLUXRecorder* recorder = PLUXRecorder::instance()) recorder->handleMessage(&message);
            if (!busy()) return true;
            usleep(5000);
        }
        return false;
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

    void makeNewProject() {
        ASSERT_TRUE(handler->updateBusses(true));
        ASSERT_TRUE(settle());
        projects = new MProject;
        MProject::setInstance(projects);
        project = new MRoot(nullptr);
        auto* list = new MTrackList(u"Tracks");
        project->setDataNode(list);
        list->release();
        projects->addProject(project);
        ASSERT_TRUE(projects->setActiveProject(project));
        ASSERT_EQ(handler->createDefaultTracks(project), 8);
        ASSERT_TRUE(settle());
        tracks = RLAudioPortHandler::collectAudioTracks(project);
        ASSERT_EQ(tracks.size(), 8u);
        for (MAudioTrackEvent* track : tracks) {
            PDeviceNode* node = track->getAudioTrack()->getConnectedObject();
            ASSERT_NE(node, nullptr);
            ASSERT_TRUE(node->isTypeOf("PLUXAudioChannel"));
            channels.push_back(static_cast<PLUXAudioChannel*>(node));
        }
    }

    // The record panel's lock: the mixer's arm lock and the transport's controls.
    void setLocked(bool locked) {
        mixer->setRecordLock(locked);
        engine->lockControls(locked);
    }

    static std::vector<MAudioEvent*> audioEventsOf(MAudioTrackEvent* track) {
        std::vector<MAudioEvent*> events;
        MDataNode* node = track->getDataNode();
        if (!node) return events;
        for (int32 i = 0; i < node->getEventCount(); ++i)
            if (MAudioEvent* event = castToAudioEvent(node->getEventAt(i))) events.push_back(event);
        return events;
    }

    std::unique_ptr<TGTransport> engine;
    bool clockStarted = false;
    MProject* projects = nullptr;
    MRoot* project = nullptr;
    std::vector<MAudioTrackEvent*> tracks;
    std::vector<PLUXAudioChannel*> channels;
};

TEST_P(LiveTakeEvents, anEasyRecordTakeUnlockedAndEndedIsOneFinishedEventPerTrackOnceTheRecorderIsIdle) {
    makeNewProject();
    if (HasFatalFailure()) return;

    mixer->setAllRecordEnable(true);
    ASSERT_TRUE(idleFor([&] {
        for (PLUXAudioChannel* c : channels)
            if (c->getRecordEnable() <= 0 || !c->hasRecordFile()) return true;
        return false;
    })) << "every armed channel prepares its file";
    ASSERT_TRUE(engine->locate(TTime(gSecondsDomain, 0.0)));
    ASSERT_TRUE(engine->requestRecordOn());
    ASSERT_TRUE(engine->start());
    ASSERT_TRUE(idleFor([&] {
        for (PLUXAudioChannel* c : channels)
            if (!c->isRecording()) return true;
        return !engine->isRecording();
    })) << "every channel begins its take";
    setLocked(true);
    // Half a second of the take on every channel.
    ASSERT_TRUE(idleFor([&] {
        for (PLUXAudioChannel* c : channels)
            if (c->getRecordedFrames() < 24000) return true;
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
