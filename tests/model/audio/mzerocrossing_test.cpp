// The zero crossing nearest to a position: silence, a quiet hum, crossings on either side, both
// ends of the stream and a stream that cannot be read.
#include "sequencer/model/audio/mzerocrossing.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class MemorySource : public ZeroCrossingSource {
public:
    MemorySource(std::vector<int16> samples, int32 channels)
        : samples(std::move(samples)), channels(channels) {}
    int64 getFrameCount() override { return int64(samples.size()) / channels; }
    int32 getChannelCount() override { return channels; }
    int64 readFrames(int64 position, int32 frames, int16* out) override {
        if (failing || position < 0) return -1;
        const int64 available = std::min<int64>(frames, getFrameCount() - position);
        for (int64 i = 0; i < available * channels; i++) out[i] = samples[size_t(position * channels + i)];
        return available + overclaim;
    }

    std::vector<int16> samples;
    int32 channels;
    bool failing = false;
    // Frames claimed read beyond those written out.
    int64 overclaim = 0;
};

// 100 mono frames of 500 with the given frames negative.
std::vector<int16> loudWithNegativeAt(std::initializer_list<int> frames) {
    std::vector<int16> samples(100, 500);
    for (int frame : frames) samples[size_t(frame)] = -500;
    return samples;
}

TEST(ZeroCrossingTest, findsTheNearestCrossingOnEitherSide) {
    struct Case {
        const char* name;
        std::vector<int16> samples;
        int64 position;
        int64 expected;
    } cases[] = {
        // Forward: negative at 51 and 52, back up at 53. Backward: negative at 44, so the
        // crossing lies after 44.
        {"later one nearer", loudWithNegativeAt({51, 52, 44}), 50, 53},
        {"tie goes back", loudWithNegativeAt({51, 52, 46}), 50, 47},
        // Without a crossing ahead the search gives up, as at the end of the stream.
        {"only behind", loudWithNegativeAt({40}), 50, 50},
        {"nothing either side", loudWithNegativeAt({}), 50, 50},
        {"an exact zero ahead",
         [] {
             auto s = loudWithNegativeAt({});
             s[52] = 0;
             return s;
         }(),
         50, 52},
        // At frame 0 nothing lies behind: the position is its own nearest edge.
        {"at the start", loudWithNegativeAt({3, 4}), 0, 0},
        {"at the end", loudWithNegativeAt({10}), 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySource source(c.samples, 1);
        EXPECT_EQ(ZeroCrossing::find(source, c.position), c.expected);
    }
}

TEST(ZeroCrossingTest, silenceAHumAndUnreadableStreamsGiveThePositionItself) {
    MemorySource silent(std::vector<int16>(20000, 0), 2);
    EXPECT_EQ(ZeroCrossing::find(silent, 7000), 7000);

    std::vector<int16> hum(20000);
    for (size_t i = 0; i < hum.size(); i++) hum[i] = int16(10 + int(i % 3));
    MemorySource humming(hum, 2);
    EXPECT_EQ(ZeroCrossing::find(humming, 5000), 5000);

    MemorySource failing(loudWithNegativeAt({51, 52}), 1);
    failing.failing = true;
    EXPECT_EQ(ZeroCrossing::find(failing, 50), 50);

    MemorySource outside(loudWithNegativeAt({51, 52}), 1);
    EXPECT_EQ(ZeroCrossing::find(outside, 500), 500);
    EXPECT_EQ(ZeroCrossing::find(outside, -5), -5);
}

TEST(ZeroCrossingTest, readsAcrossBlocks) {
    // A crossing 5000 frames ahead of a position 6000 frames into a stream of 20000 frames.
    std::vector<int16> samples(20000, 500);
    samples[11000] = -500;
    MemorySource source(samples, 1);
    EXPECT_EQ(ZeroCrossing::find(source, 6000), 11001);
}

TEST(ZeroCrossingTest, aSourceClaimingMoreFramesThanAskedIsReadOnlyAsFarAsAsked) {
    // The claimed frames beyond the block are never looked at: nothing lies ahead.
    MemorySource source(loudWithNegativeAt({}), 1);
    source.overclaim = 100000;
    EXPECT_EQ(ZeroCrossing::find(source, 50), 50);
}

} // namespace
