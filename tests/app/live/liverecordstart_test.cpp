// A take as the program starts one: the application's transport made before the devices and its
// clock started after them, the multitrack device over the dummy device (eight inputs, two
// outputs), the port handler's mono busses made after the engine runs, a new project's default
// tracks, every track armed, located to the project's end (0 in a new project), record and start,
// as Easy Record does. Nothing the program does not do: no sample rate set on the transport by
// hand, no position source, no pre-record time set after the busses exist. The take files must
// grow past their header while the take runs, and every channel must know where its file begins.
#include "sequencer/app/live/rlaudioporthandler.h"
#include "sequencer/audio/files/wave/wave64filehandler.h"
#include "sequencer/audio/files/wave/wavefilehandler.h"
#include "sequencer/audio/graph/disk/pluxoprecorder.h"
#include "sequencer/audio/graph/scheduling/pluxprocesstimer.h"
#include "sequencer/audio/record/pluxrecorder.h"
#include "sequencer/audio/streams/audioclusterclipaudio.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/mixer/engine/channels/pluxaudiochannel.h"
#include "sequencer/mixer/engine/channels/pluxinputchannel.h"
#include "sequencer/model/audio/maudiotrack.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtracklist.h"
#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "tests/app/live/livestarttesting.h"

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

class LiveRecordStart : public LiveStartTest {
protected:
    void SetUp() override { startRecordingIntoAudio(); }

    void TearDown() override {
        if (engine) stopTransport([&] { return anyRecording(); });
        disconnectTracks();
        closeProjects(project, project);
        stopProgram();
    }

    static std::uintmax_t sizeOf(const std::string& path) {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(path, error);
        return error ? 0 : size;
    }
};

TEST_F(LiveRecordStart, easyRecordOnANewProjectsTracksWritesEveryTakeWhileItRuns) {
    makeNewProject();
    if (HasFatalFailure()) return;

    easyRecord();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(idleFor([&] { return takesPending(); }))
        << "every channel begins its take (transport recording " << engine->isRecording() << ", state "
        << engine->getState() << ", channel 1 recording " << channels[0]->isRecording() << ", flags "
        << channels[0]->getRecordFlags() << ", pending " << PLUXRecorder::instance()->countPendingRequests()
        << ")";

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
