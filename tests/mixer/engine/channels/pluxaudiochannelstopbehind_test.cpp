// A stop told after the writer passed it: the transport stops at its position "now", while the
// disk writer has already written what the ring held beyond it. The file must end on the stop's
// frame all the same, its header telling exactly those frames, and no frame after the stop may
// go in later.
#include "tests/mixer/engine/channels/audiochanneltesting.h"
#include "tests/support/audiochunkwalk.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

struct StopBehindCase {
    const char* name;
    int32 written;    // frames the writer wrote before the stop was told
    int32 ringAfter;  // frames the ring holds when the stop comes
    double stopFrame; // the stop, in frames after the take's start
    int64 fileFrames; // what the file holds afterwards
};

} // namespace

TEST_F(AudioChannelRecordingTest, StopBehindTheWrittenFramesCutsTheFileBackToTheStop) {
    const StopBehindCase cases[] = {
        // Between two frames: the file ends on the next one, as for a stop ahead of the writer.
        {"insideTheLastWrite", 5000, 8000, 3000.5, 3001},
        // More than one write (of at most 65536 frames) lies past the stop.
        {"severalWritesPastTheStop", 70000, 70000, 20000.0, 20000},
        // Nothing to cut; what the ring holds beyond the stop stays out.
        {"onTheLastWrittenFrame", 3000, 6000, 3000.0, 3000},
    };
    for (const StopBehindCase& c : cases) {
        SCOPED_TRACE(c.name);
        collector.finished.clear();
        collector.framesHeard = 0;
        ring->first = 0;
        ring->count = c.written;
        start(0.0);
        writeAll();
        ASSERT_EQ(channel->getRecordedFrames(), c.written);
        const std::string path = filePath();
        ring->count = c.ringAfter;
        const double stop = c.stopFrame / kRate;
        channel->requestStop(stop);
        channel->stopRecording(stop);
        EXPECT_FALSE(channel->isRecording());
        EXPECT_EQ(channel->getAudioFlags() & PLUXAudioChannel::kRecordError, 0u);
        ASSERT_EQ(collector.finished.size(), 1u);
        EXPECT_DOUBLE_EQ(collector.finished[0].end, stop) << "the take ends at the stop";
        EXPECT_EQ(collector.framesHeard, c.fileFrames) << "the overview keeps no frame after the stop";
        {
            SCOPED_TRACE("the program's reader");
            expectStreamFrames(readFloatTake(path), 0, c.fileFrames);
        }
        AudioChunkWalk walk;
        ASSERT_TRUE(walkAudioChunks(path, walk));
        EXPECT_EQ(walk.frames(), c.fileFrames) << "the header tells the frames up to the stop";
        const AudioChunk* data = walk.find("data");
        ASSERT_NE(data, nullptr);
        EXPECT_GE(walk.fileLength, data->payload + data->size);
        if (walk.chunks.back().id == "data") {
            EXPECT_EQ(walk.fileLength, data->payload + data->size)
                << "no frame after the stop is left on disk";
        }
    }
}

// A stop before the take's first frame leaves nothing of it: the file goes.
TEST_F(AudioChannelRecordingTest, StopBehindEveryWrittenFrameLeavesNoFile) {
    ring->count = 2000;
    start(1000.0 / kRate);
    writeAll();
    ASSERT_GT(channel->getRecordedFrames(), 0);
    const std::string path = filePath();
    const double stop = 500.0 / kRate;
    channel->requestStop(stop);
    channel->stopRecording(stop);
    EXPECT_EQ(channel->getAudioFlags() & PLUXAudioChannel::kRecordError, 0u);
    FILE* left = std::fopen(path.c_str(), "rb");
    EXPECT_EQ(left, nullptr) << path << " is still there";
    if (left) std::fclose(left);
}

// An engine change ends the takes at the end of what the ring captured (on the timeline: the
// ring's end less the clock offset): a stop there keeps every frame captured, also those not yet
// written.
TEST_F(AudioChannelRecordingTest, StopAtTheCapturedEndKeepsEveryCapturedFrame) {
    struct Case {
        const char* name;
        int64 origin; // the ring's clock offset
        int32 written;
        int32 captured;
    };
    const Case cases[] = {
        {"allWritten", 0, 4000, 4000},
        {"capturedBeyondTheWrites", 0, 4000, 9000},
        {"withAClockOffset", 300, 4000, 9000},
    };
    double end = 0.0;
    EXPECT_FALSE(channel->getCapturedEndTime(end)) << "no take, no captured end";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ring->origin = c.origin;
        ring->first = 0;
        ring->count = c.written;
        start(0.0);
        writeAll();
        const std::string path = filePath();
        ring->count = c.captured;
        ASSERT_TRUE(channel->getCapturedEndTime(end));
        EXPECT_DOUBLE_EQ(end, double(c.captured - c.origin) / kRate);
        channel->requestStop(end);
        channel->stopRecording(end);
        // The file starts at the ring position of time 0, the clock offset.
        expectStreamFrames(readFloatTake(path), c.origin, c.captured - c.origin);
    }
    ring->origin = 0;
}
