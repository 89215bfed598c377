// What every cycle leaves behind on the dummy device: a playback buffer the program wrote is
// played once and then reads as silence, so a block in which the program writes nothing plays
// silence instead of the last block again; and the audio thread carries the realtime mark from
// its first cycle on.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "components/halyx/core/spscring.h"
#include "components/halyx/dummy/dummydriver.h"
#include "sequencer/base/threads/frealtimethread.h"

using namespace halyx;
using namespace halyx::dummy;

namespace {

constexpr int32 kPlaybackBlock = 64;

// Writes `level` into playback channel 0 on the blocks that `writes` names, and nothing on the
// others; notes whether its thread carries the realtime mark.
class SparseWriter : public ProcessClient {
public:
    SparseWriter(DummyDriver& d, std::vector<bool> writes) : d(d), writes(std::move(writes)) {}

    int32 onAudioBlock(int64, int64) override {
        const int32 b = block.load(std::memory_order_relaxed);
        if (b < static_cast<int32>(writes.size()) && writes[b]) {
            float* out = d.getChannel(kPlayback, 0)->getBuffer();
            for (int32 f = 0; f < kPlaybackBlock; ++f) out[f] = 0.5f;
        }
        if (!FRealtimeThread::isMarked()) unmarkedBlocks.fetch_add(1, std::memory_order_relaxed);
        block.store(b + 1, std::memory_order_release);
        return 0;
    }

    DummyDriver& d;
    std::vector<bool> writes;
    std::atomic<int32> block{0};
    std::atomic<int32> unmarkedBlocks{0};
};

struct PlaybackCase {
    const char* name;
    std::vector<bool> writes; // per block: the program wrote the buffer

    friend void PrintTo(const PlaybackCase& c, std::ostream* out) { *out << c.name; }
};

class PlaybackCycle : public testing::TestWithParam<PlaybackCase> {};

} // namespace

TEST_P(PlaybackCycle, playsOnlyWhatTheBlockWrote) {
    const PlaybackCase& c = GetParam();
    const int32 blocks = static_cast<int32>(c.writes.size());
    DummyDriver d;
    std::string error;
    ASSERT_TRUE(d.control().configure("in=1,out=1,block=64,speed=0", error)) << error;
    ASSERT_TRUE(d.open(error)) << error;
    SpscRing tap(1 << 16);
    d.control().setPlaybackTap(0, &tap);
    SparseWriter writer(d, c.writes);
    d.setProcessClient(&writer);
    ASSERT_TRUE(d.start());
    ASSERT_TRUE(d.control().waitForCycles(static_cast<uint64>(blocks), 10000));
    d.stop();
    d.setProcessClient(nullptr);
    d.control().setPlaybackTap(-1, nullptr);

    std::vector<float> played(static_cast<size_t>(blocks) * kPlaybackBlock);
    ASSERT_EQ(tap.read(played.data(), static_cast<int64>(played.size())), static_cast<int64>(played.size()));
    for (int32 b = 0; b < blocks; ++b) {
        const float expected = c.writes[b] ? 0.5f : 0.0f;
        EXPECT_EQ(played[static_cast<size_t>(b) * kPlaybackBlock], expected) << "block " << b;
        EXPECT_EQ(played[static_cast<size_t>(b) * kPlaybackBlock + kPlaybackBlock - 1], expected)
            << "block " << b;
    }
    EXPECT_EQ(writer.unmarkedBlocks.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Writes, PlaybackCycle,
    testing::Values(PlaybackCase{"onceThenNothing", {true, false, false, false}},
                    PlaybackCase{"everyOtherBlock", {true, false, true, false, true, false}},
                    PlaybackCase{"afterSilence", {false, false, true, true, false}}),
    [](const testing::TestParamInfo<PlaybackCase>& info) { return std::string(info.param.name); });

TEST(RealtimeMark, leavesTheTestThreadUnmarked) {
    EXPECT_FALSE(FRealtimeThread::isMarked());
}
