// A take as the program starts one: the application's transport made before the devices and its
// clock started after them, the multitrack device over the dummy device (eight inputs, two
// outputs), the port handler's mono busses made after the engine runs, a new project's default
// tracks, every track armed, located to the project's end (0 in a new project), record and start,
// as Easy Record does. Nothing the program does not do: no sample rate set on the transport by
// hand, no position source, no pre-record time set after the busses exist. The take files must
// grow past their header while the take runs, and every channel must know where its file begins.
#include "sequencer/app/live/rlaudioporthandler.h"
#include "sequencer/audio/graph/pluxoprecorder.h"
#include "sequencer/audio/graph/pluxprocesstimer.h"
#include "sequencer/audio/record/pluxrecorder.h"
#include "sequencer/audio/streams/audioclusterclipaudio.h"
#include "sequencer/audio/wave64filehandler.h"
#include "sequencer/audio/wavefilehandler.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/mixer/engine/pluxaudiochannel.h"
#include "sequencer/mixer/engine/pluxinputchannel.h"
#include "sequencer/model/audio/maudiotrack.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtracklist.h"
#include "sequencer/model/time/tgtransport.h"
#include "sequencer/model/time/ttime.h"
#include "sequencer/model/time/ttimedomain.h"
#include "tests/app/live/rlaudioporthandlertesting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace porthandlertest {
namespace {

class LiveRecordStart : public PortHandlerTest {
protected:
    void SetUp() override {
        // The application makes its transport before the studio starts the devices.
        engine = std::make_unique<TGTransport>();
        PortHandlerTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(WaveFileHandler::registerWaveFiles());
        ASSERT_TRUE(Wave64FileHandler::registerWave64Files());
        // The program's start-up procedure that lets a take's clip play the take's file.
        ASSERT_TRUE(AudioClusterClipAudio::install());
        ASSERT_TRUE(RLAudioPortHandler::registerAudioTrackClass());
        startDeck(8, 2);
        if (HasFatalFailure()) return;
        // The post-start: the transport's clock once the devices run.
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
            engine->stop();
            engine->waitUntilIdle();
            idleFor([&] { return anyRecording(); });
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

    // Idle steps as the program's idle timer gives them (posted messages, the mixer's, the
    // multitrack device's and the recorder's idle passes) while busy answers true; false when it still does
    // after a minute, which only a fault explains.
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

    bool anyRecording() const {
        for (PLUXAudioChannel* c : channels)
            if (c->isRecording()) return true;
        return false;
    }

    // A new project in the active slot with the handler's default tracks, as New Project makes it.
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

    static std::uintmax_t sizeOf(const std::string& path) {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(path, error);
        return error ? 0 : size;
    }

    std::unique_ptr<TGTransport> engine;
    bool clockStarted = false;
    MProject* projects = nullptr;
    MRoot* project = nullptr;
    std::vector<MAudioTrackEvent*> tracks;
    std::vector<PLUXAudioChannel*> channels;
};

TEST_F(LiveRecordStart, easyRecordOnANewProjectsTracksWritesEveryTakeWhileItRuns) {
    makeNewProject();
    if (HasFatalFailure()) return;

    // Easy Record: every track armed, located to the end, record on, the transport started.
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
    })) << "every channel begins its take (transport recording "
        << engine->isRecording() << ", state " << engine->getState() << ", channel 1 recording "
        << channels[0]->isRecording() << ", flags " << channels[0]->getRecordFlags() << ", pending "
        << PLUXRecorder::instance()->countPendingRequests() << ")";

    std::vector<std::string> paths;
    std::vector<std::uintmax_t> headers;
    for (PLUXAudioChannel* c : channels) {
        String path;
        ASSERT_TRUE(c->getRecordFilePath(path));
        paths.emplace_back(path.text8());
        headers.push_back(sizeOf(paths.back()));
    }
    // The files grow while the take runs: a killed program keeps what they hold.
    const bool grew = idleFor([&] {
        for (size_t k = 0; k < paths.size(); ++k)
            if (sizeOf(paths[k]) <= headers[k] + 48000) return true;
        return false;
    });
    for (size_t k = 0; k < channels.size(); ++k) {
        SCOPED_TRACE(paths[k]);
        EXPECT_GT(sizeOf(paths[k]), headers[k]) << "the take file stays at its header";
        EXPECT_GT(channels[k]->getRecordedFrames(), 0);
        EXPECT_NE(channels[k]->getFileStartTime(), PLUXAudioChannel::kFileStartUnset)
            << "the file's start on the timeline is known";
        EXPECT_TRUE(channels[k]->isRecording());
    }
    EXPECT_TRUE(grew);
    EXPECT_TRUE(PluxProcessTimer::getProcessTimer()->isLocked())
        << "the engine's clock follows the transport";
}

// An input channel made while the engine runs (the port handler makes the mono busses after the
// devices started) joins the graph with the engine's block size and rate and no set-up after it:
// its recorder must have its ring at once, else a take on it makes its file and never writes a
// frame, and nothing tells where the file begins.
TEST_F(LiveRecordStart, anInputMadeWhileTheEngineRunsRecordsIntoItsRingAtOnce) {
    const int32 before = mixer->countInputChannels();
    ASSERT_NE(mixer->addInputBus(String("Mono In"), ASpeakerArrangement::kMono, true), nullptr);
    ASSERT_EQ(mixer->countInputChannels(), before + 1);
    auto* input = static_cast<PLUXInputChannel*>(mixer->getInputChannel(before));
    PluxOpBus* bus = input->getRecorderBus();
    ASSERT_NE(bus, nullptr);
    ASSERT_TRUE(bus->isTypeOf("PluxOpRecorder"));
    auto* recorderBus = static_cast<PluxOpRecorder*>(bus);
    int64 first = 0;
    int32 count = 0;
    EXPECT_TRUE(idleFor([&] { return !recorderBus->getRecordedRange(first, count) || count <= 0; }))
        << "the recorder never holds a block (ring length " << recorderBus->getRingLength() << ")";
    EXPECT_TRUE(recorderBus->hasRingStorage());
}

// The engine stops for a set-up shortly before the take (as when New Project makes its tracks):
// the blocks it did not run are a hole in the recorders' rings. The take's pre-record reaches
// back only to the end of that hole, never over it (the file would hold silence there), so each
// file begins after the set-up.
TEST_F(LiveRecordStart, aSetUpBeforeTheTakeLeavesNoHoleInItsPreRecord) {
    makeNewProject();
    if (HasFatalFailure()) return;
    PluxProcessRoot* root = PluxProcessRoot::instance();
    PluxProcessTimer* timer = PluxProcessTimer::getProcessTimer();
    ASSERT_NE(timer, nullptr);
    // The rings hold a second of signal (the driver runs at its rate), then the engine pauses for a set-up.
    const int64 filled = timer->getPosition() + 48000;
    ASSERT_TRUE(idleFor([&] { return timer->getPosition() < filled; }));
    root->beginSetup();
    usleep(100000);
    root->endSetup();
    ASSERT_TRUE(settle());
    const int64 afterSetUp = PluxProcessTimer::nowNanoseconds();

    mixer->setAllRecordEnable(true);
    ASSERT_TRUE(idleFor([&] {
        for (PLUXAudioChannel* c : channels)
            if (!c->hasRecordFile()) return true;
        return false;
    }));
    ASSERT_TRUE(engine->locate(TTime(gSecondsDomain, 0.0)));
    ASSERT_TRUE(engine->requestRecordOn());
    ASSERT_TRUE(engine->start());
    ASSERT_TRUE(idleFor([&] {
        for (PLUXAudioChannel* c : channels)
            if (!c->isRecording() || c->getRecordedFrames() <= 0) return true;
        return false;
    })) << "every take writes";
    // The take began at transport time 0, after the set-up: what its file holds before that is
    // at most what the driver captured since the set-up (it runs at its rate; a block of slack).
    const double sinceSetUp = double(PluxProcessTimer::nowNanoseconds() - afterSetUp) * 1e-9 + 0.1;
    for (PLUXAudioChannel* c : channels) {
        const double preRecord = -c->getFileStartTime();
        EXPECT_GT(preRecord, 0.0);
        EXPECT_LE(preRecord, sinceSetUp) << "the pre-record reaches back over the set-up";
    }
}

} // namespace
} // namespace porthandlertest
