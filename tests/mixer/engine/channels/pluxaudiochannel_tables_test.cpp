// Where a split of a running take falls: on the frame nearest the split time (a stop rounds up,
// a split rounds to the nearest frame), and the next file begins on exactly that frame. And what
// monitoring does on a channel without a track operator.
#include "sequencer/mixer/engine/channels/pluxaudiochannel.h"
#include "tests/mixer/engine/channels/audiochanneltesting.h"

#include <gtest/gtest.h>

namespace {

// The first and last sample of a take file carry the stream positions it should span.
void expectSpan(const std::vector<float>& samples, int64 firstPosition, int64 frames) {
    ASSERT_EQ(static_cast<int64>(samples.size()), frames);
    EXPECT_EQ(samples.front(), scriptedSample(firstPosition, 0)) << "first frame";
    EXPECT_EQ(samples.back(), scriptedSample(firstPosition + frames - 1, 0)) << "last frame";
}

} // namespace

TEST_F(AudioChannelRecordingTest, SplitBetweenTwoFramesFallsOnTheNearestOne) {
    struct Case {
        const char* what;
        double splitFrame; // the split time in frames since the take's first frame
        int64 firstFileFrames;
    };
    const Case cases[] = {
        {"on a frame", 2500.0, 2500},
        {"nearer the earlier frame", 2500.4, 2500},
        {"nearer the later frame", 2500.6, 2501},
        {"half way goes to the later frame", 2500.5, 2501},
        {"just after a frame", 2500.01, 2500},
    };
    constexpr int64 kStopFrame = 4000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        collector.finished.clear();
        ring->count = 2000;
        start(0.0);
        channel->writeRecordedAudio();
        const std::string firstPath = filePath();
        ring->count = static_cast<int32>(kStopFrame);
        channel->splitRecording(c.splitFrame / kRate);
        const std::string secondPath = filePath();
        ASSERT_NE(firstPath, secondPath);
        writeAll();
        channel->requestStop(kStopFrame / kRate);
        channel->stopRecording(kStopFrame / kRate);
        expectSpan(readFloatTake(firstPath), 0, c.firstFileFrames);
        expectSpan(readFloatTake(secondPath), c.firstFileFrames, kStopFrame - c.firstFileFrames);
        ASSERT_EQ(collector.finished.size(), 2u);
        EXPECT_NEAR(collector.finished[0].end, c.firstFileFrames / kRate, 1e-9);
        EXPECT_NEAR(collector.finished[1].start, c.firstFileFrames / kRate, 1e-9) << "where the first ends";
        EXPECT_DOUBLE_EQ(collector.finished[1].offset, 0.0) << "no pre-record in the second file";
        std::remove(firstPath.c_str());
        std::remove(secondPath.c_str());
    }
}

// Monitoring asked of a channel that has no track operator yet (values only): the values and the
// flag follow the request, but the call says the signal could not be switched.
TEST(AudioChannelMonitoring, WithoutATrackOperatorTheValuesFollowButTheCallFails) {
    auto* channel = new PLUXAudioChannel;
    ASSERT_EQ(channel->getTrackOperator(), nullptr);
    for (const bool on : {true, false, true}) {
        SCOPED_TRACE(on ? "on" : "off");
        EXPECT_FALSE(channel->setMonitoring(on));
        EXPECT_EQ((channel->getAudioFlags() & PLUXAudioChannel::kInputMonitoring) != 0, on);
        EXPECT_EQ(channel->getMonitorMode(), on ? 1 : 0);
    }
    channel->release();
}
