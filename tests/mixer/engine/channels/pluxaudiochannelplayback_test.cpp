// An audio channel's track playback: reading the track's events for the cache (gaps, clips of
// other widths), the block the track operator asks for, when the cache reloads, scrubbing, and
// the preload thread folding a looped track while the main thread moves the loop.
#include "sequencer/audio/graph/disk/pluxoptrack.h"
#include "sequencer/audio/graph/disk/pluxstreamcache.h"
#include "sequencer/audio/graph/disk/pluxtrackloop.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/audiomemorystream.h"
#include "sequencer/audio/streams/audiostreamtypes.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/base/threads/freclaimer.h"
#include "sequencer/mixer/engine/channels/pluxaudiochannel.h"
#include "sequencer/model/audio/itrackchannellink.h"
#include "sequencer/model/audio/paudiosegment.h"
#include "sequencer/model/project/imixerchannel.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/project/mtrackloophandler.h"
#include "sequencer/model/time/conversion/teternaltoprojecttransformer.h"
#include "tests/mixer/engine/channelroottesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace {

constexpr double kPlaybackRate = 44100.0;

// A float clip of channels whose every sample is value.
SharedPtr<AudioMemoryStream> constantClip(int32 channels, int32 frames, float value) {
    auto clip = SharedPtr<AudioMemoryStream>::adopt(new AudioMemoryStream);
    clip->setChannelCount(static_cast<int16>(channels));
    clip->setSampleRate(static_cast<float>(kPlaybackRate));
    clip->setSampleFormat(kSampleFormatFloat);
    clip->setSampleSize(32);
    clip->setFrameCount(frames);
    std::vector<float> samples(static_cast<size_t>(frames) * static_cast<size_t>(channels), value);
    AudioStreamHandle* handle = clip->openDataStream(AudioStream::kOpenWrite);
    handle->seek(0);
    handle->write(frames, samples.data());
    return clip;
}

// The track's events in start order; the lookup answers the first whose end is at or after the
// time asked.
class EventList : public IAudioEventSource {
public:
    ~EventList() {
        for (PAudioSegment* event : events) event->release();
    }
    tresult queryInterface(const TUID&, void** obj) override {
        if (obj) *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    PAudioSegment* getEventAt(double time, AudioEventCache& cache) override {
        cache.changeCount = changeCount;
        for (PAudioSegment* event : events)
            if (event->getEnd() >= time) {
                event->addRef();
                return event;
            }
        return nullptr;
    }
    void getChangeCount(int32& reserved, int32& count) override {
        reserved = 0;
        count = changeCount;
    }
    // An event over frames [from, to) of the timeline playing clip from its frame offset.
    void add(AudioMemoryStream* clip, int64 from, int64 to, int64 offset = 0) {
        auto* event = new PAudioSegment(clip);
        event->setStart(double(from) / kPlaybackRate);
        event->setEnd(double(to) / kPlaybackRate);
        event->setOffset(double(offset) / kPlaybackRate);
        events.push_back(event);
    }
    std::vector<PAudioSegment*> events;
    int32 changeCount = 0;
};

// Play ranges the test moves: one linear range, a change count the test steps.
class Ranges : public PLUXAudioChannel::IPlayRangeProvider {
public:
    bool isValid() override { return true; }
    void getPlayRanges(int64 from, int64 to, std::vector<PLUXAudioChannel::PlayRange>& ranges) override {
        PLUXAudioChannel::PlayRange range;
        range.start = double(from);
        range.end = double(to);
        ranges.push_back(range);
    }
    int32 getChangeCount() override { return changeCount; }
    int32 changeCount = 0;
};

class AudioChannelPlaybackTest : public ChannelRootTest {
protected:
    void SetUp() override {
        ChannelRootTest::SetUp();
        channel = new PLUXAudioChannel("Audio 1", u"Audio 1", nullptr, 1, true);
        channel->setTrackSource(&events);
    }
    void TearDown() override {
        PLUXAudioChannel::setScrubSource(nullptr);
        channel->setTrackSource(nullptr);
        channel->release();
        ChannelRootTest::TearDown();
    }
    void setTrackWidth(int32 channels) {
        const ASpeakerArrangement speakers = ASpeakerArrangement::ofChannels(channels);
        ASSERT_NE(channel->getTrackOperator(), nullptr);
        channel->getTrackOperator()->setArrangements(speakers, speakers);
    }
    // readTrackAudio over [start, start + frames) into width buffers prefilled with 9.
    int32 read(int64 start, int32 frames, int32 width, std::vector<std::vector<float>>& out) {
        out.assign(static_cast<size_t>(width), std::vector<float>(static_cast<size_t>(frames), 9.f));
        std::vector<float*> buffers;
        for (auto& buffer : out) buffers.push_back(buffer.data());
        return channel->readTrackAudio(start, frames, width, buffers.data());
    }
    EventList events;
    PLUXAudioChannel* channel = nullptr;
};

// Frames no event covers are silence, and the read still delivers the whole span; an event with
// nothing to play does not stop it.
TEST_F(AudioChannelPlaybackTest, framesWithoutEventsAreSilence) {
    setTrackWidth(1);
    auto clip = constantClip(1, 1000, 0.25f);
    // An empty event is passed over without stopping the read.
    events.add(clip.get(), 50, 50);
    events.add(clip.get(), 100, 200);
    events.add(clip.get(), 250, 260);
    std::vector<std::vector<float>> out;
    ASSERT_EQ(read(0, 300, 1, out), 0);
    for (int32 f = 0; f < 300; ++f) {
        const bool inside = (f >= 100 && f < 200) || (f >= 250 && f < 260);
        EXPECT_EQ(out[0][size_t(f)], inside ? 0.25f : 0.f) << f;
    }
}

// A clip whose width differs from the channel's goes through the interleaved buffer and is
// distributed by speaker type: a six-channel clip at 0.5 on every speaker plays 0.5 on both sides
// of a stereo channel, a mono clip on both sides too.
TEST_F(AudioChannelPlaybackTest, clipsOfOtherWidthsAreDistributedBySpeaker) {
    struct Case {
        int32 clipChannels;
        ASpeakerArrangement clipSpeakers;
    } cases[] = {{6, ASpeakerArrangement(ASpeakerArrangement::k51)}, {1, ASpeakerArrangement(0)}};
    setTrackWidth(2);
    ASpeakerArrangement stereo(ASpeakerArrangement::kStereo);
    channel->getTrackOperator()->setArrangements(stereo, stereo);
    for (const Case& c : cases) {
        for (PAudioSegment* event : events.events) event->release();
        events.events.clear();
        auto clip = constantClip(c.clipChannels, 500, 0.5f);
        events.add(clip.get(), 0, 500);
        std::vector<std::vector<float>> out;
        ASSERT_EQ(read(0, 256, 2, out), 0) << c.clipChannels;
        EXPECT_GT(out[0][10], 0.f) << c.clipChannels;
        EXPECT_EQ(out[0][10], out[1][10]) << c.clipChannels;
        if (c.clipChannels == 6) {
            EXPECT_NEAR(out[0][10], 0.5f, 1e-3f);
        }
    }
}

// The track operator's block comes from the cache; a cache of fewer channels than asked clears
// every asked buffer and delivers nothing, and so does a cache of more (no buffer beyond the
// caller's is written).
TEST_F(AudioChannelPlaybackTest, aCacheOfAnotherWidthClearsTheAskedBuffers) {
    for (const int32 cacheChannels : {1, 3}) {
        channel->setupBuffers(cacheChannels, 4096);
        std::vector<float> left(64, 9.f), right(64, 9.f);
        float* buffers[2] = {left.data(), right.data()};
        EXPECT_FALSE(channel->fillTrackBuffers(0, 64, 2, buffers)) << cacheChannels;
        for (int32 i = 0; i < 64; ++i) {
            EXPECT_EQ(left[size_t(i)], 0.f);
            EXPECT_EQ(right[size_t(i)], 0.f);
        }
    }
}

// The cache filled from the events plays them to the track operator.
TEST_F(AudioChannelPlaybackTest, theCachePlaysWhatTheEventsHold) {
    setTrackWidth(1);
    auto clip = constantClip(1, 20000, 0.125f);
    events.add(clip.get(), 0, 20000);
    channel->setupBuffers(1, 8192);
    PluxStreamCache* cache = channel->getPlaybackStream();
    ASSERT_TRUE(cache->fill(0, 4096));
    std::vector<float> block(256, 9.f);
    float* buffers[1] = {block.data()};
    ASSERT_TRUE(channel->fillTrackBuffers(1024, 1280, 1, buffers));
    for (float sample : block) EXPECT_EQ(sample, 0.125f);
}

// An edit inside the cached range reloads the cache, one outside does not; a jump of playback
// (the ranges' change count) reloads the whole cache.
TEST_F(AudioChannelPlaybackTest, editsInsideTheCachedRangeAndJumpsReload) {
    setTrackWidth(1);
    auto clip = constantClip(1, 100000, 0.5f);
    events.add(clip.get(), 0, 100000);
    Ranges ranges;
    channel->setPlayRangeProvider(&ranges);
    channel->setupBuffers(1, 16384);
    PluxStreamCache* cache = channel->getPlaybackStream();
    ASSERT_TRUE(cache->fill(0, 8192));
    struct Case {
        const char* name;
        double from;
        double to;
        bool jump;
        bool reloads;
    } cases[] = {
        {"inside", 1000.0 / kPlaybackRate, 2000.0 / kPlaybackRate, false, true},
        {"outside", 50000.0 / kPlaybackRate, 60000.0 / kPlaybackRate, false, false},
        {"jump", 0.0, 0.0, true, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(cache->fill(0, 8192)) << c.name;
        if (c.jump)
            ++ranges.changeCount;
        else
            channel->invalidatePlayback(true, c.from, c.to);
        const int32 before = channel->getReloadCount();
        channel->refreshIfDirty(0, 4096, false, false);
        EXPECT_EQ(channel->getReloadCount(), before + 1) << c.name;
        int64 start = 0, end = 0;
        cache->getCurrentRange(start, end);
        // A reload replaces the range with the one asked; no reload leaves it whole.
        EXPECT_EQ(end == 8192 && start == 0, !c.reloads) << c.name;
        EXPECT_FALSE(channel->getAudioFlags() & PLUXAudioChannel::kPlaybackDirty) << c.name;
        int64 dirtyStart = 0, dirtyEnd = 0;
        channel->getDirtyRange(dirtyStart, dirtyEnd);
        EXPECT_GT(dirtyStart, dirtyEnd) << c.name;
    }
    channel->setPlayRangeProvider(nullptr);
}

// A scrub the test sets: speed, positions and ramp mode.
class Scrub : public PLUXAudioChannel::IScrubSource {
public:
    int32 getScrubState() override { return state; }
    void getScrubPositions(double& s, double& p, double& n) override {
        s = speed;
        p = position;
        n = next;
    }
    void requestScrubRefresh() override { ++refreshes; }
    int32 getScrubRamp(double& done, double& length) override {
        done = 0.0;
        length = 1.0;
        return mode;
    }
    void getScrubSpeedSteps(int32& interval, double& step) override {
        interval = 0;
        step = 0.0;
    }
    int32 state = 0;
    double speed = 1.0;
    double position = 0.0;
    double next = 0.0;
    int32 mode = 2;
    int32 refreshes = 0;
};

// While the transport scrubs, the block plays the cache at the scrub's speed: a plain ramp plays
// the cached level, mode 0 is silent, positions outside the cache are silent and ask for a
// refresh, and a block that is not scrubbed plays the cache as usual.
TEST_F(AudioChannelPlaybackTest, aScrubbedBlockPlaysTheCacheAtTheScrubSpeed) {
    setTrackWidth(1);
    auto clip = constantClip(1, 20000, 0.25f);
    events.add(clip.get(), 0, 20000);
    channel->setupBuffers(1, 8192);
    ASSERT_TRUE(channel->getPlaybackStream()->fill(0, 4096));
    Scrub scrub;
    PLUXAudioChannel::setScrubSource(&scrub);
    struct Case {
        const char* name;
        int32 state;
        double speed;
        double position;
        int32 mode;
        bool plays;
        float level;
        int32 refreshes;
    } cases[] = {
        {"plain, half speed", 0, 0.5, 1000.0, 2, true, 0.25f, 0},
        {"backwards", 0, -1.0, 3000.0, 2, true, 0.25f, 0},
        {"silent ramp", 0, 1.0, 1000.0, 0, false, 0.f, 0},
        {"outside the cache", 0, 1.0, 6000.0, 2, false, 0.f, 1},
        {"not scrubbing", 1, 1.0, 6000.0, 2, true, 0.25f, 0},
    };
    for (const Case& c : cases) {
        scrub.state = c.state;
        scrub.speed = c.speed;
        scrub.position = c.position;
        scrub.next = c.position + c.speed * 256.0;
        scrub.mode = c.mode;
        scrub.refreshes = 0;
        std::vector<float> block(256, 9.f);
        float* buffers[1] = {block.data()};
        EXPECT_EQ(channel->fillTrackBuffers(1024, 1280, 1, buffers), c.plays) << c.name;
        EXPECT_NEAR(block[100], c.level, 1e-4f) << c.name;
        EXPECT_EQ(scrub.refreshes, c.refreshes) << c.name;
    }
    PLUXAudioChannel::setScrubSource(nullptr);
}

// A mono float clip whose sample at frame i is i / 1000, so that a sample tells the frame it
// came from.
SharedPtr<AudioMemoryStream> playbackIndexClip(int32 frames) {
    auto clip = SharedPtr<AudioMemoryStream>::adopt(new AudioMemoryStream);
    clip->setChannelCount(1);
    clip->setSampleRate(static_cast<float>(kPlaybackRate));
    clip->setSampleFormat(kSampleFormatFloat);
    clip->setSampleSize(32);
    clip->setFrameCount(frames);
    std::vector<float> samples(static_cast<size_t>(frames));
    for (int32 i = 0; i < frames; ++i) samples[size_t(i)] = static_cast<float>(i) / 1000.f;
    AudioStreamHandle* handle = clip->openDataStream(AudioStream::kOpenWrite);
    handle->seek(0);
    handle->write(frames, samples.data());
    return clip;
}

// An event plays as touching segments of one clip: its automatic fade-in, its body and its
// fade-out. Each frame at a junction is the next segment's first, never a frame of silence,
// whether a read runs across the junction or begins at it.
TEST_F(AudioChannelPlaybackTest, touchingEventsPlayEveryFrameAtTheirJunction) {
    setTrackWidth(1);
    auto clip = playbackIndexClip(2000);
    events.add(clip.get(), 0, 441, 0);
    events.add(clip.get(), 441, 1559, 441);
    events.add(clip.get(), 1559, 2000, 1559);
    // One read over everything, and reads of which some begin or end at a junction.
    for (const int32 readFrames : {2000, 147, 1559, 100}) {
        SCOPED_TRACE(readFrames);
        for (int64 start = 0; start < 2000; start += readFrames) {
            const int32 frames = int32(std::min<int64>(readFrames, 2000 - start));
            std::vector<std::vector<float>> out;
            ASSERT_EQ(read(start, frames, 1, out), 0) << start;
            for (int32 f = 0; f < frames; ++f)
                ASSERT_FLOAT_EQ(out[0][size_t(f)], float(start + f) / 1000.f) << "frame " << start + f;
        }
    }
}

// A track whose loop plays is heard folded into the loop: the block the track operator asks for
// at eternal frames 250 to 450 plays the track's frames 250 to 300, then 200 to 300, then 200 to
// 250 for a loop over frames 200 to 300. Without a coupled track, with the loop off, or with an
// empty loop, the block plays the track straight.
TEST_F(AudioChannelPlaybackTest, aLoopedTrackPlaysItsLoopFolded) {
    TEternalToProjectTransformer::getGlobal()->setDefaultTransformer(nullptr);
    TEternalToProjectTransformer::getGlobal()->setTransformer(nullptr);
    setTrackWidth(1);
    auto clip = playbackIndexClip(2000);
    events.add(clip.get(), 0, 2000);
    channel->setupBuffers(1, 8192);
    auto* track = new MTrackEvent;
    TrackLoopHandler* handler = track->getLoopHandler();
    struct LoopPlaybackCase {
        const char* what;
        bool coupled;
        bool switchedOn;
        int64 loopStart;
        int64 loopEnd;
        bool folded;
    } cases[] = {
        {"no track coupled", false, true, 200, 300, false},
        {"the loop switched off", true, false, 200, 300, false},
        {"the loop playing", true, true, 200, 300, true},
        {"an empty loop", true, true, 300, 300, false},
    };
    // Coupled as an activated track couples it: through the channel's mixer side.
    IMixerChannel* mixerSide = getMixerChannel(channel);
    ASSERT_NE(mixerSide, nullptr);
    PluxTrackLoop& loop = channel->getTrackOperator()->getTrackLoop();
    for (const LoopPlaybackCase& c : cases) {
        SCOPED_TRACE(c.what);
        handler->setLoop(c.switchedOn, double(c.loopStart) / kPlaybackRate,
                         double(c.loopEnd) / kPlaybackRate);
        mixerSide->setLoopHandler(c.coupled ? handler : nullptr);
        EXPECT_EQ(loop.getLoopHandler(), c.coupled ? handler : nullptr);
        PluxStreamCache* cache = channel->getPlaybackStream();
        cache->invalidate();
        ASSERT_TRUE(cache->fill(0, 4096));
        std::vector<float> block(200, 9.f);
        float* buffers[1] = {block.data()};
        ASSERT_TRUE(channel->getTrackPlayer()->fill(250, 450, 1, buffers));
        for (int64 f = 250; f < 450; ++f) {
            const int64 heard = c.folded ? 200 + f % 100 : f;
            EXPECT_FLOAT_EQ(block[size_t(f - 250)], float(heard) / 1000.f) << f;
        }
    }
    mixerSide->setLoopHandler(nullptr);
    EXPECT_EQ(loop.getLoopHandler(), nullptr);
    track->release();
    FReclaimer::synchronize();
}

// The cache holds folded audio, so it is read anew whenever the fold changes: the loop switched
// on or off, a bound moved, another track coupled; an unchanged loop keeps it.
TEST_F(AudioChannelPlaybackTest, theCacheIsFoldedAnewWhenTheTracksLoopChanges) {
    TEternalToProjectTransformer::getGlobal()->setDefaultTransformer(nullptr);
    TEternalToProjectTransformer::getGlobal()->setTransformer(nullptr);
    setTrackWidth(1);
    auto clip = playbackIndexClip(20000);
    events.add(clip.get(), 0, 20000);
    channel->setupBuffers(1, 16384);
    auto* first = new MTrackEvent;
    auto* second = new MTrackEvent;
    first->getLoopHandler()->setLoop(false, 1000.0 / kPlaybackRate, 2000.0 / kPlaybackRate);
    second->getLoopHandler()->setLoop(true, 1000.0 / kPlaybackRate, 2000.0 / kPlaybackRate);
    PluxTrackLoop& loop = channel->getTrackOperator()->getTrackLoop();
    loop.setLoopHandler(first->getLoopHandler());
    PluxStreamCache* cache = channel->getPlaybackStream();
    ASSERT_TRUE(cache->fill(0, 8192));
    // The first refresh takes the coupling in.
    channel->refreshIfDirty(0, 4096, false, false);
    struct LoopReloadCase {
        const char* what;
        void (*change)(MTrackEvent& first, MTrackEvent& second, PluxTrackLoop& loop);
        bool reloads;
    } cases[] = {
        {"nothing changed", [](MTrackEvent&, MTrackEvent&, PluxTrackLoop&) {}, false},
        {"switched on",
         [](MTrackEvent& first, MTrackEvent&, PluxTrackLoop&) {
             first.getLoopHandler()->setLoop(true, -1.0, -1.0);
         },
         true},
        {"the end moved",
         [](MTrackEvent& first, MTrackEvent&, PluxTrackLoop&) {
             first.getLoopHandler()->setLoop(true, -1.0, 3000.0 / kPlaybackRate);
         },
         true},
        {"another track coupled",
         [](MTrackEvent&, MTrackEvent& second, PluxTrackLoop& loop) {
             loop.setLoopHandler(second.getLoopHandler());
         },
         true},
        {"switched off",
         [](MTrackEvent&, MTrackEvent& second, PluxTrackLoop&) {
             second.getLoopHandler()->setLoop(false, -1.0, -1.0);
         },
         true},
    };
    for (const LoopReloadCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(cache->fill(0, 8192));
        c.change(*first, *second, loop);
        channel->refreshIfDirty(0, 4096, false, false);
        int64 start = 0, end = 0;
        cache->getCurrentRange(start, end);
        // A reload replaces the range with the one asked; no reload leaves it whole.
        EXPECT_EQ(end == 8192 && start == 0, !c.reloads);
    }
    loop.setLoopHandler(nullptr);
    second->release();
    first->release();
    FReclaimer::synchronize();
}

// The preload thread folds the cache through the track's loop while the main thread moves the
// loop, switches it and couples the track anew, and the audio thread plays the cache meanwhile
// (run under ThreadSanitizer by scripts/test --tsan). Every list of play ranges covers the asked
// span without gap and lies inside one published loop, or is the straight span; every block holds
// frames of the track.
TEST_F(AudioChannelPlaybackTest, thePreloadThreadFoldsWhileTheMainThreadMovesTheLoop) {
    TEternalToProjectTransformer::getGlobal()->setDefaultTransformer(nullptr);
    TEternalToProjectTransformer::getGlobal()->setTransformer(nullptr);
    setTrackWidth(1);
    constexpr int32 kFoldFrames = 2000;
    auto clip = playbackIndexClip(kFoldFrames);
    events.add(clip.get(), 0, kFoldFrames);
    channel->setupBuffers(1, 8192);
    auto* track = new MTrackEvent;
    TrackLoopHandler* handler = track->getLoopHandler();
    handler->setLoop(true, 200.0 / kPlaybackRate, 300.0 / kPlaybackRate);
    IMixerChannel* mixerSide = getMixerChannel(channel);
    ASSERT_NE(mixerSide, nullptr);
    mixerSide->setLoopHandler(handler);
    PluxStreamCache* cache = channel->getPlaybackStream();
    ASSERT_TRUE(cache->fill(0, 4096));

    struct FoldLoop {
        int64 start;
        int64 end;
    };
    static constexpr FoldLoop kFoldLoops[] = {{200, 300}, {1000, 1400}};
    // Whether ranges cover [from, to) in order and either are the straight span or each lie
    // inside one of the loops.
    auto wellFolded = [](const std::vector<PLUXAudioChannel::PlayRange>& ranges, int64 from, int64 to) {
        if (ranges.empty()) return false;
        if (ranges.size() == 1 && ranges[0].start == double(from) && ranges[0].end == double(to) &&
            ranges[0].offset == 0.0)
            return true;
        double placed = double(from);
        for (const PLUXAudioChannel::PlayRange& range : ranges) {
            if (range.flags & PLUXAudioChannel::kRangeSilent) return false;
            if (range.start + range.offset != placed || !(range.end > range.start)) return false;
            bool inside = false;
            for (const FoldLoop& loop : kFoldLoops)
                inside = inside || (range.start >= double(loop.start) && range.end <= double(loop.end));
            if (!inside) return false;
            placed = range.end + range.offset;
        }
        return placed == double(to);
    };

    std::atomic<bool> done{false};
    std::atomic<int32> passes{0};
    std::atomic<int32> badRanges{0};
    std::atomic<int32> badBlocks{0};
    std::thread preload([&] {
        std::vector<PLUXAudioChannel::PlayRange> ranges;
        while (!done.load(std::memory_order_acquire)) {
            channel->refreshIfDirty(0, 4096, false, false);
            cache->fill(0, 4096);
            channel->getPlayRanges(250, 1450, ranges);
            if (!wellFolded(ranges, 250, 1450)) badRanges.fetch_add(1);
            passes.fetch_add(1, std::memory_order_release);
        }
    });
    std::thread audio([&] {
        std::vector<float> block(200);
        float* buffers[1] = {block.data()};
        while (!done.load(std::memory_order_acquire)) {
            std::fill(block.begin(), block.end(), 9.f);
            if (!channel->getTrackPlayer()->fill(250, 450, 1, buffers)) continue;
            for (float sample : block) {
                const float frame = sample * 1000.f;
                if (!(frame >= 0.f && frame < float(kFoldFrames)) ||
                    std::fabs(frame - std::round(frame)) > 1e-2f)
                    badBlocks.fetch_add(1);
            }
        }
    });
    // The preload thread is under way before the loop changes.
    while (passes.load(std::memory_order_acquire) == 0) std::this_thread::yield();
    for (int32 i = 0; i < 600; ++i) {
        switch (i % 6) {
        case 0:
            handler->setLoop(true, 1000.0 / kPlaybackRate, 1400.0 / kPlaybackRate);
            break;
        case 1:
            handler->setLoop(false, -1.0, -1.0);
            break;
        case 2:
            mixerSide->setLoopHandler(nullptr);
            break;
        case 3:
            handler->setLoop(true, 200.0 / kPlaybackRate, 300.0 / kPlaybackRate);
            break;
        case 4:
            mixerSide->setLoopHandler(handler);
            break;
        default:
            channel->invalidatePlayback(true, 0.0, 0.0);
            break;
        }
        // Each change is seen by at least one pass before the next.
        const int32 seen = passes.load(std::memory_order_acquire);
        while (passes.load(std::memory_order_acquire) < seen + 2) std::this_thread::yield();
    }
    done.store(true, std::memory_order_release);
    preload.join();
    audio.join();
    EXPECT_EQ(badRanges.load(), 0);
    EXPECT_EQ(badBlocks.load(), 0);
    mixerSide->setLoopHandler(nullptr);
    track->release();
    FReclaimer::synchronize();
}

} // namespace
