// Takes play back as they were recorded: eight mono tracks record a take (the fixture is
// recordroadfixture.h), then the transport plays it from before its start through the audio
// channels' track playback, the preloader and its loaders filling the channels' playback caches,
// each channel into a mono output bus of its own on the dummy's playback port of its number.
// What the dummy plays on a port must be silence up to the event, then exactly the event's frames
// of the take file (the frame at the event's offset first, each sample its capture channel's
// identity code, no frame lost or repeated: an underrun of the cache shows as a gap), then
// silence again, and the event's first frame must sound on the driver frame whose engine position
// is the event's start.
//
// The dummy taps one playback port at a time: the take is played once for each track. The driver
// frame of each tapped sample comes from a stretch of the port's capture signal that the dummy's
// monitor matrix puts on the tap before the engine's clock starts.
#include "components/halyx/testsig/checker.h"
#include "components/halyx/testsig/identity.h"
#include "sequencer/audio/graph/disk/pluxstreamcache.h"
#include "sequencer/mixer/engine/channels/pluxaudiochannel.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/project/mroot.h"
#include "tests/mixer/engine/sinktap.h"
#include "tests/record/recordroadfixture.h"
#include "tests/support/floattake.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

using namespace recordroad;

namespace {

constexpr double kPlaybackTakeSeconds = 3.0;
constexpr int32 kPlaybackBits = 24;
// The identity signal names frames mod 2^kPlaybackBits.
constexpr uint32 kFrameMask = (1u << kPlaybackBits) - 1;

// The engine's clock for playback: it waits until the test lets it start, then starts at
// `start`. It never counts as an external sync clock (inactive), under which the tracks would
// be silent.
class PlayFrom : public IPluxPositionSource {
public:
    bool hasBreak() override { return false; }
    int32 getPositionFor(int64, int64& position) override {
        // Neither found nor unavailable: the clock keeps waiting.
        if (!go.load(std::memory_order_acquire)) return kPositionFound + 1;
        position = start.load(std::memory_order_acquire);
        return kPositionFound;
    }
    bool isActive() override { return false; }

    std::atomic<int64> start{0};
    std::atomic<bool> go{false};
};

class PlaybackRoad : public MonoOutputRoad {
protected:
    PlaybackRoad() {
        road.bits = kPlaybackBits;
        // The dummy's monitor matrix, which the playback runs use to mark their tap with the
        // driver's frames.
        road.extraDummyConfig = ",monitor=1";
    }

    // The routed project (see MonoOutputRoad); each channel's playback cache holds one channel:
    // the width of its mono track.
    void makeRoutedProject() {
        MonoOutputRoad::makeRoutedProject();
        if (HasFatalFailure()) return;
        for (int32 k = 0; k < road.tracks; ++k) {
            PluxStreamCache* cache = channels[size_t(k)]->getPlaybackStream();
            ASSERT_NE(cache, nullptr) << k;
            EXPECT_EQ(cache->getChannelCount(), 1) << k << ": the track's width";
        }
    }

    // Routes capture port `port` onto playback port `port` in the dummy's monitor matrix at
    // `gain` (0 removes the route).
    void monitorOnto(int32 port, double gain) {
        halyx::dummy::DummyDriver* driver = dummy();
        driver->setDirectRoute(driver->getChannel(halyx::kCapture, port),
                               driver->getChannel(halyx::kPlayback, port), gain);
        driver->commitDirectRoutes();
    }

    // Plays the take from `from` (engine frames) until the engine passes `until`, with the dummy's
    // playback port `port` tapped; what it played is in tap.samples. Before the engine's clock
    // starts, while the tracks are silent, the tap carries a stretch of the port's capture
    // signal through the monitor matrix, whose identity codes name the driver's frames: the
    // tap's index `anchorIndex` holds driver frame `anchorFrame` (mod 2^24), and the clock
    // starts at `from` on driver frame `lockFrame`.
    void play(int32 port, int64 from, int64 until, SinkTap& tap, size_t& anchorIndex, uint32& anchorFrame,
              int64& lockFrame) {
        PluxProcessTimer* timer = PluxProcessTimer::getProcessTimer();
        ASSERT_NE(timer, nullptr);
        playClock.go = false;
        playClock.start = from;
        timer->setPositionSource(&playClock);
        timer->clearLock();
        timer->setStartTime(0.0, double(from) / road.rate);
        transport->running = true;
        // The caches load from the waiting clock's start before it runs.
        ASSERT_TRUE(idleWhile([&] {
            for (PLUXAudioChannel* channel : channels) {
                PluxStreamCache* cache = channel->getPlaybackStream();
                int64 start = 0, end = 0;
                if (cache) cache->getCurrentRange(start, end);
                if (!cache || start > from || end < from + road.rate) return true;
            }
            return false;
        })) << "the playback caches load";
        tap.attach(dummy()->control(), port);
        tap.skip();
        const size_t anchorBlocks = 4 * size_t(road.block);
        monitorOnto(port, 1.0);
        ASSERT_TRUE(idleWhile([&] {
            tap.drain();
            if (tap.samples.size() < anchorBlocks) return true;
            for (size_t i = tap.samples.size() - anchorBlocks; i < tap.samples.size(); ++i)
                if (tap.samples[i] == 0.0f) return true;
            return false;
        })) << "the monitor matrix carries the capture signal";
        monitorOnto(port, 0.0);
        ASSERT_TRUE(idleWhile([&] {
            tap.drain();
            return tap.samples.size() - tap.silentFrom(0) < anchorBlocks;
        })) << "the monitor route goes";
        // The last sample of the capture signal.
        anchorIndex = tap.silentFrom(0) - 1;
        uint32 code = 0;
        ASSERT_TRUE(halyx::testsig::decodeCode(tap.samples[anchorIndex], kPlaybackBits, code));
        anchorFrame = halyx::testsig::frameOf(code, port, kPlaybackBits);
        playClock.go = true;
        ASSERT_TRUE(idleWhile([&] {
            tap.drain();
            return !(timer->isLocked() && timer->getPosition() >= until);
        })) << "the take plays";
        tap.drain();
        lockFrame = timer->getDriverPositionAtLock();
        dummy()->control().setPlaybackTap(-1, nullptr);
        transport->running = false;
    }

    PlayFrom playClock;
};

} // namespace

TEST_F(PlaybackRoad, everyTrackPlaysItsTakeSampleExactly) {
    Take take;
    recordRoutedTake(kPlaybackTakeSeconds, take);
    if (HasFatalFailure()) return;

    const int64 eventStart = std::llround(take.t1 * road.rate);
    // Two seconds before the event, one after its end.
    const int64 from = std::max<int64>(0, (int64(take.t1) - 2) * road.rate);
    const int64 until = int64(std::ceil(take.t2 * road.rate)) + road.rate;
    for (int32 k = 0; k < road.tracks; ++k) {
        SCOPED_TRACE(k);
        // The event plays its length in frames rounded to the nearest one, from the identity
        // frame of the file's first played frame on.
        int64 length = 0;
        uint32 firstPlayed = 0;
        ASSERT_NO_FATAL_FAILURE(routedTakePlay(take, k, kPlaybackBits, length, firstPlayed));

        SinkTap tap(road.block);
        size_t anchorIndex = 0;
        uint32 anchorFrame = 0;
        int64 lockFrame = 0;
        play(k, from, until, tap, anchorIndex, anchorFrame, lockFrame);
        if (HasFatalFailure()) return;
        const std::vector<float>& played = tap.samples;
        size_t first = anchorIndex + 1;
        while (first < played.size() && played[first] == 0.0f) ++first;
        ASSERT_LT(first, played.size()) << "the track plays";
        // Silence before the event: the clock starts at least two seconds ahead of it.
        EXPECT_GT(int64(first - anchorIndex), road.rate) << "silence before the event";
        // The event's first frame sounds on the driver frame whose engine position is the
        // event's start.
        const int64 playedOn = int64((anchorFrame + uint32(first - anchorIndex)) & kFrameMask);
        int64 delay = (playedOn - lockFrame - (eventStart - from)) & int64(kFrameMask);
        if (delay > int64(kFrameMask / 2)) delay -= int64(kFrameMask) + 1;
        EXPECT_EQ(delay, 0) << "frames between the event's start on the timeline and where it sounds";
        const size_t last = tap.silentFrom(first);
        EXPECT_EQ(int64(last - first), length) << "the event's frames, then silence";
        EXPECT_GT(int64(played.size() - last), road.rate / 2) << "silence after the event";
        uint32 code = 0;
        ASSERT_TRUE(halyx::testsig::decodeCode(played[first], kPlaybackBits, code));
        EXPECT_EQ(halyx::testsig::frameOf(code, k, kPlaybackBits), firstPlayed)
            << "the frame at the event's offset first";
        halyx::testsig::Checker checker(k, -1, kPlaybackBits);
        checker.feed(played.data() + first, int64(last - first));
        checker.finish();
        EXPECT_TRUE(checker.isClean()) << checker.describe();
    }
    EXPECT_EQ(dummy()->control().getTapOverruns(), 0u);
}
