// The recording road end to end, headless: the product's set-up ("PluxDeckPreInit" makes the
// multitrack device and its recorder, the mixer device drives the engine, the Halyx manager
// opens the dummy driver, whose capture ports carry the identity signal), eight mono input
// busses on capture_1 .. capture_8, eight audio channels each on one of them, all record-enabled
// through the mixer's "allRecordEnable", and a take from t1 to t2 handed to the recorder as the
// transport's record listener hears it. The engine's clock is locked to the driver's frame count
// through a position source, as an external sync clock locks it, so every time in the test is a
// count of frames, never wall time. Alerts and notifications go to the test.
//
// Each channel's take must be one file in the project's "Audio" folder holding the pre-record
// plus (t2 - t1) x rate frames rounded up, every sample the identity code of its capture channel
// (no gap, duplicate or swap), every file starting on the same frame, and the outside readers
// must read its channels, rate and frames. With a project whose audio tracks are connected to the
// channels, each take becomes one event on its track, and undoing "Record" removes them.
#include "components/halyx/testsig/checker.h"
#include "components/halyx/testsig/identity.h"
#include "sequencer/audio/audiofile.h"
#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/graph/pluxophalyxbus.h"
#include "sequencer/audio/graph/pluxoprecorder.h"
#include "sequencer/audio/graph/pluxprocesstimer.h"
#include "sequencer/audio/record/pluxrecorder.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/audioaccessor.h"
#include "sequencer/audio/streams/audioclusterclipaudio.h"
#include "sequencer/audio/streams/audiostreamtypes.h"
#include "sequencer/audio/wave64filehandler.h"
#include "sequencer/audio/wavefilehandler.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/mixer/engine/pluxaudiochannel.h"
#include "sequencer/mixer/engine/pluxbusvalue.h"
#include "sequencer/mixer/engine/pluxfadercurve.h"
#include "sequencer/mixer/engine/pluxinputchannel.h"
#include "sequencer/mixer/engine/pluxvolumevalue.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/audio/maudiotrack.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/audio/pclipaudio.h"
#include "sequencer/model/edit/maccessor.h"
#include "sequencer/model/project/iroot.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtracklist.h"
#include "sequencer/model/time/itransport.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "tests/mixer/engine/enginegraphtest.h"
#include "tests/support/audiofilecheck.h"
#include "tests/support/floattake.h"
#include "tests/support/sanitizedbuild.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32 kTracks = 8;
constexpr int32 kRate = 96000;
constexpr int32 kBlock = 256;
constexpr int32 kBits = 24;
constexpr double kPreRecordSeconds = 1.0;
constexpr double kTakeSeconds = kSanitizedBuild ? 2.0 : 10.0;
// The record-off comes this long ahead of t2 (a quarter of the take: over half a second of wall
// time at either speed), as at a punch-out.
constexpr double kStopLeadSeconds = kTakeSeconds / 4;

std::string dummyConfig() {
    return std::string("in=8,out=8,rate=96000,block=256,speed=") + (kSanitizedBuild ? "1" : "4") +
           ",periods=1024,signal=identity";
}

// The engine's clock follows the driver's frame count: engine position = driver position.
class FrameClock : public IPluxPositionSource {
public:
    bool hasBreak() override { return false; }
    int32 getPositionFor(int64 driverPosition, int64& position) override {
        position = driverPosition;
        return kPositionFound;
    }
    bool isActive() override { return true; }
};

// The transport as the recorder sees it, with the record listener the recorder registers; the
// test plays the transport engine's part and calls the listener at the record start and stop.
class TestTransport : public IRecorderTransport {
public:
    bool isRecordMode() override { return recording.load(); }
    bool isRunning() override { return running.load(); }
    double getPosition() override {
        PluxProcessTimer* timer = PluxProcessTimer::getProcessTimer();
        return timer ? double(timer->getPosition()) / kRate : 0.0;
    }
    double getEditPosition() override { return getPosition(); }
    bool isGroupEditActive() override { return false; }
    void requestRecordOff() override { recording = false; }
    void stop() override {
        running = false;
        recording = false;
        ++stops;
    }
    bool waitUntilIdle() override { return true; }
    int32 getMode() override { return kModeNormal; }
    bool getScrubPosition(int64&) override { return false; }
    void addRecordListener(IRecordListener* added) override { listener = added; }
    void removeRecordListener(IRecordListener* removed) override {
        if (listener == removed) listener = nullptr;
    }

    std::atomic<bool> recording{false};
    std::atomic<bool> running{false};
    std::atomic<int32> stops{0};
    IRecordListener* listener = nullptr;
};

// The alerts and notifications go to the test; the idle listeners get the test's idle steps.
class TestRecorderUI : public IRecorderUI {
public:
    void postNotification(const String& text) override { notifications.emplace_back(text.text8()); }
    void showPopup(const String& text) override { popups.emplace_back(text.text8()); }
    void closePopup() override {}
    void addIdleListener(CmObject* listener) override {
        if (std::find(idleListeners.begin(), idleListeners.end(), listener) == idleListeners.end())
            idleListeners.push_back(listener);
    }
    void removeIdleListener(CmObject* listener) override {
        idleListeners.erase(std::remove(idleListeners.begin(), idleListeners.end(), listener),
                            idleListeners.end());
    }

    std::vector<std::string> notifications;
    std::vector<std::string> popups;
    std::vector<CmObject*> idleListeners;
};

// What the project's document tells its root: the project runs at the device's rate.
class ProjectRate : public ISampleRateProvider {
public:
    double getSampleRate() override { return kRate; }
    double getSecondSampleRate() override { return kRate; }
    int32 getSampleSize() override { return kBits; }
    void onProjectActivated() override {}
};

void deliverValueChanges() {
    if (UpdateHandler* handler = UpdateHandler::instance(false)) handler->deliverDeferedChanges(nullptr);
}

class RecordRoad : public EngineGraphTest {
protected:
    void SetUp() override {
        EngineGraphTest::SetUp();
        ASSERT_TRUE(folder.ok());
        stateHome = std::make_unique<ScopedEnv>("XDG_STATE_HOME", folder.nativeOf("state").c_str());
        useProductSetups();
        // The start-up procedures of the record file types.
        ASSERT_TRUE(WaveFileHandler::registerWaveFiles());
        ASSERT_TRUE(Wave64FileHandler::registerWave64Files());
        // The start-up procedure that lets a take's clip play the take's file.
        ASSERT_TRUE(AudioClusterClipAudio::install());
        // The start-up procedure of the multitrack device, which makes the recorder.
        ASSERT_TRUE(PluxDeck::preInit());
        deck = PluxDeck::instance();
        ASSERT_NE(deck, nullptr);
        recorder = PLUXRecorder::instance();
        ASSERT_NE(recorder, nullptr);
        recorder->setUI(&ui);
        recorder->setTransport(&transport);
        startDevice(dummyConfig());
        if (HasFatalFailure()) return;
        ASSERT_TRUE(mixer->activate());
        ASSERT_TRUE(deck->activate());
        // 24-bit Broadcast Wave takes.
        deck->setRecordBitDepth(kBits);
        ASSERT_TRUE(deck->setRecordFileTypeIndex(1, true));
        ASSERT_EQ(deck->getRecordFileType(),
                  WaveFileHandler::getWaveFileType(WaveFileHandler::kBroadcastWaveFile));
        // The project's "Audio" folder (the deck keeps a reference).
        auto* audioFolder = new FNPath(
            FNFileSystem::fromNativePath(folder.nativeOf("Audio").c_str()).text16(), FPath::kFolder);
        const bool folderMade = FNFileSystem::instance()->createFolder(audioFolder);
        const bool set = folderMade && deck->setRecordFolder(audioFolder);
        audioFolder->release();
        ASSERT_TRUE(set);
        ASSERT_TRUE(
            idleUntil([&] { return root->getSuspendCount() == 0 && root->getPendingResumes() == 0; }, 60000));

        // The engine's clock runs on the driver's frames from the next block on.
        if (PluxProcessTimer* timer = PluxProcessTimer::getProcessTimer()) {
            timer->setPositionSource(&frameClock);
            timer->setStartTime(0.0, 0.0);
        }

        // The default "Stereo In" gives its ports up, so that mono input k takes capture_k.
        for (int32 i = 0; i < mixer->countInputChannels(); ++i)
            if (PluxOpBus* bus = static_cast<PLUXChannel*>(mixer->getInputChannel(i))->getInputBusOperator())
                if (bus->isTypeOf("PluxOpHalyxBus")) static_cast<PluxOpHalyxBus*>(bus)->disconnectPins();
        const int32 before = mixer->countInputChannels();
        for (int32 k = 0; k < kTracks; ++k)
            ASSERT_NE(mixer->addInputBus(String("Mono In"), ASpeakerArrangement::kMono, true), nullptr) << k;
        for (int32 k = 0; k < kTracks; ++k) {
            auto* in = static_cast<PLUXInputChannel*>(mixer->getInputChannel(before + k));
            ASSERT_NE(in, nullptr);
            CmObject* made = deck->createChannel(PluxDeck::kAudioChannel);
            ASSERT_NE(made, nullptr) << k;
            ASSERT_TRUE(made->isTypeOf("PLUXAudioChannel"));
            auto* channel = static_cast<PLUXAudioChannel*>(made);
            channel->getInputBusValue()->setValueWith(in->getRecorderBus()->getBusId(), true);
            deliverValueChanges();
            channels.push_back(channel);
        }
        // The input faders at unity under the +6 dB fader law, whose unity position is gain 1
        // exactly (the +12 dB law reads its unity position a hair above 1), so the recorder
        // busses carry the capture samples unchanged.
        savedFaderRange = PLUXFaderCurve::getFaderRange();
        PLUXFaderCurve::setFaderRange(2.0);
        for (int32 i = 0; i < mixer->countInputChannels(); ++i) {
            PLUXVolumeValue* fader = static_cast<PLUXChannel*>(mixer->getInputChannel(i))->getVolumeValue();
            fader->setGain(1.0);
            ASSERT_EQ(fader->getGain(), 1.0f) << i;
        }
        // The pre-record time sizes the input channels' recorder rings.
        deck->setPreRecordSeconds(kPreRecordSeconds);
        ASSERT_TRUE(
            idleUntil([&] { return root->getSuspendCount() == 0 && root->getPendingResumes() == 0; }, 60000));
    }
    void TearDown() override {
        closeProject();
        if (recorder) {
            recorder->setUI(nullptr);
            recorder->setTransport(nullptr);
        }
        if (PluxProcessTimer* timer = PluxProcessTimer::getProcessTimer()) timer->setPositionSource(nullptr);
        if (deck) deck->deactivate();
        if (savedFaderRange > 0.0) PLUXFaderCurve::setFaderRange(savedFaderRange);
        channels.clear();
        EngineGraphTest::TearDown();
        stateHome.reset();
    }

    // The program's idle step: posted messages and the mixer (the fixture's), then every idle
    // listener the recorder and the multitrack device registered, and the device itself, which
    // hands "Idle" to the audio channels.
    void idle() {
        idleStep();
        FMessage message("Idle");
        std::vector<CmObject*> listeners = ui.idleListeners;
        for (CmObject* listener : listeners) listener->handleMessage(&message);
        if (std::find(listeners.begin(), listeners.end(), deck) == listeners.end())
            deck->handleMessage(&message);
    }
    bool idleWhile(const std::function<bool()>& busy, int32 timeoutMs = 60000) {
        for (int32 t = 0; t <= timeoutMs; t += 5) {
            idle();
            if (!busy()) return true;
            usleep(5000);
        }
        return false;
    }
    int64 enginePosition() const {
        PluxProcessTimer* timer = PluxProcessTimer::getProcessTimer();
        return timer ? timer->getPosition() : 0;
    }
    bool waitForPosition(int64 frames) {
        return idleWhile([&] { return enginePosition() < frames; });
    }

    // A project with one mono audio track connected to each channel: the track is the channel's
    // take collector.
    void makeProject() {
        project = new MRoot(nullptr);
        project->setSampleRateProvider(&projectRate);
        auto* list = new MTrackList(u"Tracks");
        project->setDataNode(list);
        list->release();
        for (int32 k = 0; k < kTracks; ++k) {
            MAudioTrackEvent* track =
                MAudioTrackEvent::create(project, PDeviceConnection("PLUX Mixer", k), u"Audio");
            // The track list takes over the reference.
            ASSERT_TRUE(list->addEvent(track)) << k;
            tracks.push_back(track);
            MAudioTrack* audio = track->getAudioTrack();
            ASSERT_NE(audio, nullptr);
            ASSERT_TRUE(audio->setConnectedObject(channels[size_t(k)]));
            ASSERT_TRUE(audio->activate()) << k;
            ASSERT_EQ(channels[size_t(k)]->getTakeCollector(), static_cast<ITakeCollector*>(audio)) << k;
        }
    }
    // The tracks leave their channels before the channels go.
    void closeProject() {
        for (MAudioTrackEvent* track : tracks) {
            MAudioTrack* audio = track->getAudioTrack();
            if (!audio) continue;
            audio->deactivate();
            audio->setConnectedObject(nullptr);
        }
        tracks.clear();
        if (project) project->release();
        project = nullptr;
    }

    // One take from t1 to t2 on every record-enabled channel, record-enabled through the
    // mixer's "allRecordEnable", as the transport's record listener hears it; the file each
    // channel wrote. The record-off comes kStopLeadSeconds ahead of t2.
    struct Take {
        double t1 = 0.0;
        double t2 = 0.0;
        std::vector<std::string> paths;
    };
    void recordTake(double seconds, Take& take) {
        UValue* all = mixer->getValue("allRecordEnable");
        ASSERT_NE(all, nullptr);
        all->setValueWith(1, true);
        deliverValueChanges();
        idle();
        for (int32 k = 0; k < kTracks; ++k) ASSERT_GT(channels[size_t(k)]->getRecordEnable(), 0) << k;
        ASSERT_TRUE(idleWhile([&] {
            for (PLUXAudioChannel* c : channels)
                if (!c->hasRecordFile()) return true;
            return false;
        })) << "the record-enabled channels prepare their files";

        // The rings hold the whole pre-record before the take starts.
        ASSERT_TRUE(waitForPosition(int64((kPreRecordSeconds + 1.0) * kRate)));
        ASSERT_NE(transport.listener, nullptr) << "the recorder listens to the transport";
        take.t1 = double(enginePosition() + 4 * kBlock) / kRate;
        // A stop between two frames: the file ends on the next one.
        take.t2 = take.t1 + seconds + 0.3 / kRate;
        transport.running = true;
        transport.recording = true;
        transport.listener->recordStarted(take.t1);
        ASSERT_TRUE(idleWhile([&] {
            for (PLUXAudioChannel* c : channels)
                if (!c->isRecording()) return true;
            return false;
        })) << "every channel begins its take";
        for (PLUXAudioChannel* c : channels) {
            String path;
            ASSERT_TRUE(c->getRecordFilePath(path));
            take.paths.emplace_back(path.text8());
        }

        ASSERT_TRUE(waitForPosition(int64((take.t2 - kStopLeadSeconds) * kRate)));
        ASSERT_LT(enginePosition(), int64(take.t2 * kRate) - 8 * kBlock) << "the machine is too slow";
        transport.listener->recordStopped(take.t2);
        transport.recording = false;
        transport.running = false;
        ASSERT_TRUE(idleWhile([&] {
            if (recorder->countPendingRequests() > 0) return true;
            for (PLUXAudioChannel* c : channels)
                if (c->isRecording()) return true;
            return false;
        })) << "every take ends";
        for (const std::string& text : ui.notifications) ADD_FAILURE() << text;
        for (const std::string& text : ui.popups) ADD_FAILURE() << text;
        EXPECT_EQ(transport.stops.load(), 0) << "nothing aborted the recording";
    }

    TempFolder folder{"recordroad"};
    std::unique_ptr<ScopedEnv> stateHome;
    FrameClock frameClock;
    TestTransport transport;
    TestRecorderUI ui;
    PluxDeck* deck = nullptr;
    PLUXRecorder* recorder = nullptr;
    std::vector<PLUXAudioChannel*> channels;
    double savedFaderRange = 0.0;
    // The project of makeProject and its audio tracks (owned by its track list).
    MRoot* project = nullptr;
    ProjectRate projectRate;
    std::vector<MAudioTrackEvent*> tracks;
};

} // namespace

// Eight mono takes from t1 to t2 through the real devices: each file whole, aligned with the
// others, and read alike by the outside readers.
TEST_F(RecordRoad, everyChannelRecordsOneWholeTakeOfItsCaptureChannel) {
    Take take;
    recordTake(kTakeSeconds, take);
    if (HasFatalFailure()) return;

    const int64 expectedFrames =
        int64(std::llround(kPreRecordSeconds * kRate)) + int64(std::ceil((take.t2 - take.t1) * kRate));
    int64 firstFrame = -1;
    for (int32 k = 0; k < kTracks; ++k) {
        const std::string& path = take.paths[size_t(k)];
        SCOPED_TRACE(path);
        const std::vector<float> samples = readFloatTake(path);
        ASSERT_EQ(int64(samples.size()), expectedFrames);
        halyx::testsig::Checker checker(k, -1, kBits);
        checker.feed(samples.data(), int64(samples.size()));
        checker.finish();
        EXPECT_TRUE(checker.isClean()) << checker.describe();
        uint32 code = 0;
        ASSERT_TRUE(halyx::testsig::decodeCode(samples[0], kBits, code));
        const int64 frame = halyx::testsig::frameOf(code, k, kBits);
        if (firstFrame < 0) firstFrame = frame;
        EXPECT_EQ(frame, firstFrame) << "the takes start on the same frame";
        ExpectedAudio expected;
        expected.channels = 1;
        expected.sampleRate = kRate;
        expected.frames = expectedFrames;
        EXPECT_TRUE(checkAudioFile(path, expected));
    }
}

// The audio events on a track, with the native path of the file each one's clip plays.
struct TrackEvent {
    MAudioEvent* event;
    std::string file;
};
std::vector<TrackEvent> audioEventsOf(MAudioTrackEvent* track) {
    std::vector<TrackEvent> found;
    MAccessor* accessor = track->getDataNode()->newAccessor(MAccessor::kUnlocked);
    for (accessor->first(); MEvent* e = accessor->next();) {
        MAudioEvent* audio = castToAudioEvent(e);
        if (!audio) continue;
        std::string file;
        PClipAudio* clipAudio = audio->getClip() ? audio->getClip()->getAudio() : nullptr;
        if (FNPath* path = clipAudio ? clipAudio->getFilePath(0) : nullptr)
            FNFileSystem::toNativePath(path, file);
        found.push_back({audio, file});
    }
    accessor->release();
    return found;
}

// A project with one mono audio track on each channel: the take becomes one event on each track,
// recorded as one "Record" step of the project's undo history, whose undo removes them.
TEST_F(RecordRoad, everyTakeBecomesOneEventOnItsTrackAndUndoRemovesThem) {
    makeProject();
    if (HasFatalFailure()) return;
    Take take;
    recordTake(kTakeSeconds, take);
    if (HasFatalFailure()) return;
    project->deliverClosedMacros();
    for (int32 k = 0; k < kTracks; ++k) {
        SCOPED_TRACE(k);
        const std::vector<TrackEvent> events = audioEventsOf(tracks[size_t(k)]);
        ASSERT_EQ(events.size(), 1u);
        // The event plays the channel's take file from t1 on.
        EXPECT_EQ(events[0].file, take.paths[size_t(k)]);
        EXPECT_EQ(events[0].file.rfind(folder.nativeOf("Audio/"), 0), 0u) << "in the project's Audio folder";
        EXPECT_NEAR(events[0].event->getStart(), take.t1, 1e-9);
        // The pre-record is the offset into the file; offset and length count its frames.
        EXPECT_NEAR(events[0].event->getOffset(), kPreRecordSeconds * kRate, 1e-6);
        EXPECT_NEAR(events[0].event->getLength(), (take.t2 - take.t1) * kRate, 1e-6);
        EXPECT_EQ(events[0].event->getFlags() & MEvent::kRecording, 0u);
    }
    GActionProcessor* history = project->getActionProcessor();
    ASSERT_NE(history, nullptr);
    GAction* last = history->getUndoAction();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(std::string(last->getTitle().text8()), "Record");
    EXPECT_TRUE(history->undo());
    for (int32 k = 0; k < kTracks; ++k) EXPECT_TRUE(audioEventsOf(tracks[size_t(k)]).empty()) << k;
}
