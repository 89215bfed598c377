// A driver that goes away mid-take leaves every ring with its last blocks. The writers had held
// back different counts of frames (the transport's earliest stop moved on between the channels'
// writes), and the first channel that wrote all it captured aborts the take for the others. Every
// file of the take must still end on the same frame and hold every frame that was captured.
#include "sequencer/audio/record/pluxrecorder.h"
#include "tests/audio/record/recordfakes.h"
#include "tests/mixer/engine/channels/audiochanneltesting.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

// A running transport whose earliest stop still to come the test sets.
class SettledTransport : public recordtest::FakeRecorderTransport {
public:
    bool getEarliestStopTime(double& time) override {
        time = earliest;
        return true;
    }
    double earliest = 0.0;
};

// The recorder the writers answer to, on the fakes, for one case.
struct RecorderOnFakes {
    RecorderOnFakes() {
        recorder->setTransport(&transport);
        recorder->setUI(&ui);
    }
    ~RecorderOnFakes() {
        recorder->setTransport(nullptr);
        recorder->setUI(nullptr);
        recorder->release();
    }
    SettledTransport transport;
    recordtest::FakeRecorderUI ui;
    PLUXRecorder* recorder = new PLUXRecorder;
};

struct TakeTrack {
    ScriptedRing* ring = nullptr;
    PLUXAudioChannel* channel = nullptr;
    std::string path;
};

// A channel named name that records the frames of a scripted ring into folder, telling its take
// to collector; fatal failures when it cannot prepare or start its file.
void startDriverLossTrack(TakeTrack& track, const std::string& name, int32 frames, const TempFolder& folder,
                          RecordingCollector& collector) {
    track.ring = new ScriptedRing(1);
    track.ring->count = frames;
    track.channel = new PLUXAudioChannel(name.c_str(), u"Take", nullptr, 0, true);
    track.channel->setInputBusOperator(track.ring);
    FNPath recordFolder = folder.folder();
    ASSERT_TRUE(track.channel->setExternalRecordFolder(&recordFolder));
    track.channel->setTakeCollector(&collector);
    ASSERT_TRUE(track.channel->prepareRecordFile());
    ASSERT_TRUE(track.channel->startRecording(0.0, nullptr));
    String path;
    track.channel->getRecordFilePath(path);
    track.path = path.text8();
}

} // namespace

TEST_F(AudioChannelRecordingTest, LostDriverEndsEveryTrackOnTheLastFrameAllOfThemCaptured) {
    RecorderOnFakes fakes;
    SettledTransport& transport = fakes.transport;

    constexpr int32 kCaptured = 3 * 44100;
    // The transport's earliest stop when each channel's writer came round, seconds: the writers
    // held back from a second before the ring's end up to nothing at all.
    const double earliestStops[] = {1.0, 2.1, 2.2, 2.3, 2.4, 2.5, 3.0, 3.0};
    std::vector<TakeTrack> tracks;
    for (size_t i = 0; i < std::size(earliestStops); ++i) {
        TakeTrack track;
        ASSERT_NO_FATAL_FAILURE(
            startDriverLossTrack(track, "Audio " + std::to_string(i + 1), kCaptured, folder, collector));
        transport.earliest = earliestStops[i];
        while (track.channel->writeRecordedAudio()) {
        }
        tracks.push_back(track);
    }
    ASSERT_LT(tracks[0].channel->getRecordedFrames(), kCaptured) << "the fixture holds frames back";

    // The driver goes while the engine runs; the writer comes round once more, then the
    // transport stops. Without the engine the transport no longer moves on: its earliest stop
    // stays before the rings' ends.
    root->applyPendingResumes();
    while (root->isSuspended()) root->resume();
    ASSERT_FALSE(root->isSuspended());
    driver.running = false;
    transport.earliest = earliestStops[0];
    for (TakeTrack& track : tracks) {
        while (track.channel->writeRecordedAudio()) {
        }
    }
    for (TakeTrack& track : tracks) {
        track.channel->requestStop(10.0);
        track.channel->stopRecording(10.0);
    }

    ASSERT_EQ(collector.finished.size(), tracks.size());
    for (size_t i = 0; i < tracks.size(); ++i) {
        SCOPED_TRACE(tracks[i].path);
        EXPECT_EQ(tracks[i].channel->getLastRecordError(), String(PLUXRecorder::kDriverNotRunningText));
        EXPECT_DOUBLE_EQ(collector.finished[i].end, kCaptured / kRate);
        expectStreamFrames(readFloatTake(tracks[i].path), 0, kCaptured);
    }
    for (TakeTrack& track : tracks) {
        track.channel->release();
        track.ring->release();
    }
    root->suspend();
}

// The recorder aborts for a full disk while the driver is gone: the writers stop where they are
// instead of writing the rest of their rings onto the disk.
TEST_F(AudioChannelRecordingTest, DiskAbortStopsTheWritersAlsoWithTheDriverGone) {
    RecorderOnFakes fakes;
    SettledTransport& transport = fakes.transport;
    PLUXRecorder* recorder = fakes.recorder;

    TakeTrack track;
    ASSERT_NO_FATAL_FAILURE(startDriverLossTrack(track, "Audio 1", 3 * 44100, folder, collector));
    ScriptedRing* ring = track.ring;
    PLUXAudioChannel* channel = track.channel;
    transport.earliest = 1.0;
    while (channel->writeRecordedAudio()) {
    }
    const int64 held = channel->getRecordedFrames();
    ASSERT_LT(held, ring->count) << "the fixture holds frames back";

    root->applyPendingResumes();
    while (root->isSuspended()) root->resume();
    ASSERT_FALSE(root->isSuspended());
    driver.running = false;
    recorder->abortRecording(PLUXRecorder::kDiskFullText, false);
    ASSERT_TRUE(recorder->isAborting());
    EXPECT_FALSE(channel->writeRecordedAudio());
    EXPECT_EQ(channel->getRecordedFrames(), held) << "no frame goes in after the disk abort";

    channel->stopRecording(10.0);
    channel->release();
    ring->release();
    root->suspend();
}

// A disk error reported at the very moment the driver goes, in either order of the two reports:
// the recorder keeps the stronger kind of abort, so the writers stop where they are and write
// nothing more of their rings.
TEST_F(AudioChannelRecordingTest, DiskErrorBesideADriverLossStopsTheWritersInEitherOrder) {
    struct Report {
        const char16* text;
        bool keepsCaptures;
    };
    const Report driverLoss{PLUXRecorder::kDriverNotRunningText, true};
    const Report diskFull{PLUXRecorder::kDiskFullText, false};
    const Report orders[][2] = {{driverLoss, diskFull}, {diskFull, driverLoss}};
    for (const auto& order : orders) {
        SCOPED_TRACE(order[0].keepsCaptures ? "driver loss first" : "disk error first");
        RecorderOnFakes fakes;
        fakes.transport.earliest = 1.0;
        TakeTrack track;
        ASSERT_NO_FATAL_FAILURE(startDriverLossTrack(track, "Audio 1", 3 * 44100, folder, collector));
        ScriptedRing* ring = track.ring;
        PLUXAudioChannel* channel = track.channel;
        while (channel->writeRecordedAudio()) {
        }
        const int64 held = channel->getRecordedFrames();
        ASSERT_LT(held, ring->count) << "the fixture holds frames back";

        root->applyPendingResumes();
        while (root->isSuspended()) root->resume();
        driver.running = false;
        for (const Report& report : order)
            fakes.recorder->abortRecording(report.text, false, report.keepsCaptures);
        EXPECT_FALSE(fakes.recorder->isAbortKeepingCaptures());
        EXPECT_FALSE(channel->writeRecordedAudio());
        EXPECT_EQ(channel->getRecordedFrames(), held) << "no frame goes in after the disk error";

        channel->stopRecording(10.0);
        channel->release();
        ring->release();
        driver.running = true;
        root->suspend();
    }
}
