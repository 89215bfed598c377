// A take through the whole path a recording uses: the dummy device at 96 kHz and four times
// realtime delivers 64 identity channels for 10 s of audio; the process callback hands each
// block to a writer thread through an SPSC ring; the writer writes one raw float file per
// channel; the checker then reads every file back and finds no gap, duplicate or swap.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <unistd.h>
#include <vector>

#include "components/halyx/core/spscring.h"
#include "components/halyx/dummy/dummydriver.h"
#include "components/halyx/testsig/checker.h"

using namespace halyx;

namespace {

constexpr int32 kChannels = 64;
constexpr int32 kTakeBlock = 256;
constexpr int64 kFrames = 96000 * 10;

class RingClient : public ProcessClient {
public:
    RingClient(Driver& d, SpscRing& ring) : d(d), ring(ring), block(kChannels * kTakeBlock) {}
    int32 onAudioBlock(int64, int64 position) override {
        if (first.load(std::memory_order_relaxed) < 0) first.store(position, std::memory_order_relaxed);
        for (int32 c = 0; c < kChannels; ++c)
            std::copy_n(d.getChannel(kCapture, c)->getBuffer(), kTakeBlock, &block[c * kTakeBlock]);
        if (!ring.write(block.data(), static_cast<int64>(block.size()))) overruns.fetch_add(1);
        blocks.fetch_add(1, std::memory_order_release);
        return 0;
    }
    Driver& d;
    SpscRing& ring;
    std::vector<float> block;
    std::atomic<int64> blocks{0};
    std::atomic<int64> overruns{0};
    std::atomic<int64> first{-1};
};

} // namespace

TEST(IdentityTake, sixtyFourChannelsAtFourTimesRealtimeArriveWhole) {
    namespace fs = std::filesystem;
    // Memory-backed where the system has it: the test is about the device path, not the disk.
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    const fs::path dir = base / ("halyx-take-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // The files are large: they go whatever the outcome.
    struct RemoveDir {
        fs::path path;
        ~RemoveDir() {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    } cleanup{dir};

    dummy::DummyDriver d;
    std::string error;
    // 512 periods of FIFO: 341 ms of slack at four times realtime, so that a loaded machine's
    // timer jitter cannot drop a period (a drop would show as a gap, correctly).
    ASSERT_TRUE(d.control().configure("in=64,out=2,rate=96000,block=256,speed=4,periods=512", error))
        << error;
    ASSERT_TRUE(d.open(error)) << error;
    // Two seconds of audio in the ring: the writer shares the processors with whatever else
    // runs, and a take must not depend on it never pausing.
    SpscRing ring(static_cast<int64>(kChannels) * kTakeBlock * 3000);
    RingClient client(d, ring);

    std::atomic<bool> done{false};
    int64 written = 0;
    std::thread writer([&] {
        std::vector<FILE*> files;
        for (int32 c = 0; c < kChannels; ++c)
            files.push_back(std::fopen((dir / (std::to_string(c) + ".raw")).c_str(), "wb"));
        std::vector<float> block(kChannels * kTakeBlock);
        for (;;) {
            const bool last = done.load(std::memory_order_acquire);
            while (ring.readable() >= static_cast<int64>(block.size())) {
                ring.read(block.data(), static_cast<int64>(block.size()));
                for (int32 c = 0; c < kChannels; ++c)
                    std::fwrite(&block[c * kTakeBlock], sizeof(float), kTakeBlock, files[c]);
                written += kTakeBlock;
            }
            if (last) break;
            usleep(2000);
        }
        for (FILE* f : files) std::fclose(f);
    });

    d.setProcessClient(&client);
    ASSERT_TRUE(d.start());
    while (client.blocks.load() * kTakeBlock < kFrames && d.isRunning()) usleep(10000);
    d.stop();
    d.setProcessClient(nullptr);
    done.store(true, std::memory_order_release);
    writer.join();

    EXPECT_EQ(client.overruns.load(), 0);
    EXPECT_EQ(d.control().getXruns(), 0u);
    EXPECT_EQ(client.first.load(), 0);
    ASSERT_GE(written, kFrames);
    std::vector<float> data(written);
    for (int32 c = 0; c < kChannels; ++c) {
        FILE* f = std::fopen((dir / (std::to_string(c) + ".raw")).c_str(), "rb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fread(data.data(), sizeof(float), written, f), static_cast<size_t>(written));
        std::fclose(f);
        testsig::Checker checker(c, 0, 24);
        checker.feed(data.data(), written);
        const testsig::Checker::Report& r = checker.finish();
        EXPECT_EQ(r.faults, 0) << checker.describe();
        EXPECT_EQ(r.length, written);
    }
}
