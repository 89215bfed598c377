// A take stop that meets the engine stopped for an overload (a realtime slave fell too far
// behind): its blocks only advance the clock, and its rings take no frames until the mixer's idle
// pass restarts it. The stop runs on the main thread, the thread of that restart, so the frames
// after the overload cannot come while the stop waits for them. The wait gives up at once, and
// every file of the take ends on the stop frame: what the rings captured, then the stretch the
// engine did not capture as silence of its length.
#include "tests/mixer/engine/channels/audiochanneltesting.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

// A scripted ring that counts the stop's questions for its range.
class CountingRing : public ScriptedRing {
public:
    using ScriptedRing::ScriptedRing;
    bool getRecordedRange(int64& from, int32& frames) override {
        rangeQueries.fetch_add(1, std::memory_order_relaxed);
        return ScriptedRing::getRecordedRange(from, frames);
    }
    std::atomic<int32> rangeQueries{0};
};

struct OverloadTrack {
    const char* name;
    int32 channels;
    // Frames the writer put in the file before the stop came.
    int32 writtenBeforeStop;
};

// Every ring holds the frames up to the overload; the stop lies after it.
constexpr int32 kOverloadFrame = 3000;
constexpr int32 kStopFrame = 5000;

const OverloadTrack kTracks[] = {
    {"everyCapturedFrameWritten", 1, kOverloadFrame},
    {"capturedFramesLeftInTheRing", 1, 1000},
    {"nothingWrittenBeforeTheStop", 1, 0},
    {"stereo", 2, 2000},
};

class OverloadStopRecording : public AudioChannelRecordingTest {
protected:
    struct Track {
        CountingRing* ring = nullptr;
        PLUXAudioChannel* channel = nullptr;
        std::string path;
    };

    void TearDown() override {
        for (Track& t : tracks) {
            if (t.channel) t.channel->release();
            if (t.ring) t.ring->release();
        }
        tracks.clear();
        // The next resume clears the overload stop: the root is left suspended without it.
        if (root) {
            while (root->isSuspended()) root->resume();
            root->suspend();
        }
        AudioChannelRecordingTest::TearDown();
    }

    Track& addTrack(const OverloadTrack& c, int32 index) {
        Track t;
        t.ring = new CountingRing(c.channels);
        const std::string title = std::string("Overload ") + c.name;
        t.channel = new PLUXAudioChannel("Audio", String(title.c_str()).text16(), nullptr, index, true);
        t.channel->setInputBusOperator(t.ring);
        FNPath recordFolder = folder.folder();
        EXPECT_TRUE(t.channel->setExternalRecordFolder(&recordFolder));
        t.channel->setTakeCollector(&collector);
        tracks.push_back(t);
        return tracks.back();
    }

    std::vector<Track> tracks;
};

TEST_F(OverloadStopRecording, StopEndsEveryFileOnTheStopFrameWithTheUncapturedStretchSilent) {
    int32 index = 1;
    for (const OverloadTrack& c : kTracks) {
        SCOPED_TRACE(c.name);
        Track& t = addTrack(c, index++);
        t.ring->count = c.writtenBeforeStop;
        ASSERT_TRUE(t.channel->prepareRecordFile());
        ASSERT_TRUE(t.channel->startRecording(0.0, nullptr));
        while (t.channel->writeRecordedAudio()) {
        }
        ASSERT_EQ(t.channel->getRecordedFrames(), c.writtenBeforeStop);
        t.path = [&] {
            String path;
            t.channel->getRecordFilePath(path);
            return std::string(path.text8());
        }();
        // The engine captured up to the overload, then processed no more blocks.
        t.ring->count = kOverloadFrame;
    }
    // The engine runs (the new channels' set-up is over), and stops for the overload.
    root->applyPendingResumes();
    while (root->isSuspended()) root->resume();
    root->setOverloadStop();
    ASSERT_TRUE(root->isOverloadStopped());

    // The stop as the recorder carries it out on the main thread: every stop asked, every wait,
    // then every stop.
    const double stop = kStopFrame / kRate;
    for (Track& t : tracks) t.channel->requestStop(stop);
    for (size_t k = 0; k < tracks.size(); ++k) {
        SCOPED_TRACE(kTracks[k].name);
        tracks[k].ring->rangeQueries.store(0);
        tracks[k].channel->waitForRecordedData(stop);
        // Waiting for the ring to grow would block the main thread, and with it the restart
        // that could bring new frames: the wait asks once and gives up.
        EXPECT_LE(tracks[k].ring->rangeQueries.load(), 2) << "the wait polled a ring that cannot grow";
    }
    for (Track& t : tracks) t.channel->stopRecording(stop);

    ASSERT_EQ(collector.finished.size(), tracks.size());
    for (size_t k = 0; k < tracks.size(); ++k) {
        const OverloadTrack& c = kTracks[k];
        SCOPED_TRACE(c.name);
        const Track& t = tracks[k];
        EXPECT_EQ(t.channel->getAudioFlags() & PLUXAudioChannel::kRecordError, 0u)
            << utf8(t.channel->getLastRecordError());
        EXPECT_DOUBLE_EQ(collector.finished[k].end, stop) << "the take ends at the stop";
        const std::vector<float> samples = readFloatTake(t.path, c.channels);
        ASSERT_EQ(int64(samples.size()), int64(kStopFrame) * c.channels) << "the file ends on the stop frame";
        int64 wrong = 0;
        for (int64 f = 0; f < kStopFrame; ++f)
            for (int32 ch = 0; ch < c.channels; ++ch) {
                const float expected = f < kOverloadFrame ? scriptedSample(f, ch) : 0.f;
                if (samples[size_t(f * c.channels + ch)] != expected) ++wrong;
            }
        EXPECT_EQ(wrong, 0) << "samples that are neither their captured frame nor the silence after it";
    }
}

// A file split while the engine is stopped for an overload (the file reached its size limit):
// the old file ends on the split frame, its uncaptured end silent, and the next file begins on
// that same frame, so that after the restart both stay on the timeline.
TEST_F(OverloadStopRecording, SplitDuringTheOverloadKeepsBothFilesOnTheTimeline) {
    constexpr int32 kSplitFrame = 4000;
    // Where the restarted engine's first block lies, and where the second file's stop lies.
    constexpr int32 kRestartFrame = 6000;
    constexpr int32 kEndFrame = 8000;
    ring->count = 2000;
    start(0.0);
    writeAll();
    ring->count = kOverloadFrame;
    root->applyPendingResumes();
    while (root->isSuspended()) root->resume();
    root->setOverloadStop();
    const std::string firstPath = filePath();
    channel->splitRecording(kSplitFrame / kRate);
    ASSERT_TRUE(channel->isRecording());
    const std::string secondPath = filePath();
    ASSERT_NE(firstPath, secondPath);

    // The mixer's restart: the ring goes on after a gap of what the engine did not capture.
    root->suspend();
    root->resume();
    ASSERT_FALSE(root->isOverloadStopped());
    ring->gapStart = kOverloadFrame;
    ring->gapEnd = kRestartFrame;
    ring->first = 2000;
    ring->count = kEndFrame - 2000;
    writeAll();
    channel->requestStop(kEndFrame / kRate);
    channel->stopRecording(kEndFrame / kRate);
    EXPECT_EQ(channel->getAudioFlags() & PLUXAudioChannel::kRecordError, 0u)
        << utf8(channel->getLastRecordError());

    ASSERT_EQ(collector.finished.size(), 2u);
    EXPECT_DOUBLE_EQ(collector.finished[0].end, kSplitFrame / kRate);
    EXPECT_DOUBLE_EQ(collector.finished[1].end, kEndFrame / kRate);
    struct FileCase {
        const char* name;
        const std::string& path;
        int64 firstFrame; // the stream position of the file's first frame
        int64 frames;
    };
    const FileCase files[] = {
        {"beforeTheSplit", firstPath, 0, kSplitFrame},
        {"afterTheSplit", secondPath, kSplitFrame, kEndFrame - kSplitFrame},
    };
    for (const FileCase& file : files) {
        SCOPED_TRACE(file.name);
        const std::vector<float> samples = readFloatTake(file.path);
        ASSERT_EQ(int64(samples.size()), file.frames);
        int64 wrong = 0;
        for (int64 f = 0; f < file.frames; ++f) {
            const int64 position = file.firstFrame + f;
            const bool captured = position < kOverloadFrame || position >= kRestartFrame;
            if (samples[size_t(f)] != (captured ? scriptedSample(position, 0) : 0.f)) ++wrong;
        }
        EXPECT_EQ(wrong, 0)
            << "samples that are neither their stream position nor the silence of the overload";
    }
}

} // namespace
