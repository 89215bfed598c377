// The stream cache: which range the ring holds after fills, extensions and prefetches, what a
// read finds, how the source's results are taken, and a reader racing the loaders.
#include "sequencer/audio/graph/disk/pluxstreamcache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Sample k of channel c at position p: a value no other position or channel has.
float cacheSampleAt(int32 channel, int64 position) {
    return static_cast<float>((channel + 1) * 1000000 + position);
}

// A source of those samples; a result other than success can be forced for the next reads.
class CountingCacheSource : public PluxStreamCache::Source {
public:
    int32 read(int64 position, int32 frames, int32 channels, float* const* targets) override {
        reads.fetch_add(1, std::memory_order_relaxed);
        if (forced != 0) {
            const int32 result = forced;
            if (forcedTimes > 0 && --forcedTimes == 0) forced = 0;
            return result;
        }
        for (int32 c = 0; c < channels; ++c)
            for (int32 k = 0; k < frames; ++k) {
                // One sample at a time, as a slow decoder writes: a reader copying the same
                // stretch meanwhile would see old and new samples mixed.
                std::atomic_ref<float>(targets[c][k])
                    .store(cacheSampleAt(c, position + k), std::memory_order_relaxed);
            }
        return frames;
    }
    bool prefetch(int64 start, int64 end, bool alignToEnd, bool crossfade) override {
        ++prefetches;
        return cache && cache->prefetch(start, end, alignToEnd, crossfade);
    }
    int64 getOffset() override { return offset; }

    void force(int32 result, int32 times) {
        forced = result;
        forcedTimes = times;
    }

    PluxStreamCache* cache = nullptr;
    std::atomic<int32> reads{0};
    int32 prefetches = 0;
    int64 offset = 0;
    int32 forced = 0;
    int32 forcedTimes = 0;
};

struct Range {
    int64 start;
    int64 end;
};

Range rangeOf(const PluxStreamCache& cache) {
    Range range{};
    cache.getCurrentRange(range.start, range.end);
    return range;
}

// Reads [start, end) of both channels and checks every sample; an empty text when all match.
std::string readAndCheck(PluxStreamCache& cache, int64 start, int64 end, bool& read) {
    const size_t frames = static_cast<size_t>(std::max<int64>(end - start, 0));
    std::vector<float> left(frames + 1, -1.0f);
    std::vector<float> right(frames + 1, -1.0f);
    float* targets[] = {left.data(), right.data()};
    read = cache.read(start, end, targets);
    if (!read) return std::string();
    for (size_t k = 0; k < frames; ++k) {
        if (left[k] != cacheSampleAt(0, start + int64(k)) || right[k] != cacheSampleAt(1, start + int64(k)))
            return "wrong sample at " + std::to_string(start + int64(k));
    }
    return std::string();
}

class CacheFixture : public ::testing::Test {
protected:
    CacheFixture() : cache(&source) {
        source.cache = &cache;
        cache.resize(2, 4096);
    }

    bool reads(int64 start, int64 end) {
        bool read = false;
        const std::string wrong = readAndCheck(cache, start, end, read);
        EXPECT_TRUE(wrong.empty()) << wrong;
        return read;
    }

    CountingCacheSource source;
    PluxStreamCache cache;
};

} // namespace

TEST(PluxStreamCacheGeometry, resizeKeepsWhatANegativeArgumentLeavesAndRefusesTooManyChannels) {
    struct Case {
        const char* name;
        int32 channels;
        int32 capacity;
        int32 expectChannels;
        int32 expectCapacity;
        bool kept;
    };
    const Case cases[] = {
        {"a new capacity only", -1, 8192, 2, 8192, false},
        {"a new channel count only", 4, -1, 4, 4096, false},
        {"both unchanged", 2, 4096, 2, 4096, true},
        {"both kept", -1, -1, 2, 4096, true},
        {"more channels than a cache holds", 17, 4096, 0, 4096, false},
        {"nothing", 0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountingCacheSource source;
        PluxStreamCache cache(&source);
        EXPECT_EQ(cache.getCrossfadeMax(), 441);
        ASSERT_TRUE(cache.resize(2, 4096));
        ASSERT_TRUE(cache.fill(0, 1000));
        EXPECT_TRUE(cache.resize(c.channels, c.capacity));
        EXPECT_EQ(cache.getChannelCount(), c.expectChannels);
        EXPECT_EQ(cache.getCapacity(), c.expectCapacity);
        EXPECT_EQ(cache.isRangeLoaded(0, 1000), c.kept) << "a resize clears the records";
        EXPECT_EQ(cache.getReadIndex(), 0);
    }
}

TEST_F(CacheFixture, aReadSucceedsOnlyWhollyInsideTheCurrentRecord) {
    ASSERT_TRUE(cache.fill(0, 4096));
    const Range range = rangeOf(cache);
    EXPECT_EQ(range.start, 0);
    EXPECT_EQ(range.end, 4096);
    struct Case {
        int64 start;
        int64 end;
        bool ok;
    };
    const Case cases[] = {
        {1000, 1512, true}, {0, 4096, true},   {4000, 4096, true},  {4000, 4200, false}, {-10, 10, false},
        {500, 500, false},  {600, 500, false}, {4096, 4100, false}, {0, 4097, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end));
        EXPECT_EQ(reads(c.start, c.end), c.ok);
    }
    EXPECT_TRUE(cache.isRangeLoaded(100, 200));
    EXPECT_TRUE(cache.isRangeLoaded(100, 200, true, true));
    EXPECT_FALSE(cache.isRangeLoaded(4000, 4200));
    EXPECT_FALSE(cache.isRangeLoaded(200, 200));
}

TEST_F(CacheFixture, fillsExtendTheRangeForwardsAndBackwardsOrReplaceIt) {
    struct Step {
        int64 start;
        int64 end;
        Range expected;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"forwards within the ring", {{0, 1000, {0, 1000}}, {1000, 3000, {0, 3000}}}},
        {"forwards past the free space keeps the last capacity samples",
         {{0, 4096, {0, 4096}}, {4096, 5096, {1000, 5096}}, {5096, 9000, {4904, 9000}}}},
        {"backwards", {{5000, 6000, {5000, 6000}}, {4000, 5000, {4000, 6000}}, {3000, 4000, {3000, 6000}}}},
        {"backwards past the free space", {{5000, 8000, {5000, 8000}}, {3000, 5000, {3000, 7096}}}},
        {"apart replaces", {{0, 1000, {0, 1000}}, {20000, 21000, {20000, 21000}}}},
        {"overlapping the start of the range replaces", {{0, 1000, {0, 1000}}, {500, 1500, {500, 1500}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cache.invalidate();
        for (const Step& step : c.steps) {
            SCOPED_TRACE(std::to_string(step.start) + ".." + std::to_string(step.end));
            ASSERT_TRUE(cache.fill(step.start, step.end));
            const Range range = rangeOf(cache);
            EXPECT_EQ(range.start, step.expected.start);
            EXPECT_EQ(range.end, step.expected.end);
            // Every sample of the range reads back, across the wrap of the ring.
            for (int64 at = range.start; at < range.end; at += 1000)
                EXPECT_TRUE(reads(at, std::min(at + 1000, range.end)));
        }
    }
}

TEST_F(CacheFixture, fillsAreRefusedOutsideWhatTheRingCanTake) {
    EXPECT_FALSE(cache.fill(100, 50)) << "an end before the start";
    EXPECT_FALSE(cache.fill(0, 4097)) << "longer than the ring";
    PluxStreamCache empty(&source);
    EXPECT_FALSE(empty.fill(0, 10)) << "no ring";
    PluxStreamCache sourceless;
    sourceless.resize(2, 4096);
    EXPECT_FALSE(sourceless.fill(0, 10)) << "no source";
    EXPECT_FALSE(sourceless.requestPrefetch(0, 10, false, false));
    EXPECT_EQ(sourceless.getSourceOffset(), 0);
}

// Data that is not there now leaves the cached range as it was; any other failure empties it.
TEST_F(CacheFixture, aSourceFailureKeepsTheRangeOnlyWhenTheDataIsMerelyNotAvailable) {
    struct Case {
        const char* name;
        int32 result;
        bool kept;
    };
    const Case cases[] = {
        {"not available now", PluxStreamCache::kNotAvailable, true},
        {"try again", PluxStreamCache::kTryAgain, false},
        {"another error", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cache.invalidate();
        ASSERT_TRUE(cache.fill(0, 1000));
        source.force(c.result, 1);
        EXPECT_FALSE(cache.fill(1000, 2000));
        EXPECT_EQ(cache.isRangeLoaded(0, 1000), c.kept);
        EXPECT_EQ(reads(0, 1000), c.kept);
    }
}

TEST_F(CacheFixture, aPrefetchStoresAtMostHalfTheRingBehindTheReader) {
    struct Case {
        const char* name;
        int64 start;
        int64 end;
        bool alignToEnd;
        Range expected;
    };
    const Case cases[] = {
        {"8192 samples into a ring of 4096", 10000, 18192, false, {10000, 12048}},
        {"aligned to its end", 10000, 18192, true, {16144, 18192}},
        {"a short one", 100, 600, false, {100, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cache.invalidate();
        ASSERT_TRUE(cache.fill(0, 4096));
        ASSERT_TRUE(reads(3000, 3100));
        EXPECT_EQ(cache.getReadIndex(), 3000);
        ASSERT_TRUE(cache.requestPrefetch(c.start, c.end, c.alignToEnd, false));
        const Range range = rangeOf(cache);
        EXPECT_EQ(range.start, c.expected.start);
        EXPECT_EQ(range.end, c.expected.end);
        EXPECT_EQ(cache.getCurrentRecord().startIndex, 3000 - 2048);
        EXPECT_TRUE(reads(range.start, range.end));
    }
    EXPECT_EQ(source.prefetches, 3);
}

TEST_F(CacheFixture, aPrefetchToldToTryAgainRetriesOnlyWithTheRefillCrossfade) {
    for (bool crossfade : {false, true}) {
        SCOPED_TRACE(crossfade ? "switch on" : "switch off");
        PluxStreamCache::setRefillCrossfade(crossfade);
        cache.invalidate();
        ASSERT_TRUE(cache.fill(0, 1000));
        source.force(PluxStreamCache::kTryAgain, 1);
        EXPECT_EQ(cache.prefetch(2000, 3000, false, false), crossfade);
        EXPECT_EQ(cache.isRangeLoaded(2000, 3000), crossfade);
        EXPECT_EQ(cache.isRangeLoaded(0, 1000), false);
    }
    PluxStreamCache::setRefillCrossfade(false);
}

// With the refill crossfade on, prefetched material overlapping the old range is blended in over
// the crossfade length; fills wait until the blend is done, and a read outside the overlap ends
// it at once.
TEST_F(CacheFixture, aPrefetchedRangeIsBlendedInAndBlocksFillsUntilTheBlendEnds) {
    PluxStreamCache::setRefillCrossfade(true);
    cache.resize(-1, 8192);
    ASSERT_TRUE(cache.fill(0, 4000));
    ASSERT_TRUE(reads(2000, 2064));
    ASSERT_TRUE(cache.prefetch(2000, 6000, false, true));
    const PluxStreamCache::RangeRecord record = cache.getCurrentRecord();
    // (4000 - 8192 / 8) limited to 441.
    EXPECT_EQ(record.crossfadeLength, 441);
    EXPECT_EQ(record.crossfadeLeft, 441);
    EXPECT_FALSE(cache.fill(6000, 7000)) << "a fill waits for the blend";
    // Old and new material are the same samples here: the blend must leave them unchanged.
    EXPECT_TRUE(reads(2000, 2400));
    EXPECT_EQ(cache.getCurrentRecord().crossfadeLeft, 41);
    EXPECT_TRUE(reads(4100, 4200)) << "outside the overlap";
    EXPECT_EQ(cache.getCurrentRecord().crossfadeLeft, 0);
    EXPECT_TRUE(cache.fill(6000, 7000));
    PluxStreamCache::setRefillCrossfade(false);
}

TEST_F(CacheFixture, aReadThatFailsCancelsAPendingCrossfade) {
    PluxStreamCache::setRefillCrossfade(true);
    ASSERT_TRUE(cache.fill(0, 4000));
    ASSERT_TRUE(reads(3000, 3064));
    ASSERT_TRUE(cache.prefetch(3000, 5000, false, true));
    ASSERT_GT(cache.getCurrentRecord().crossfadeLeft, 0);
    EXPECT_FALSE(reads(100, 200));
    EXPECT_EQ(cache.getCurrentRecord().crossfadeLeft, 0);
    PluxStreamCache::setRefillCrossfade(false);
}

TEST_F(CacheFixture, theOwnerSetsTheFileCountAndTheSourceGivesTheOffset) {
    EXPECT_EQ(cache.getFileCount(), 0) << "the preloader skips a cache without files";
    cache.setFileCount(3);
    EXPECT_EQ(cache.getFileCount(), 3);
    cache.setFileCount(-2);
    EXPECT_EQ(cache.getFileCount(), 0);
    source.offset = 441;
    EXPECT_EQ(cache.getSourceOffset(), 441);
}

// The audio thread reads the oldest stretch of the range while a loader extends the full ring
// forwards, which writes over exactly that stretch. Every read must give the cached samples or
// fail: a read that succeeds with samples of the newer fill (or a mix) is the fault.
TEST(PluxStreamCacheRace, aReadGetsTheCachedSamplesOrFailsNeverOnesAFillIsWriting) {
    CountingCacheSource source;
    PluxStreamCache cache(&source);
    constexpr int32 kCapacity = 2048;
    constexpr int32 kStep = 256;
    ASSERT_TRUE(cache.resize(2, kCapacity));
    ASSERT_TRUE(cache.fill(0, kCapacity));

    std::atomic<bool> stop{false};
    std::atomic<int64> goodReads{0};
    std::string wrong;
    std::thread reader([&] {
        std::vector<float> left(kStep);
        std::vector<float> right(kStep);
        float* targets[] = {left.data(), right.data()};
        while (!stop.load(std::memory_order_acquire) && wrong.empty()) {
            int64 start = 0;
            int64 end = 0;
            cache.getCurrentRange(start, end);
            if (end - start < kStep) continue;
            if (!cache.read(start, start + kStep, targets)) continue;
            for (int32 k = 0; k < kStep && wrong.empty(); ++k)
                if (left[k] != cacheSampleAt(0, start + k) || right[k] != cacheSampleAt(1, start + k))
                    wrong = "position " + std::to_string(start + k) + " held another sample";
            goodReads.fetch_add(1, std::memory_order_relaxed);
        }
    });
    int64 end = kCapacity;
    for (int32 i = 0; i < 20000 && wrong.empty(); ++i) {
        ASSERT_TRUE(cache.fill(end, end + kStep));
        end += kStep;
    }
    stop.store(true, std::memory_order_release);
    reader.join();
    EXPECT_TRUE(wrong.empty()) << wrong;
}

// The same, step by step: the loader's source has written half of a stretch that holds the oldest
// samples of the current range when the audio thread reads them. The read must fail (the samples
// are being replaced); it must not hand out the half-new stretch as the cached one.
TEST(PluxStreamCacheRace, aReadOfTheStretchAFillIsWritingFails) {
    class HalfwaySource : public CountingCacheSource {
    public:
        int32 read(int64 position, int32 frames, int32 channels, float* const* targets) override {
            if (!pause) return CountingCacheSource::read(position, frames, channels, targets);
            const int32 half = frames / 2;
            CountingCacheSource::read(position, half, channels, targets);
            std::unique_lock<std::mutex> guard(mutex);
            halfway = true;
            changed.notify_all();
            // Generous: the reader only has to make one call.
            changed.wait_for(guard, std::chrono::seconds(30), [&] { return readerDone; });
            float* rest[PluxStreamCache::kMaxChannels];
            for (int32 c = 0; c < channels; ++c) rest[c] = targets[c] + half;
            return half + CountingCacheSource::read(position + half, frames - half, channels, rest);
        }
        bool pause = false;
        bool halfway = false;
        bool readerDone = false;
        std::mutex mutex;
        std::condition_variable changed;
    };
    HalfwaySource source;
    PluxStreamCache cache(&source);
    ASSERT_TRUE(cache.resize(2, 1024));
    ASSERT_TRUE(cache.fill(0, 1024));
    source.pause = true;
    // Extends the full ring forwards: writes over the ring frames of positions 0 .. 255.
    std::thread loader([&] { EXPECT_TRUE(cache.fill(1024, 1280)); });
    {
        std::unique_lock<std::mutex> guard(source.mutex);
        ASSERT_TRUE(source.changed.wait_for(guard, std::chrono::seconds(30), [&] { return source.halfway; }));
    }
    bool read = false;
    const std::string wrong = readAndCheck(cache, 0, 256, read);
    EXPECT_FALSE(read) << "the stretch a fill is writing was read";
    EXPECT_TRUE(wrong.empty()) << wrong;
    {
        std::lock_guard<std::mutex> guard(source.mutex);
        source.readerDone = true;
    }
    source.changed.notify_all();
    loader.join();
    EXPECT_TRUE(readAndCheck(cache, 256, 1280, read).empty());
    EXPECT_TRUE(read) << "the extended range reads once the fill is done";
}

// A resize frees the ring: it must wait for a read under way and make later reads fail cleanly.
TEST(PluxStreamCacheRace, aResizeNeverFreesTheRingUnderARead) {
    CountingCacheSource source;
    PluxStreamCache cache(&source);
    ASSERT_TRUE(cache.resize(2, 4096));
    std::atomic<bool> stop{false};
    std::string wrong;
    std::thread reader([&] {
        std::vector<float> left(512);
        std::vector<float> right(512);
        float* targets[] = {left.data(), right.data()};
        while (!stop.load(std::memory_order_acquire)) {
            if (!cache.read(0, 512, targets)) continue;
            for (int32 k = 0; k < 512 && wrong.empty(); ++k)
                if (left[k] != cacheSampleAt(0, k)) wrong = "a read after the resize found another sample";
        }
    });
    for (int32 i = 0; i < 2000; ++i) {
        ASSERT_TRUE(cache.resize(2, i % 2 == 0 ? 8192 : 4096));
        ASSERT_TRUE(cache.fill(0, 1024));
    }
    stop.store(true, std::memory_order_release);
    reader.join();
    EXPECT_TRUE(wrong.empty()) << wrong;
}
