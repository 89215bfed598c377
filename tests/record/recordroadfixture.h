// The fixture of the end-to-end recording tests, headless: the product's set-up
// ("PluxDeckPreInit" makes the multitrack device and its recorder, the mixer device drives the
// engine, the Halyx manager opens the dummy driver, whose capture ports carry the identity
// signal), one mono input bus on each of capture_1 .. capture_N, one audio channel on each of
// them, all record-enabled through the mixer's "allRecordEnable", and takes from t1 to t2 handed
// to the recorder as the transport's record listener hears them. The engine's clock is locked to
// the driver's frame count through a position source, as an external sync clock locks it, so
// every time in a test is a count of frames, never wall time. Alerts and notifications go to the
// test.
//
// A test fixture derived from `RecordRoad` sets `road` in its constructor to change the number of
// tracks, the rate, the dummy's speed, the record file type, the bit depth or the pre-record.
#pragma once

#include "sequencer/audio/graph/scheduling/pluxprocesstimer.h"
#include "sequencer/audio/record/pluxrecorder.h"
#include "sequencer/audio/streams/audiostreamtypes.h"
#include "sequencer/model/project/iroot.h"
#include "sequencer/model/time/transport/itransport.h"
#include "tests/mixer/engine/enginegraphtest.h"
#include "tests/support/tempfolder.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class MAudioEvent;
class MAudioTrackEvent;
class MRoot;
class MTrackList;
class PLUXAudioChannel;
class PLUXInputChannel;
class PLUXOutputChannel;
class PluxDeck;
class ScopedEnv;

namespace recordroad {

// What a road test records with.
struct RoadConfig {
    int32 tracks = 8;
    int32 rate = 96000;
    int32 block = 256;
    // The dummy's speed: 4 runs the device four times faster than real time.
    int32 speed = 4;
    int32 bits = 24;
    // The deck's record file type index: 0 Wave, 1 Broadcast Wave (see the deck's type list).
    int32 fileTypeIndex = 1;
    // 32-bit float samples instead of integers of `bits`.
    bool floatSamples = false;
    double preRecordSeconds = 1.0;
    // Added to the dummy's configuration text (",key=value" pairs).
    std::string extraDummyConfig;
    // The dummy's text form of this configuration.
    std::string dummyConfig() const;
    // JACK road: the JACK driver on the server JACK_DEFAULT_SERVER names (the test starts it,
    // at `rate` and `block`) with `tracks` ports each way at least, in place of the dummy.
    bool jack = false;
    // The edition's limit of device input pins ("kMaxHalyxInputPins"), 0 for the product's.
    int32 inputPins = 0;
    // Tracks get their channels as the program's do: each track is connected to the multitrack
    // device's audio channel kind with a mono setup on its input, and the device hands it a
    // channel when it activates (SetUp makes no channels then, makeProject does through them).
    bool channelsFromTracks = false;
};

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
    explicit TestTransport(int32 rate) : rate(rate) {}
    bool isRecordMode() override { return recording.load(); }
    bool isRunning() override { return running.load(); }
    double getPosition() override;
    double getEditPosition() override { return getPosition(); }
    bool isGroupEditActive() override { return false; }
    bool requestRecordOff() override {
        recording = false;
        return true;
    }
    bool stop() override {
        running = false;
        recording = false;
        ++stops;
        return true;
    }
    bool waitUntilIdle() override { return true; }
    int32 getMode() override { return kModeNormal; }
    bool getScrubPosition(int64&) override { return false; }
    void addRecordListener(IRecordListener* added) override { listener = added; }
    void removeRecordListener(IRecordListener* removed) override {
        if (listener == removed) listener = nullptr;
    }

    const int32 rate;
    std::atomic<bool> recording{false};
    std::atomic<bool> running{false};
    std::atomic<int32> stops{0};
    IRecordListener* listener = nullptr;
};

// The alerts and notifications go to the test; the idle listeners get the test's idle steps.
class TestRecorderUI : public IRecorderUI {
public:
    void postNotification(const String& text) override;
    void showPopup(const String& text) override;
    void closePopup() override {}
    void addIdleListener(CmObject* listener) override;
    void removeIdleListener(CmObject* listener) override;

    std::vector<std::string> notifications;
    std::vector<std::string> popups;
    std::vector<CmObject*> idleListeners;
};

// What the project's document tells its root: the project runs at the device's rate.
class ProjectRate : public ISampleRateProvider {
public:
    ProjectRate(int32 rate, int32 bits) : rate(rate), bits(bits) {}
    double getSampleRate() override { return rate; }
    double getSecondSampleRate() override { return rate; }
    int32 getSampleSize() override { return bits; }
    void onProjectActivated() override {}

    const int32 rate;
    const int32 bits;
};

// Value changes deferred to the next idle step, delivered now.
void deliverValueChanges();

// One take from t1 to t2, and the file each channel wrote.
struct Take {
    double t1 = 0.0;
    double t2 = 0.0;
    std::vector<std::string> paths;
};

// The audio events on a track, with the native path of the file each one's clip plays.
struct TrackEvent {
    MAudioEvent* event;
    std::string file;
};
std::vector<TrackEvent> audioEventsOf(MAudioTrackEvent* track);

// Where a take file's samples lie on the capture timeline: sample i of a file of capture channel
// `channel` is frame firstFrame + i, or silence in place of a frame that was not captured.
struct TakeTimeline {
    int64 firstFrame = -1; // the frame of the first sample
    // Stretches of silence in place of frames: [start index, length).
    std::vector<std::pair<int64, int64>> silences;
    // Samples that are neither their frame's code nor silence, and the first of them.
    int64 misplaced = 0;
    int64 firstMisplaced = -1;
};
TakeTimeline takeTimelineOf(const std::vector<float>& samples, int32 channel, int32 bits);
// The stretches as text for a failure message: " <length> at <index>" each, or " none".
std::string describeSilences(const std::vector<std::pair<int64, int64>>& silences);

class RecordRoad : public EngineGraphTest {
protected:
    RecordRoad();
    ~RecordRoad() override;
    void SetUp() override;
    // Ends a take left running first (see endRunningTake).
    void TearDown() override;
    // Ends a take a failed step left running, at the engine's position, and waits until it ended.
    void endRunningTake();

    // The program's idle step: posted messages and the mixer (the fixture's), then every idle
    // listener the recorder and the multitrack device registered, and the device itself, which
    // hands "Idle" to the audio channels.
    void idle();
    // Idle steps while `busy` answers true; false after `timeoutMs`.
    bool idleWhile(const std::function<bool()>& busy, int32 timeoutMs = 60000);
    int64 enginePosition() const;
    // Idle steps until the engine reached `frames`.
    bool waitForPosition(int64 frames);
    // Idle steps until the engine runs its graph without a pending suspend or resume.
    bool waitForSettledEngine();

    // A project with one mono audio track connected to each channel: the track is the channel's
    // take collector.
    void makeProject();
    // The tracks leave their channels before the channels go.
    void closeProject();
    // Channels from tracks: makeProject's tracks, each activated through its device connection.
    void makeTracksWithDeviceChannels(MTrackList* list);

    // Record-enables every channel through "allRecordEnable" and waits until each has prepared
    // its file.
    void recordEnableAll();
    // Starts a take on every record-enabled channel at t1, a few blocks ahead of the engine, once
    // the rings hold the whole pre-record; waits until every channel records and notes its file.
    void startTake(Take& take);
    // Ends the take at `t2` (engine seconds) and waits until every take ended; the transport
    // stops with it, or with `rolling` rolls on (Record off).
    void stopTake(Take& take, double t2, bool rolling = false);
    // A whole take from t1 to t1 + seconds (plus a third of a frame, so the file ends on the
    // next frame), record-enabled through "allRecordEnable". The record-off comes a quarter of
    // the take ahead of t2, as at a punch-out. Fails the test on any alert or transport stop.
    void recordTake(double seconds, Take& take);
    // Fails the test for every alert and notification so far.
    void expectNoAlerts();

    // JACK road: the manager opens the JACK driver with the port minimum at `road.tracks`.
    void startJackDevice();

    // Popups a road expects, which expectNoAlerts passes over: "Finishing Record..." while more
    // than 64 takes end at once.
    std::vector<std::string> expectedPopups;

    // The frames a whole take holds: the pre-record plus (t2 - t1) x rate rounded up.
    int64 expectedFrames(const Take& take) const;
    // Every file of `take` holds `frames` frames, each sample the identity code of its capture
    // channel, all starting on the same frame, and the outside readers read its channels, rate
    // and frames.
    void expectWholeTakes(const Take& take, int64 frames);

    // Steps and checks the road tests share.
    // makeProject, recordEnableAll and startTake: a take on the project's tracks.
    void startTakeOnTracks(Take& take);
    // Ends the take at `t2` (engine seconds) once the engine is `leadSeconds` ahead of it; a stop
    // the engine is about to pass (the test woke late on a busy machine) moves on to a frame well
    // ahead of the engine, and take.t2 tells the stop made. With `rolling` the transport rolls on.
    void stopTakeAhead(Take& take, double t2, double leadSeconds, bool rolling = false);
    // The last entry of the project's undo history is the takes' "Record"; with `undo`, undoing
    // it takes every take's event off its track.
    void expectRecordUndoEntry(bool undo = false);
    // Each track holds one event, which plays its channel's file of `take` from t1 on with the
    // pre-record as its offset into the file and records no more; answers them track by track
    // (none after a failure).
    std::vector<MAudioEvent*> expectTakeEvents(const Take& take);
    // The file of capture channel `channel` holds `frames` frames, each sample the identity code of
    // its channel, and is read alike by the outside readers; it starts on `firstFrame`, which the
    // first file of a take sets (pass -1 with it).
    void expectWholeFile(const std::string& path, int32 channel, int64 frames, int64& firstFrame);
    // The outside readers read `path` as one channel at the road's rate holding `frames` frames
    // (a benchmark of a thousand files reads a spread of them).
    virtual void expectReadByOutsideReaders(const std::string& path, int64 frames);

    RoadConfig road;
    TempFolder folder{"recordroad"};
    std::unique_ptr<ScopedEnv> stateHome;
    // $XDG_STATE_HOME for the run (empty: "state" in `folder`); runs sharing it share the take journal.
    std::string stateFolder;
    FrameClock frameClock;
    std::unique_ptr<TestTransport> transport;
    TestRecorderUI ui;
    PluxDeck* deck = nullptr;
    PLUXRecorder* recorder = nullptr;
    std::vector<PLUXAudioChannel*> channels;
    // The project of makeProject and its audio tracks (owned by its track list).
    MRoot* project = nullptr;
    std::unique_ptr<ProjectRate> projectRate;
    std::vector<MAudioTrackEvent*> tracks;
    // Channels from tracks: the "Mono In" input channels of capture_1 .. capture_N, the k-th the
    // input of track k.
    std::vector<PLUXInputChannel*> monoInputs;
};

// ---- Mono outputs ----

// A road of eight mono tracks, each with the channel the multitrack device hands it (as in the
// program) and a second of pre-record, whose channels each play into a mono output of their own: the default
// "Stereo Out" gives its ports up, so that mono output k takes playback_k, and every output fader is at unity
// (the fixture's fader law makes that gain 1 exactly).
class MonoOutputRoad : public RecordRoad {
protected:
    MonoOutputRoad();
    void SetUp() override;
    // The project's tracks with the channels the device handed them, channel k into mono output
    // k at unity.
    void makeRoutedProject();
    // makeRoutedProject, a take of `seconds` on every track, its undo entry closed and record
    // enable off again: the tracks then play what they hold, not their inputs.
    void recordRoutedTake(double seconds, Take& take);
    // What track k plays of the take: its one event's length in frames (rounded to the nearest
    // one) and the identity frame (of a bits-bit signal) of its file's first played frame, the
    // one after the pre-record. Fails the test fatally when the track holds other than one event
    // or the file ends before the event does.
    void routedTakePlay(const Take& take, int32 k, int32 bits, int64& length, uint32& firstPlayed);

    std::vector<PLUXOutputChannel*> monoOutputs;
};

} // namespace recordroad
