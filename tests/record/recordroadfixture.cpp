/*
 * Runs real recordings through the mixer, the multitrack device and its recorder, then checks the
 * files and events they leave behind. SetUp builds the engine with one mono input per track and
 * takes the recorder's alerts and transport calls into test doubles. A test then makes a project
 * if it needs one, enables recording, starts a take and stops it at a planned time, and the Take
 * carries t1, t2 and the file paths from those steps to the checks. Nothing moves without idle(),
 * which stands in for the program's idle loop, so each wait is a polling loop around it. The
 * captured signal codes channel and frame into the samples, which lets the checks find gaps, swaps
 * and misalignment from the file alone.
 */
#include "tests/record/recordroadfixture.h"

#include "components/halyx/testsig/checker.h"
#include "components/halyx/testsig/identity.h"
#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/files/wave/wave64filehandler.h"
#include "sequencer/audio/files/wave/wavefilehandler.h"
#include "sequencer/audio/graph/busses/pluxophalyxbus.h"
#include "sequencer/audio/graph/disk/pluxoprecorder.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/audioclusterclipaudio.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/mixer/devices/pdevicenode.h"
#include "sequencer/mixer/engine/channels/pluxaudiochannel.h"
#include "sequencer/mixer/engine/channels/pluxinputchannel.h"
#include "sequencer/mixer/engine/channels/pluxoutputchannel.h"
#include "sequencer/mixer/engine/levels/pluxvolumevalue.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/engine/routing/pluxbusvalue.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/audio/maudiotrack.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/audio/pclipaudio.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtracklist.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "tests/support/audiofilecheck.h"
#include "tests/support/floattake.h"
#include "tests/support/sanitizedbuild.h"
#include "tests/support/scopedenv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <unistd.h>

namespace recordroad {

// The dummy driver's settings as one comma-separated line; eight tracks at speed 4 give
// "in=8,out=8,...,speed=4,periods=1024,signal=identity". The extra settings are appended without a
// separator, so a non-empty extraDummyConfig has to begin with its own comma.
std::string RoadConfig::dummyConfig() const {
    return "in=" + std::to_string(tracks) + ",out=" + std::to_string(tracks) +
           ",rate=" + std::to_string(rate) + ",block=" + std::to_string(block) +
           ",speed=" + std::to_string(speed) + ",periods=1024,signal=identity" + extraDummyConfig;
}

// Seconds, taken from the engine's frame count: 48000 frames at 96 kHz read as 0.5. Without a
// process timer the transport stands at 0.
double TestTransport::getPosition() {
    PluxProcessTimer* timer = PluxProcessTimer::getProcessTimer();
    return timer ? double(timer->getPosition()) / rate : 0.0;
}

// Messages are only collected here, because the recorder may post them in the middle of a step;
// expectNoAlerts turns them into failures afterwards.
void TestRecorderUI::postNotification(const String& text) {
    notifications.emplace_back(text.text8());
}
void TestRecorderUI::showPopup(const String& text) {
    popups.emplace_back(text.text8());
}
// A listener that registers twice is kept once, so it gets a single message per idle round. The
// list holds plain pointers, and a listener has to be removed before it is deleted.
void TestRecorderUI::addIdleListener(CmObject* listener) {
    if (std::find(idleListeners.begin(), idleListeners.end(), listener) == idleListeners.end())
        idleListeners.push_back(listener);
}
void TestRecorderUI::removeIdleListener(CmObject* listener) {
    idleListeners.erase(std::remove(idleListeners.begin(), idleListeners.end(), listener),
                        idleListeners.end());
}

// Runs the deferred change messages now instead of at some later idle. Callers set a value and
// read what depends on it in the next lines, so they call this in between.
void deliverValueChanges() {
    if (UpdateHandler* handler = UpdateHandler::instance(false)) handler->deliverDeferedChanges(nullptr);
}

// Walks the track's events in accessor order and pairs each audio event with the native path of
// its clip's first file. An event without a clip, audio or path still appears, with an empty file
// name, so a count of events stays true. The event pointers are borrowed: no reference is taken
// for the caller.
std::vector<TrackEvent> audioEventsOf(MAudioTrackEvent* track) {
    std::vector<TrackEvent> found;
    MAccessor* accessor = track->getDataNode()->newAccessor(MAccessor::kUnlocked);
    for (accessor->first(); MEvent* e = accessor->next();) {
        MAudioEvent* audio = castToMAudioEvent(e);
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

RecordRoad::RecordRoad() = default;
RecordRoad::~RecordRoad() = default;

// The order matters: file types, clip audio and the multitrack device are registered first, the
// recorder gets its UI and transport before a driver starts, and busses and channels are added
// only to a running, settled engine. An assertion can leave this at nearly any step, so TearDown
// has to cope with a half-built road.
void RecordRoad::SetUp() {
    EngineGraphTest::SetUp();
    ASSERT_TRUE(folder.ok());
    transport = std::make_unique<TestTransport>(road.rate);
    projectRate = std::make_unique<ProjectRate>(road.rate, road.bits);
    stateHome = std::make_unique<ScopedEnv>(
        "XDG_STATE_HOME", stateFolder.empty() ? folder.nativeOf("state").c_str() : stateFolder.c_str());
    useProductSetups();
    // A wider edition: the named pin limit first, the product's table for everything else.
    if (road.inputPins > 0) {
        const EditionStore::Row pins[] = {{"kMaxHalyxInputPins", float(road.inputPins)}};
        EditionStore::clear();
        EditionStore::loadEditionTable(pins, 1);
        EditionStore::loadEditionTable(EditionStore::kProductTable, EditionStore::kProductTableCount);
    }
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
    // The recorder gets plain pointers to objects the fixture owns; TearDown sets both back to
    // null before those objects go.
    recorder->setUI(&ui);
    recorder->setTransport(transport.get());
    if (road.jack)
        startJackDevice();
    else
        startDevice(road.dummyConfig());
    // A fatal assertion inside a helper returns from that helper only. This check, repeated after
    // such calls throughout, is what stops the caller as well.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(mixer->activate());
    ASSERT_TRUE(deck->activate());
    // Float recording is chosen by a depth of 32, whatever road.bits says; otherwise road.bits is
    // the depth of the integer samples.
    deck->setRecordBitDepth(road.floatSamples ? 32 : road.bits);
    // The setter's result is asserted, so it is called only when there is a change to make.
    if (road.fileTypeIndex != deck->getRecordFileTypeIndex()) {
        ASSERT_TRUE(deck->setRecordFileTypeIndex(road.fileTypeIndex, true));
    }
    // The project's "Audio" folder (the deck keeps a reference).
    auto* audioFolder =
        new FNPath(FNFileSystem::fromNativePath(folder.nativeOf("Audio").c_str()).text16(), FPath::kFolder);
    // Both results are kept in variables because a failing assertion returns at once; asserting
    // before the release below would leak the path.
    const bool folderMade = FNFileSystem::instance()->createFolder(audioFolder);
    const bool set = folderMade && deck->setRecordFolder(audioFolder);
    audioFolder->release();
    ASSERT_TRUE(set);
    ASSERT_TRUE(waitForSettledEngine());

    // The engine's clock runs on the driver's frames from the next block on.
    if (PluxProcessTimer* timer = PluxProcessTimer::getProcessTimer()) {
        timer->setPositionSource(&frameClock);
        timer->setStartTime(0.0, 0.0);
    }

    // The default "Stereo In" gives its ports up, so that mono input k takes capture_k.
    for (int32 i = 0; i < mixer->countInputChannels(); ++i)
        if (PluxOpBus* bus = static_cast<PLUXChannel*>(mixer->getInputChannel(i))->getInputBusOperator())
            if (bus->isTypeOf("PluxOpHalyxBus")) static_cast<PluxOpHalyxBus*>(bus)->disconnectPins();
    // New inputs are found by index behind the ones already there: with one default input, before
    // is 1 and mono input k sits at 1 + k.
    const int32 before = mixer->countInputChannels();
    for (int32 k = 0; k < road.tracks; ++k)
        ASSERT_NE(mixer->addInputBus(String("Mono In"), ASpeakerArrangement::kMono, true), nullptr) << k;
    for (int32 k = 0; k < road.tracks; ++k) {
        auto* in = static_cast<PLUXInputChannel*>(mixer->getInputChannel(before + k));
        ASSERT_NE(in, nullptr);
        // Channels from tracks: the tracks' connections make them in makeProject.
        if (road.channelsFromTracks) {
            monoInputs.push_back(in);
            continue;
        }
        CmObject* made = deck->createChannel(PluxDeck::kAudioChannel);
        ASSERT_NE(made, nullptr) << k;
        ASSERT_TRUE(made->isTypeOf("PLUXAudioChannel"));
        auto* channel = static_cast<PLUXAudioChannel*>(made);
        // The channel listens to the input's recorder bus, the bus that is fed through the
        // pre-record ring, and is addressed by bus id rather than by pointer.
        channel->getInputBusValue()->setValueWith(in->getRecorderBus()->getBusId(), true);
        deliverValueChanges();
        channels.push_back(channel);
    }
    // The input faders at unity (0 dB under the mixer's default +12 dB law is gain 1 exactly), so
    // the recorder busses carry the capture samples unchanged.
    for (int32 i = 0; i < mixer->countInputChannels(); ++i) {
        // The gain is compared exactly, not nearly: a sample's value is its identity code, so the
        // smallest scaling would turn it into another frame's code.
        PLUXVolumeValue* fader = static_cast<PLUXChannel*>(mixer->getInputChannel(i))->getVolumeValue();
        fader->setGain(1.0);
        ASSERT_EQ(fader->getGain(), 1.0f) << i;
    }
    // The pre-record time sizes the input channels' recorder rings.
    deck->setPreRecordSeconds(road.preRecordSeconds);
    // Busses, faders and ring sizes have changed since the first wait, so the engine has to settle
    // again before a test may start a take.
    ASSERT_TRUE(waitForSettledEngine());
}

// Stops a recording at the engine's current position and idles until no channel records and the
// recorder has no request left. It does nothing when no channel is recording, which is the normal
// case after stopTake. The wait's result is not asserted, so teardown goes on after a timeout.
void RecordRoad::endRunningTake() {
    // A take a failed step left running ends first, before its channels and tracks go.
    bool running = false;
    for (PLUXAudioChannel* c : channels) running = running || c->isRecording();
    if (running && transport && transport->listener && recorder) {
        transport->listener->recordStopped(double(enginePosition()) / road.rate);
        transport->recording = false;
        transport->running = false;
        idleWhile([&] {
            for (PLUXAudioChannel* c : channels)
                if (c->isRecording()) return true;
            return recorder->countPendingRequests() > 0;
        });
    }
}

// Takes things down in reverse dependency: the running take first, then the project while its
// channels still exist, then the recorder's and the timer's pointers into the fixture, and the
// engine last. The state folder's environment variable is restored after the engine is gone, so
// that anything the engine does on its way out still sees the test's folder. The pointers are
// tested because SetUp may have stopped before setting them.
void RecordRoad::TearDown() {
    endRunningTake();
    closeProject();
    if (recorder) {
        recorder->setUI(nullptr);
        recorder->setTransport(nullptr);
    }
    if (PluxProcessTimer* timer = PluxProcessTimer::getProcessTimer()) timer->setPositionSource(nullptr);
    if (deck) deck->deactivate();
    channels.clear();
    EngineGraphTest::TearDown();
    stateHome.reset();
}

// One round of the program's idle work: the engine's own step, then the idle message to the
// registered listeners. The list is copied first because a listener may add or remove itself while
// handling the message, which would invalidate the iteration. The deck gets the message in each
// round, but not twice when it is also registered.
void RecordRoad::idle() {
    idleStep();
    FMessage message(UController::kIdleMessage);
    std::vector<CmObject*> listeners = ui.idleListeners;
    for (CmObject* listener : listeners) listener->handleMessage(&message);
    if (std::find(listeners.begin(), listeners.end(), deck) == listeners.end()) deck->handleMessage(&message);
}

// Idles at least once before asking busy, then retries every 5 ms; a timeout of 10 gives three
// rounds, at 0, 5 and 10. Only the sleeps are counted, so slow idle rounds make the real wait
// longer than timeoutMs. False means it was still busy at the end.
bool RecordRoad::idleWhile(const std::function<bool()>& busy, int32 timeoutMs) {
    for (int32 t = 0; t <= timeoutMs; t += 5) {
        idle();
        if (!busy()) return true;
        usleep(5000);
    }
    return false;
}

// The position in frames, not seconds; 0 when there is no process timer.
int64 RecordRoad::enginePosition() const {
    PluxProcessTimer* timer = PluxProcessTimer::getProcessTimer();
    return timer ? timer->getPosition() : 0;
}

// True once the engine has reached or passed the frame. The engine may be some blocks further on
// by then, so callers that need the current position read it again.
bool RecordRoad::waitForPosition(int64 frames) {
    return idleWhile([&] { return enginePosition() < frames; });
}

// Settled means that no suspension is held and no resume is still pending. The limit is a generous
// 60 seconds.
bool RecordRoad::waitForSettledEngine() {
    return idleUntil([&] { return root->getSuspendCount() == 0 && root->getPendingResumes() == 0; }, 60000);
}

// Builds an unsaved project with one audio track per channel, so that tracks[k], channels[k] and
// capture channel k belong together; later checks rely on that indexing. Either the channels made
// in SetUp are connected to the tracks, or the tracks fetch their own from the device.
void RecordRoad::makeProject() {
    project = new MRoot(nullptr);
    project->setSampleRateProvider(projectRate.get());
    auto* list = new MTrackList(u"Tracks");
    project->setDataNode(list);
    // The project holds the list from here on, which is why the pointer may still be used below.
    list->release();
    if (road.channelsFromTracks) {
        makeTracksWithDeviceChannels(list);
        return;
    }
    for (int32 k = 0; k < road.tracks; ++k) {
        MAudioTrackEvent* track =
            MAudioTrackEvent::create(project, PDeviceConnection("PLUX Mixer", k), u"Audio");
        // The track list takes over the reference.
        ASSERT_TRUE(list->addEvent(track)) << k;
        tracks.push_back(track);
        MAudioTrack* audio = track->getAudioTrack();
        ASSERT_NE(audio, nullptr);
        // The channel is connected before the track is activated, since activation couples the
        // two: only afterwards does the channel name the track as its take collector.
        ASSERT_TRUE(audio->setConnectedObject(channels[size_t(k)]));
        ASSERT_TRUE(audio->activate()) << k;
        ASSERT_EQ(channels[size_t(k)]->getTakeCollector(), static_cast<ITakeCollector*>(audio)) << k;
    }
}

// Each track is deactivated before it lets go of its channel and before the project is released.
// With channels from tracks, deactivation alone must already have cleared the connection, and that
// is checked before the explicit disconnect would hide it. A second call finds no tracks and no
// project and does nothing, so a test may close the project itself ahead of TearDown.
void RecordRoad::closeProject() {
    for (MAudioTrackEvent* track : tracks) {
        MAudioTrack* audio = track->getAudioTrack();
        if (!audio) continue;
        audio->deactivate();
        if (road.channelsFromTracks) {
            EXPECT_EQ(audio->getConnectedObject(), nullptr) << "the channel goes back";
        }
        audio->setConnectedObject(nullptr);
    }
    tracks.clear();
    if (project) project->release();
    project = nullptr;
    // Channels from tracks: the deactivated tracks handed their channels back to the device.
    if (road.channelsFromTracks) channels.clear();
}

// Channels from tracks: track k is connected to the multitrack device's audio channel kind with a
// mono setup whose input is the k-th "Mono In" channel's recorder bus; activating it asks the
// device for its channel, which takes that setup and is coupled with the track.
void RecordRoad::makeTracksWithDeviceChannels(MTrackList* list) {
    // The inputs were collected by SetUp, which makes no channels in this mode.
    ASSERT_EQ(int32(monoInputs.size()), road.tracks);
    channels.clear();
    for (int32 k = 0; k < road.tracks; ++k) {
        SCOPED_TRACE(k);
        PluxOpBus* recorderBus = monoInputs[size_t(k)]->getRecorderBus();
        ASSERT_NE(recorderBus, nullptr);
        auto* setup = new FAttributes;
        setup->setObject("speakerArr", new ASpeakerArrangement(ASpeakerArrangement::kMono), true);
        setup->setInt("inputBusID", recorderBus->getBusId());
        PDeviceConnection connection(PluxDeck::kDeviceName, PluxDeck::kAudioChannel);
        // The connection keeps the setup, so the local reference is given up right after.
        connection.setObject(setup);
        setup->release();
        MAudioTrackEvent* track = MAudioTrackEvent::create(project, connection, u"Audio");
        ASSERT_NE(track, nullptr);
        // The track list takes over the reference.
        ASSERT_TRUE(list->addEvent(track));
        tracks.push_back(track);
        MAudioTrack* audio = track->getAudioTrack();
        ASSERT_NE(audio, nullptr);
        ASSERT_TRUE(audio->activate());
        // The channel's new input bus has to be delivered before its value is compared below.
        deliverValueChanges();
        PDeviceNode* node = audio->getConnectedObject();
        ASSERT_NE(node, nullptr) << "the device hands the track a channel";
        ASSERT_TRUE(node->isTypeOf("PLUXAudioChannel"));
        auto* channel = static_cast<PLUXAudioChannel*>(node);
        // The cast turns the track pointer into its ITakeCollector part, so that both sides of the
        // comparison have the same type and address.
        ASSERT_EQ(channel->getTakeCollector(), static_cast<ITakeCollector*>(audio));
        ASSERT_EQ(channel->getInputBusValue()->getValue(), recorderBus->getBusId()) << "the track's input";
        channels.push_back(channel);
    }
}

// Switches recording on through the mixer's single all-channels value, then waits until each
// channel has its record file ready. The channels must exist by now, so with channels from tracks
// makeProject has to come first.
void RecordRoad::recordEnableAll() {
    UValue* all = mixer->getValue(PLUXMixerDevice::kAllRecordEnableName);
    ASSERT_NE(all, nullptr);
    all->setValueWith(1, true);
    deliverValueChanges();
    idle();
    for (int32 k = 0; k < road.tracks; ++k) ASSERT_GT(channels[size_t(k)]->getRecordEnable(), 0) << k;
    ASSERT_TRUE(idleWhile([&] {
        for (PLUXAudioChannel* c : channels)
            if (!c->hasRecordFile()) return true;
        return false;
    })) << "the record-enabled channels prepare their files";
}

// Starts a take a little ahead of the engine and returns once each channel records, with t1 and
// the file paths filled in. One second more than the pre-record is waited for: 1.0 s at 96 kHz
// means 192000 frames.
void RecordRoad::startTake(Take& take) {
    // The rings hold the whole pre-record before the take starts.
    ASSERT_TRUE(waitForPosition(enginePosition() + int64((road.preRecordSeconds + 1.0) * road.rate)));
    ASSERT_NE(transport->listener, nullptr) << "the recorder listens to the transport";
    // Four blocks ahead, so the request can reach the engine before its start time comes. At
    // position 200000 with blocks of 512 frames and 96 kHz, t1 is 202048 / 96000, about 2.1047 s.
    take.t1 = double(enginePosition() + 4 * road.block) / road.rate;
    take.paths.clear();
    // The flags change before the listener is called, so a transport query from inside
    // recordStarted already finds it recording.
    transport->running = true;
    transport->recording = true;
    transport->listener->recordStarted(take.t1);
    ASSERT_TRUE(idleWhile([&] {
        for (PLUXAudioChannel* c : channels)
            if (!c->isRecording()) return true;
        return false;
    })) << "every channel begins its take";
    // Read only now that the takes run, and in channel order: paths[k] is the file of channel k.
    for (PLUXAudioChannel* c : channels) {
        String path;
        ASSERT_TRUE(c->getRecordFilePath(path));
        take.paths.emplace_back(path.text8());
    }
}

// Announces the stop for time t2, which should still lie ahead of the engine, and idles until the
// takes have ended. With rolling the transport keeps running after the punch-out. Both conditions
// of the wait are needed: no request pending in the recorder and no channel recording.
void RecordRoad::stopTake(Take& take, double t2, bool rolling) {
    take.t2 = t2;
    ASSERT_NE(transport->listener, nullptr);
    transport->listener->recordStopped(take.t2);
    transport->recording = false;
    transport->running = rolling;
    ASSERT_TRUE(idleWhile([&] {
        if (recorder->countPendingRequests() > 0) return true;
        for (PLUXAudioChannel* c : channels)
            if (c->isRecording()) return true;
        return false;
    })) << "every take ends";
}

// The whole course of one take: enable, start, stop, then check that nothing was reported. The
// stop is planned 0.3 of a frame past a whole frame, so rounding errors in the seconds cannot tip
// the expected length to the next frame, and the test wakes a quarter of the take before it.
void RecordRoad::recordTake(double seconds, Take& take) {
    recordEnableAll();
    if (HasFatalFailure()) return;
    startTake(take);
    if (HasFatalFailure()) return;
    // A stop between two frames: the file ends on the next one.
    stopTakeAhead(take, take.t1 + seconds + 0.3 / road.rate, seconds / 4);
    if (HasFatalFailure()) return;
    expectNoAlerts();
    EXPECT_EQ(transport->stops.load(), 0) << "nothing aborted the recording";
}

// Any notification fails the test; a popup passes only if its text equals an entry of
// expectedPopups exactly.
void RecordRoad::expectNoAlerts() {
    for (const std::string& text : ui.notifications) ADD_FAILURE() << text;
    for (const std::string& text : ui.popups)
        if (std::find(expectedPopups.begin(), expectedPopups.end(), text) == expectedPopups.end())
            ADD_FAILURE() << text;
}

// The pre-record is rounded to whole frames, while the take itself is rounded up, because a stop
// between two frames still includes the next one. Ten seconds plus 0.3 frame at 96 kHz is
// 960000.3, so 960001, and with one second of pre-record the file has 1056001 frames.
int64 RecordRoad::expectedFrames(const Take& take) const {
    return int64(std::llround(road.preRecordSeconds * road.rate)) +
           int64(std::ceil((take.t2 - take.t1) * road.rate));
}

void RecordRoad::expectWholeTakes(const Take& take, int64 frames) {
    // Shared by the calls below: -1 means not known yet, the first file sets it, and the others
    // are compared with it.
    int64 firstFrame = -1;
    ASSERT_EQ(int32(take.paths.size()), road.tracks);
    for (int32 k = 0; k < road.tracks; ++k) expectWholeFile(take.paths[size_t(k)], k, frames, firstFrame);
}

void RecordRoad::expectWholeFile(const std::string& path, int32 channel, int64 frames, int64& firstFrame) {
    SCOPED_TRACE(path);
    // Float files are checked like 24-bit ones, since a 32-bit float holds a 24-bit sample
    // exactly; only 16-bit integer files carry the shorter code.
    const int32 checkBits = road.bits == 16 && !road.floatSamples ? 16 : 24;
    const std::vector<float> samples = readFloatTake(path);
    ASSERT_EQ(int64(samples.size()), frames);
    // Makes sure there is a first sample before samples[0] is decoded below.
    ASSERT_GT(frames, 0);
    halyx::testsig::Checker checker(channel, -1, checkBits);
    checker.feed(samples.data(), int64(samples.size()));
    checker.finish();
    EXPECT_TRUE(checker.isClean()) << checker.describe();
    uint32 code = 0;
    ASSERT_TRUE(halyx::testsig::decodeCode(samples[0], checkBits, code));
    const int64 frame = halyx::testsig::frameOf(code, channel, checkBits);
    if (firstFrame < 0) firstFrame = frame;
    EXPECT_EQ(frame, firstFrame) << "the takes start on the same frame";
    expectReadByOutsideReaders(path, frames);
}

void RecordRoad::expectReadByOutsideReaders(const std::string& path, int64 frames) {
    ExpectedAudio expected;
    expected.channels = 1;
    expected.sampleRate = road.rate;
    expected.frames = frames;
    EXPECT_TRUE(checkAudioFile(path, expected)) << path;
}

// The project comes first because, with channels from tracks, there is nothing to enable until the
// tracks have fetched their channels.
void RecordRoad::startTakeOnTracks(Take& take) {
    makeProject();
    if (HasFatalFailure()) return;
    recordEnableAll();
    if (HasFatalFailure()) return;
    startTake(take);
}

// Sleeps until leadSeconds before the planned stop, then stops the take there or, if the engine
// has come too close, a little later. A caller must therefore use take.t2 and not the time it
// asked for.
void RecordRoad::stopTakeAhead(Take& take, double t2, double leadSeconds, bool rolling) {
    ASSERT_TRUE(waitForPosition(int64((t2 - leadSeconds) * road.rate)));
    // A busy machine can wake the test so late that the engine is about to pass the planned
    // stop: the stop then moves on to a frame still well ahead of the engine, as a later
    // punch-out would, and the take is checked against that stop.
    const int64 earliest = enginePosition() + 8 * int64(std::max(road.block, root->getBlockSize()));
    // The margin is eight blocks of the larger block size: at frame 1000000 with 512-frame blocks
    // the earliest stop is 1004096. A planned stop before that moves to 1004096.3, keeping the
    // fraction that makes the file end on the next frame.
    if (int64(t2 * road.rate) < earliest) t2 = (double(earliest) + 0.3) / road.rate;
    stopTake(take, t2, rolling);
}

// Checks that each track holds exactly one finished event playing its take's file, and returns the
// events in track order. A function with a return value cannot use fatal assertions, so a wrong
// count yields an empty vector and the caller has to check the size.
std::vector<MAudioEvent*> RecordRoad::expectTakeEvents(const Take& take) {
    std::vector<MAudioEvent*> found;
    EXPECT_EQ(take.paths.size(), tracks.size());
    if (take.paths.size() != tracks.size()) return {};
    for (size_t k = 0; k < tracks.size(); ++k) {
        SCOPED_TRACE(k);
        const std::vector<TrackEvent> events = audioEventsOf(tracks[k]);
        EXPECT_EQ(events.size(), 1u);
        if (events.size() != 1) return {};
        EXPECT_EQ(events[0].file, take.paths[k]);
        // The start is in seconds, like t1, and names the punch-in itself: the pre-record lies
        // before it in the file and is skipped by the offset, 96000 frames for one second at 96
        // kHz.
        EXPECT_NEAR(events[0].event->getStart(), take.t1, 1e-9);
        // Offset and length count frames.
        EXPECT_NEAR(events[0].event->getOffset(), road.preRecordSeconds * road.rate, 1e-6);
        EXPECT_EQ(events[0].event->getFlags() & MEvent::kRecording, 0u);
        found.push_back(events[0].event);
    }
    return found;
}

// Expects "Record" to be the step that would be undone next. With undo set it also undoes it and
// reads the tracks afresh, so event pointers fetched earlier should not be used afterwards.
void RecordRoad::expectRecordUndoEntry(bool undo) {
    GActionProcessor* history = project->getActionProcessor();
    ASSERT_NE(history, nullptr);
    GAction* last = history->getUndoAction();
    ASSERT_NE(last, nullptr) << "the take made no undo entry";
    EXPECT_EQ(std::string(last->getTitle().text8()), "Record");
    if (!undo) return;
    EXPECT_TRUE(history->undo());
    for (int32 k = 0; k < int32(tracks.size()); ++k)
        EXPECT_TRUE(audioEventsOf(tracks[size_t(k)]).empty()) << k;
}

// Engine changes: each sample is its frame's code, or silence in place of lost frames.
TakeTimeline takeTimelineOf(const std::vector<float>& samples, int32 channel, int32 bits) {
    // An empty take gives the default timeline. Otherwise the first sound fixes the frame of index
    // 0, and each later sample is compared with the code its index then calls for.
    TakeTimeline line;
    if (samples.empty()) return line;
    // A file may begin with silence (frames never captured): the first sound names the frame.
    const int64 count = int64(samples.size());
    // The search stops at the last sample at the latest, so a file of nothing but zeros still
    // leaves a valid index.
    int64 named = 0;
    while (named + 1 < count && samples[size_t(named)] == 0.0f) ++named;
    uint32 code = 0;
    // When the first sound carries no code there is nothing to measure against, so that one index
    // is reported and the rest stays unexamined.
    if (!halyx::testsig::decodeCode(samples[size_t(named)], bits, code)) {
        line.misplaced = 1;
        line.firstMisplaced = named;
        return line;
    }
    // Codes repeat after 2^bits frames, so stepping back over the leading silence may pass zero
    // and has to wrap. With 16 bits, a first sound at index 100 naming frame 40 gives 40 - 100 +
    // 65536 = 65476.
    const int64 period = int64(1) << bits;
    line.firstFrame =
        (int64(halyx::testsig::frameOf(code, channel, bits)) - named % period + period) % period;
    // Sound advances by one sample and silence by its whole run. A zero code next to lost frames
    // is counted with that silence.
    for (int64 i = 0; i < count;) {
        const float expected = halyx::testsig::sample(channel, line.firstFrame + i, bits);
        if (samples[size_t(i)] != 0.0f) {
            // The count is raised for each wrong sample, but only the first one, found at count 0,
            // stores its index.
            if (samples[size_t(i)] != expected && line.misplaced++ == 0) line.firstMisplaced = i;
            ++i;
            continue;
        }
        int64 end = i;
        while (end < count && samples[size_t(end)] == 0.0f) ++end;
        // A lone zero that is its frame's own code is no silence.
        if (!(end - i == 1 && expected == 0.0f)) line.silences.emplace_back(i, end - i);
        i = end;
    }
    return line;
}

// Pairs are position and length, printed the other way round: (100, 64) becomes " 64 at 100". The
// leading blank lets the text follow a message directly.
std::string describeSilences(const std::vector<std::pair<int64, int64>>& silences) {
    std::string text;
    for (const auto& [at, length] : silences)
        text += " " + std::to_string(length) + " at " + std::to_string(at);
    return text.empty() ? " none" : text;
}

// JACK road: the JACK driver as the manager's current device, as startDevice opens the dummy.
void RecordRoad::startJackDevice() {
    // The port counts go into the "JACK" defaults and the driver name is stored before the manager
    // is made, so that both are in place when it opens its device.
    FDefaults* group = FDefaultPool::instance()->getDefaults("JACK", 0, true);
    ASSERT_NE(group, nullptr);
    group->setInt("in", int64(road.tracks));
    group->setInt("out", int64(road.tracks));
    storeDriverName("JACK");
    makeRealManager(road.dummyConfig().c_str(), true);
    ASSERT_TRUE(manager->activate());
    device = manager->getCurrentDevice();
    ASSERT_NE(device, nullptr);
    // Confirms that the manager really opened JACK and not another driver, since the rest of the
    // test would run on either.
    ASSERT_STREQ(device->getName(), "JACK");
    ASSERT_GE(device->countOutputs(), road.tracks);
    mixer = new PLUXMixerDevice;
    root = PluxProcessRoot::instance();
    if (PluxProcessTimer* clock = PluxProcessTimer::getProcessTimer()) clock->resetTo(0);
}

// ---- Mono outputs ----

MonoOutputRoad::MonoOutputRoad() {
    road.tracks = 8;
    road.speed = kSanitizedBuild ? 1 : 4;
    road.fileTypeIndex = 1;
    road.preRecordSeconds = 1.0;
    road.channelsFromTracks = true;
}

// Adds one mono output per track on top of the recording road, after the default outputs have
// given up their ports. As with the inputs, the new channels are found behind the existing ones,
// and unity gain keeps the played codes readable.
void MonoOutputRoad::SetUp() {
    RecordRoad::SetUp();
    if (HasFatalFailure()) return;
    for (int32 i = 0; i < mixer->countOutputChannels(); ++i)
        if (PluxOpBus* bus = static_cast<PLUXChannel*>(mixer->getOutputChannel(i))->getOutputBusOperator())
            if (bus->isTypeOf("PluxOpHalyxBus")) static_cast<PluxOpHalyxBus*>(bus)->disconnectPins();
    const int32 before = mixer->countOutputChannels();
    for (int32 k = 0; k < road.tracks; ++k)
        ASSERT_NE(mixer->addOutputBus(String("Mono Out"), ASpeakerArrangement::kMono, true), nullptr) << k;
    for (int32 k = 0; k < road.tracks; ++k) {
        auto* out = static_cast<PLUXOutputChannel*>(mixer->getOutputChannel(before + k));
        ASSERT_NE(out, nullptr);
        monoOutputs.push_back(out);
    }
    for (int32 i = 0; i < mixer->countOutputChannels(); ++i)
        static_cast<PLUXChannel*>(mixer->getOutputChannel(i))->getVolumeValue()->setGain(1.0);
    ASSERT_TRUE(waitForSettledEngine());
}

// Sends channel k to mono output k at gain 1, so what a track plays leaves on its own output
// unchanged. This can only follow makeProject, because here the channels come from the tracks.
void MonoOutputRoad::makeRoutedProject() {
    makeProject();
    if (HasFatalFailure()) return;
    for (int32 k = 0; k < road.tracks; ++k) {
        PLUXAudioChannel* channel = channels[size_t(k)];
        channel->getOutputBusValue()->setValueWith(monoOutputs[size_t(k)]->getMixBus()->getBusId(), true);
        deliverValueChanges();
        channel->getVolumeValue()->setGain(1.0);
    }
    ASSERT_TRUE(waitForSettledEngine());
}

// Finds what playback of track k should deliver: the event's length in frames and the frame coded
// in the first sample after the pre-record. The results come through references because fatal
// assertions need a void function; after a failure they may be unset, so the caller checks for
// that first.
void MonoOutputRoad::routedTakePlay(const Take& take, int32 k, int32 bits, int64& length,
                                    uint32& firstPlayed) {
    const int64 offset = std::llround(road.preRecordSeconds * road.rate);
    const std::vector<TrackEvent> events = audioEventsOf(tracks[size_t(k)]);
    ASSERT_EQ(events.size(), 1u);
    length = std::llround(events[0].event->getLength());
    const std::vector<float> file = readFloatTake(take.paths[size_t(k)]);
    // The last frame the event plays has to exist in the file. With an offset of 96000 and a
    // length of 960000 that is index 1055999, inside a file of 1056001 frames.
    ASSERT_GT(int64(file.size()), offset + length - 1);
    uint32 code = 0;
    ASSERT_TRUE(halyx::testsig::decodeCode(file[size_t(offset)], bits, code));
    firstPlayed = halyx::testsig::frameOf(code, k, bits);
}

// Records on the routed project, then delivers the closed macros and switches record enable off
// again, so the caller continues with finished events and channels that are no longer enabled for
// recording.
void MonoOutputRoad::recordRoutedTake(double seconds, Take& take) {
    makeRoutedProject();
    if (HasFatalFailure()) return;
    recordTake(seconds, take);
    if (HasFatalFailure()) return;
    project->deliverClosedMacros();
    UValue* all = mixer->getValue(PLUXMixerDevice::kAllRecordEnableName);
    ASSERT_NE(all, nullptr);
    all->setValueWith(0, true);
    deliverValueChanges();
    idle();
}

} // namespace recordroad
