// The track operator: playback from its player, the sanity of what the player delivers, a
// locked clock's early frames, monitoring a recorder (a mono one on a stereo track), the
// fade-out and fade-in of a switch, muted playback and silent blocks that leave nothing behind.
#include "sequencer/audio/graph/disk/pluxoptrack.h"

#include "sequencer/audio/graph/disk/pluxoprecorder.h"
#include "sequencer/audio/graph/scheduling/pluxprocesstimer.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/objects/metaclass.h"
#include "tests/audio/graph/graphengine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Channel k of frame position p plays 1 + k + p / 65536 (distinct, exact in float); the last
// sample of channel 0 may be replaced.
class TestPlayer : public IPluxTrackPlayer {
public:
    bool fill(int64 start, int64 end, int16 count, float* const* buffers) override {
        ++calls;
        lastStart = start;
        lastEnd = end;
        if (!delivers) return false;
        for (int16 k = 0; k < count; ++k)
            for (int64 p = start; p < end; ++p) buffers[k][p - start] = sample(k, p);
        if (replaceLast) buffers[0][end - start - 1] = lastSample;
        return true;
    }

    static float sample(int32 k, int64 p) {
        return 1.0f + static_cast<float>(k) + static_cast<float>(p) / 65536.0f;
    }

    bool delivers = true;
    bool replaceLast = false;
    float lastSample = 0.0f;
    int32 calls = 0;
    int64 lastStart = -1;
    int64 lastEnd = -1;
};

class PluxOpTrackTest : public OfflineGraphTest {
protected:
    // A stereo track in a unit of its own; with monitorLevels, monitoring a recorder with one
    // channel per level, whose source plays those levels.
    void build(const std::vector<float>& monitorLevels = {}) {
        trackUnit = unit("track unit");
        if (!monitorLevels.empty()) {
            const int32 count = static_cast<int32>(monitorLevels.size());
            TestProcessUnit* sourceUnit = unit("source unit");
            TestProcessUnit* recorderUnit = unit("recorder unit");
            recorder = add(recorderUnit, new PluxOpRecorder(String("recorder")));
            recorder->setArrangements(ASpeakerArrangement::ofChannels(count),
                                      ASpeakerArrangement::ofChannels(count));
            feed(recorder, sourceUnit, monitorLevels);
            recorderUnit->addInputUnit(sourceUnit);
            trackUnit->addInputUnit(recorderUnit);
        }
        track = add(trackUnit, new PluxOpTrack(String(PluxOpTrack::kTrackOperatorName), &player, recorder));
        track->setArrangements(ASpeakerArrangement::ofChannels(2), ASpeakerArrangement::ofChannels(2));
        start();
    }

    // One block; answers the position it played.
    int64 runBlock() {
        const int64 at = root->getSamplePosition(false);
        EXPECT_TRUE(block());
        return at;
    }

    const float* out(int32 k) const { return channel(track, k); }

    // The gains of a ramp over one sub-block, as the mix kernel applies them: start + (i + 1) x
    // increment, then held at start + sub-block x increment (a fade-out ends at 0).
    static float rampGain(float start, float increment, int32 i) {
        if (i < kSubBlock - 1) return start + static_cast<float>(i + 1) * increment;
        const float end = start + static_cast<float>(kSubBlock) * increment;
        return std::fabs(end) < 1e-6f ? 0.0f : end;
    }
    static float fadeOutGain(int32 i) { return rampGain(1.0f, -1.0f / kSubBlock, i); }
    static float fadeInGain(int32 i) { return rampGain(0.0f, 1.0f / kSubBlock, i); }

    TestPlayer player;
    TestProcessUnit* trackUnit = nullptr;
    PluxOpRecorder* recorder = nullptr;
    PluxOpTrack* track = nullptr;
};

TEST_F(PluxOpTrackTest, playsThePlayersSamplesOfTheBlocksSpan) {
    build();
    const int64 at = runBlock();
    EXPECT_EQ(player.lastStart, at);
    EXPECT_EQ(player.lastEnd, at + kBlock);
    for (int32 k = 0; k < 2; ++k)
        for (int32 i = 0; i < kBlock; ++i)
            ASSERT_EQ(out(k)[i], TestPlayer::sample(k, at + i)) << k << " " << i;
}

TEST_F(PluxOpTrackTest, theLastSampleOfChannelZeroDecidesWhetherTheBlockIsKept) {
    struct Case {
        const char* name;
        float last;
        bool silent;
        bool offset;
    };
    const float denormal = std::numeric_limits<float>::denorm_min() * 8.0f;
    const Case cases[] = {
        {"NaN", std::numeric_limits<float>::quiet_NaN(), true, false},
        {"infinity", std::numeric_limits<float>::infinity(), true, false},
        {"minus infinity", -std::numeric_limits<float>::infinity(), true, false},
        {"denormal", denormal, false, true},
        {"zero", 0.0f, false, false},
        {"normal", 0.75f, false, false},
    };
    build();
    player.replaceLast = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player.lastSample = c.last;
        const int64 at = runBlock();
        for (int32 k = 0; k < 2; ++k) {
            for (int32 i = 0; i < kBlock; ++i) {
                float expected = k == 0 && i == kBlock - 1 ? c.last : TestPlayer::sample(k, at + i);
                if (c.silent) expected = 0.0f;
                if (c.offset) expected = i % 2 == 0 ? expected + 1e-10f : expected - 1e-10f;
                ASSERT_EQ(out(k)[i], expected) << k << " " << i;
            }
        }
    }
}

TEST_F(PluxOpTrackTest, aLockedClocksFramesBeforeItsStartAreCleared) {
    build();
    PluxProcessTimer* timer = PluxProcessTimer::getProcessTimer();
    ASSERT_NE(timer, nullptr);
    const int64 next = root->getSamplePosition(false);
    // Locked at a start position 100 frames after the block's first frame.
    timer->setStartTime(0.0, (static_cast<double>(next) + 100.5) / timer->getSampleRate());
    timer->advance(0, 0, kBlock);
    ASSERT_TRUE(timer->isLocked());
    ASSERT_EQ(timer->getStartPosition(), next + 100);
    const int64 at = runBlock();
    ASSERT_EQ(at, next);
    for (int32 k = 0; k < 2; ++k) {
        for (int32 i = 0; i < kBlock; ++i)
            ASSERT_EQ(out(k)[i], i < 100 ? 0.0f : TestPlayer::sample(k, at + i)) << k << " " << i;
    }
    timer->resetTo(0);
}

TEST_F(PluxOpTrackTest, aMonoRecorderMonitoredOnAStereoTrackFeedsBothChannels) {
    build({0.5f});
    track->setMonitoring(true);
    // A start takes the requested state at once, without a ramp.
    root->suspend();
    root->resume();
    EXPECT_TRUE(track->isMonitoring());
    runBlock();
    for (int32 k = 0; k < 2; ++k)
        for (int32 i = 0; i < kBlock; ++i) ASSERT_EQ(out(k)[i], 0.5f) << k << " " << i;
}

TEST_F(PluxOpTrackTest, switchingToMonitoringFadesThePlaybackOutAndTheInputIn) {
    build({0.5f, 0.25f});
    runBlock();
    EXPECT_FALSE(track->isMonitoring());

    track->setMonitoring(true);
    EXPECT_FALSE(track->isMonitoring());
    const int64 fadedOut = runBlock();
    EXPECT_TRUE(track->isMonitoring());
    for (int32 k = 0; k < 2; ++k)
        for (int32 i = 0; i < kBlock; ++i)
            ASSERT_EQ(out(k)[i], TestPlayer::sample(k, fadedOut + i) * fadeOutGain(i)) << k << " " << i;

    runBlock();
    const float levels[] = {0.5f, 0.25f};
    for (int32 k = 0; k < 2; ++k)
        for (int32 i = 0; i < kBlock; ++i) ASSERT_EQ(out(k)[i], levels[k] * fadeInGain(i)) << k << " " << i;

    runBlock();
    for (int32 k = 0; k < 2; ++k)
        for (int32 i = 0; i < kBlock; ++i) ASSERT_EQ(out(k)[i], levels[k]) << k << " " << i;

    // And back: the input fades out, the playback fades in.
    track->setMonitoring(false);
    runBlock();
    for (int32 i = 0; i < kBlock; ++i) ASSERT_EQ(out(0)[i], 0.5f * fadeOutGain(i)) << i;
    const int64 fadedIn = runBlock();
    for (int32 i = 0; i < kBlock; ++i)
        ASSERT_EQ(out(0)[i], TestPlayer::sample(0, fadedIn + i) * fadeInGain(i)) << i;
}

TEST_F(PluxOpTrackTest, silentBlocksLeaveZerosNotThePreviousBlock) {
    struct Case {
        const char* name;
        void (*silence)(TestPlayer&, PluxOpTrack*);
    };
    const Case cases[] = {
        {"player delivers nothing", [](TestPlayer& p, PluxOpTrack*) { p.delivers = false; }},
        {"playback muted", [](TestPlayer&, PluxOpTrack* t) { t->setPlaybackMuted(true); }},
        {"monitoring without a source", [](TestPlayer&, PluxOpTrack* t) { t->setMonitoring(true); }},
        {"no player", [](TestPlayer&, PluxOpTrack* t) { t->setPlayer(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        player = TestPlayer();
        build();
        runBlock();
        ASSERT_NE(out(0)[0], 0.0f);
        c.silence(player, track);
        // A requested switch fades out first; the block after it is the silent one.
        runBlock();
        runBlock();
        for (int32 k = 0; k < 2; ++k)
            for (int32 i = 0; i < kBlock; ++i) ASSERT_EQ(out(k)[i], 0.0f) << k << " " << i;
    }
}

TEST(PluxOpTrackClasses, theCreatorAndTheChannelsConstructorDifferOnlyInNameAndBusType) {
    CmObject* object = castToCmObject(ClassFactory::instance()->createInstance("PluxOpTrack"));
    ASSERT_NE(object, nullptr);
    ASSERT_STREQ(object->getClassName(), "PluxOpTrack");
    auto* made = static_cast<PluxOpTrack*>(object);
    EXPECT_EQ(made->getBusType(), PluxOpBus::kDefaultBus);
    EXPECT_TRUE(made->getName().isEmpty());
    EXPECT_EQ(made->countSources(), 0);
    made->release();

    PluxOpRecorder* recorder = new PluxOpRecorder(String("recorder"));
    TestPlayer player;
    auto* track = new PluxOpTrack(String("Track"), &player, recorder);
    EXPECT_EQ(track->getBusType(), PluxOpBus::kTrackBus);
    EXPECT_EQ(track->countSources(), 1);
    track->setFreeRun(1);
    track->setMonitoring(true);
    auto* copy = static_cast<PluxOpTrack*>(track->clone());
    EXPECT_EQ(copy->getPlayer(), &player);
    EXPECT_EQ(copy->getMonitorSource(), recorder);
    EXPECT_EQ(copy->getFreeRun(), 1);
    EXPECT_TRUE(copy->isMonitoringWanted());

    IPluxTrackTiming* timing = nullptr;
    ASSERT_EQ(copy->queryInterface(IPluxTrackTiming::iid, reinterpret_cast<void**>(&timing)), kResultOk);
    ASSERT_NE(timing, nullptr);
    timing->setMonitoring(false);
    EXPECT_FALSE(copy->isMonitoringWanted());
    copy->release();
    copy->release();
    track->release();
    recorder->release();
}

} // namespace
