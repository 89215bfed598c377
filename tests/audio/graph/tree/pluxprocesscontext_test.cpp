/*
 * Checks the record that tells plug-ins where the transport is, at two levels. The fixture's tests
 * call `fillProcessContext` directly on a hand-built view, with no root or transport involved. The
 * root's tests either write its record by hand and ask `contextForPlugin` for a shifted copy, or
 * let the root refresh its own copies and segments before reading the result. The timer, the
 * transport device and the global transformer outlive a single test, so the tests that change them
 * set them back at the end. At the 120 quarter notes per minute used here, one second is two
 * quarters.
 */
#include "sequencer/audio/graph/tree/pluxprocesscontext.h"

#include "sequencer/audio/graph/scheduling/pluxprocesstimer.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/model/time/conversion/teternaltoprojecttransformer.h"
#include "sequencer/model/time/tempo/tconstantmaps.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "tests/model/time/timevaluetest.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A view at 120 quarter notes per minute in 4/4.
class ContextFixture : public ::testing::Test {
protected:
    ContextFixture() : tempo(new TSingleTempoTrack(120.0f)), signature(new TSimpleSignatureTrack(4, 4)) {
        view.tempoMap = tempo;
        view.signatureMap = signature;
        // The rate and the type are separate inputs that have to agree; type 3 is the one paired
        // with 25 in the table of frame rates below.
        view.framesPerSecond = 25.0;
        view.frameRateType = 3;
    }
    ~ContextFixture() override {
        tempo->release();
        signature->release();
    }
    // Runs one fill at 48 kHz and returns the cycle length in seconds. The 123 is an arbitrary
    // system time that a test looks for in the record. Without a warp function the position is
    // taken as it is.
    double fill(int64 position, bool running = false, double (*warp)(void*, double) = nullptr) {
        return fillProcessContext(context, view, 48000.0, 1.0 / 48000.0, running, 123, position, warp,
                                  nullptr);
    }

    // The fixture holds its own pointers to both maps because a test may null the one in the view;
    // the destructor still releases the references taken at creation.
    TSingleTempoTrack* tempo;
    TSimpleSignatureTrack* signature;
    PluxTransportView view;
    PluxProcessContext context;
};

TEST_F(ContextFixture, frameRateTypesGiveTheirFlags) {
    struct Case {
        int32 type;
        double fps;
        uint32 framesPerSecond;
        uint32 flags;
    };
    // Types 6, 7 and 4 share the rate 29.97 and differ only in their flags, so the flags must come
    // from the type. The rate is reported as the whole number above it: 23.976 gives 24, while
    // 25.0 stays 25.
    const Case cases[] = {
        {6, 29.97, 30, 3}, {7, 29.97, 30, 2},   {4, 29.97, 30, 1},
        {3, 25.0, 25, 0},  {12, 23.976, 24, 1}, {0, 24.0, 24, 0},
    };
    for (const Case& c : cases) {
        view.frameRateType = c.type;
        view.framesPerSecond = c.fps;
        fill(0);
        EXPECT_EQ(context.frameRate.framesPerSecond, c.framesPerSecond) << c.type;
        EXPECT_EQ(context.frameRate.flags, c.flags) << c.type;
    }
}

TEST_F(ContextFixture, timeOffsetInFramesBecomesSubframes) {
    struct Case {
        double frames;
        int32 subframes;
    };
    // A frame has 80 subframes and the sign is kept: -1.5 x 80 = -120, and 0.0125 frames is
    // exactly one subframe.
    const Case cases[] = {{-1.5, -120}, {1.5, 120}, {0.0, 0}, {0.0125, 1}, {-0.0125, -1}};
    for (const Case& c : cases) {
        view.timeOffsetFrames = c.frames;
        fill(0);
        EXPECT_EQ(context.smpteOffsetSubframes, c.subframes) << c.frames;
    }
}

TEST_F(ContextFixture, withoutATempoMapTheContextStaysAsItWas) {
    // The fill pattern makes a write to any field visible, since zeros written over zeros would
    // pass the comparison unnoticed.
    std::memset(static_cast<void*>(&context), 0x5A, sizeof context);
    PluxProcessContext before = context;
    view.tempoMap = nullptr;
    EXPECT_EQ(fill(48000), 0.0);
    EXPECT_EQ(std::memcmp(&before, &context, sizeof context), 0);
}

TEST_F(ContextFixture, positionsTempoAndStateFollowTheTransport) {
    view.playState = TGTransport::Running;
    view.cycleOn = true;
    view.recording = true;
    // The locators are in seconds, while the record holds quarters: 2 s and 4 s become quarters 4
    // and 8, and the returned cycle length stays in seconds, 4 - 2 = 2.
    view.leftLocator = 2.0;
    view.rightLocator = 4.0;
    const double cycleLength = fill(48000 * 3, true);
    EXPECT_EQ(cycleLength, 2.0);
    // The terms share no bits, so the sum equals their combination, and a flag set in excess fails
    // the test just as a missing one does.
    EXPECT_EQ(context.state, 2u + 4u + 8u + 0x1700u + 0x2800u + 0xC000u);
    EXPECT_EQ(context.projectTimeSamples, 48000 * 3);
    EXPECT_DOUBLE_EQ(context.projectTimeMusic, 6.0);
    EXPECT_DOUBLE_EQ(context.tempo, 120.0);
    EXPECT_DOUBLE_EQ(context.cycleStartMusic, 4.0);
    EXPECT_DOUBLE_EQ(context.cycleEndMusic, 8.0);
    EXPECT_EQ(context.timeSigNumerator, 4);
    EXPECT_EQ(context.timeSigDenominator, 4);
    EXPECT_DOUBLE_EQ(context.barPositionMusic, 4.0);
    EXPECT_EQ(context.systemTime, 123);
    // The last clock (24 ticks) at or before the position.
    EXPECT_EQ(context.samplesToNextClock, 0);
    // A quarter lasts 24000 samples here, so a clock comes every 1000. Sample 144000 lies exactly
    // on one; 100 samples later the distance back to it is -100.
    fill(48000 * 3 + 100);
    EXPECT_EQ(context.samplesToNextClock, -100);
}

// The located state counts as playing and takes the position as it is; every other state warps
// it through the play segments (here a cycle that folded the position back by one second).
TEST_F(ContextFixture, playStateDecidesPlayingAndWarping) {
    struct Case {
        int32 playState;
        bool running;
        bool playing;
        int64 samples;
    };
    const int64 position = 48000 * 3;
    const int64 warped = 48000 * 2;
    const Case cases[] = {
        {TGTransport::Stopped, false, false, warped},  {TGTransport::Located, false, true, position},
        {TGTransport::Starting, false, false, warped}, {TGTransport::Starting, true, true, warped},
        {TGTransport::Running, true, true, warped},    {TGTransport::Located, true, true, position},
    };
    // The lambda must stay without captures to convert to the plain function pointer that `fill`
    // takes. It turns 3 s into 2 s, so a warped case reads 96000 samples and quarter 4, an
    // unwarped one 144000 and quarter 6.
    auto foldBack = [](void*, double seconds) { return seconds - 1.0; };
    for (const Case& c : cases) {
        view.playState = c.playState;
        fill(position, c.running, foldBack);
        EXPECT_EQ((context.state & PluxProcessContext::kPlaying) != 0, c.playing) << c.playState;
        EXPECT_EQ(context.projectTimeSamples, c.samples) << c.playState;
        EXPECT_DOUBLE_EQ(context.projectTimeMusic, static_cast<double>(c.samples) / 48000.0 * 2.0)
            << c.playState;
    }
}

TEST_F(ContextFixture, runningFlagAloneMarksPlaying) {
    fill(0, true);
    EXPECT_TRUE(context.state & PluxProcessContext::kPlaying);
    fill(0, false);
    EXPECT_FALSE(context.state & PluxProcessContext::kPlaying);
}

TEST(PluxProcessRootContextTest, pluginCopyIsShiftedByItsTimeOffset) {
    struct Case {
        double offset;
        double music;
        int64 samples;
        double bar;
    };
    // At quarter 10 of a bar starting at quarter 8, 120 quarter notes per minute, 48 kHz.
    const Case cases[] = {
        {0.5, 11.0, 24000, 8.0},
        {3.0, 16.0, 144000, 12.0},
        {-2.0, 6.0, -96000, 4.0},
        {0.0, 10.0, 0, 8.0},
    };
    PluxProcessRoot root;
    // This is a reference to the root's record, so the assignments below set what
    // `contextForPlugin` starts from without a block having to run.
    PluxProcessContext& context = root.getProcessContext();
    context.state = PluxProcessContext::kPlaying;
    context.sampleRate = 48000.0;
    context.tempo = 120.0;
    context.projectTimeMusic = 10.0;
    context.projectTimeSamples = 0;
    context.barPositionMusic = 8.0;
    context.timeSigNumerator = 4;
    for (const Case& c : cases) {
        PluxProcessContext copy;
        root.contextForPlugin(copy, c.offset);
        EXPECT_DOUBLE_EQ(copy.projectTimeMusic, c.music) << c.offset;
        EXPECT_EQ(copy.projectTimeSamples, c.samples) << c.offset;
        EXPECT_DOUBLE_EQ(copy.barPositionMusic, c.bar) << c.offset;
    }
}

// A plug-in's copy reaching past the cycle end folds back into the cycle only when the cycle end
// lies after the clock's start position. Before the first block the record assumes 44100 Hz.
TEST(PluxProcessRootContextTest, pluginCopyFoldsIntoTheCycleOnlyWhenItEndsAfterTheClockStart) {
    struct Case {
        int64 clockStart;
        double music;
    };
    // 120 quarter notes per minute: 10 s at 44100 Hz are quarter 20, beyond the cycle end 12.
    const Case cases[] = {{0, 12.0}, {88200, 12.0}, {441000, 16.0}};
    PluxProcessTimer* timer = PluxProcessTimer::getProcessTimer();
    for (const Case& c : cases) {
        PluxProcessRoot root;
        PluxProcessContext& context = root.getProcessContext();
        context.state = PluxProcessContext::kPlaying | PluxProcessContext::kCycleActive;
        context.sampleRate = 48000.0;
        context.tempo = 120.0;
        context.projectTimeMusic = 10.0;
        context.cycleStartMusic = 8.0;
        context.cycleEndMusic = 12.0;
        timer->resetTo(c.clockStart);
        PluxProcessContext copy;
        root.contextForPlugin(copy, 3.0);
        EXPECT_DOUBLE_EQ(copy.projectTimeMusic, c.music) << c.clockStart;
    }
    // The timer is shared by the whole process, and a start position left behind would change how
    // later tests fold.
    timer->resetTo(0);
}

// The blocks read the locators and the project's time offset from copies that the main thread
// makes; the idle passes (applyPendingResumes) keep them up to date while the engine runs, and
// the offset turns into frames of the frame rate in force at each block.
TEST(PluxProcessRootContextTest, cycleAndTimeOffsetFollowTheTransportWhileTheEngineRuns) {
    struct Case {
        double left;
        double right;
        double offsetSeconds;
        int32 frameRateType;
        bool idlePass;
        double cycleStart;
        double cycleEnd;
        int32 subframes;
    };
    // The rows build on each other. One second at 25 frames is 25 x 80 = 2000 subframes. The last
    // row repeats the locators and offset of the row before and skips the idle pass, so only the
    // frame rate changes: 0.5 s x 24 x 80 = 960.
    const Case cases[] = {
        {1.0, 2.0, 1.0, TTimeDomain::kFrames25, true, 2.0, 4.0, 2000},
        {4.0, 8.0, 1.0, TTimeDomain::kFrames25, true, 8.0, 16.0, 2000},
        {4.0, 8.0, 0.5, TTimeDomain::kFrames25, true, 8.0, 16.0, 1000},
        {4.0, 8.0, 0.5, TTimeDomain::kFrames24, false, 8.0, 16.0, 960},
    };
    TimeValueDevice device;
    // Declared after the device and before the transport and the root, so on leaving the test
    // those two go first, then the previous device is put back, and only then does the registered
    // one end.
    struct Registration {
        explicit Registration(ITransportDevice* device) : previous(ITransportDevice::getDevice()) {
            ITransportDevice::setDevice(device);
        }
        ~Registration() { ITransportDevice::setDevice(previous); }
        ITransportDevice* previous;
    } registration(&device);
    TGTransport transport;
    PluxProcessRoot root;
    root.setSampleRate(48000.0);
    root.resume();
    for (const Case& c : cases) {
        transport.setLocators(TTime(gSecondsDomain, c.left), TTime(gSecondsDomain, c.right));
        transport.setFrameRateType(c.frameRateType);
        device.offsetSeconds = c.offsetSeconds;
        // The idle pass must come after the transport changes and before the block, because the
        // block sees only the copies made here.
        if (c.idlePass) root.applyPendingResumes();
        root.process();
        const PluxProcessContext& context = root.getProcessContext();
        EXPECT_DOUBLE_EQ(context.cycleStartMusic, c.cycleStart) << c.left;
        EXPECT_DOUBLE_EQ(context.cycleEndMusic, c.cycleEnd) << c.left;
        EXPECT_EQ(context.smpteOffsetSubframes, c.subframes) << c.offsetSeconds << " " << c.frameRateType;
    }
}

TEST(PluxProcessRootContextTest, warpFollowsThePlaySegmentsAroundThePosition) {
    TEternalToProjectTransformer* transformer = TEternalToProjectTransformer::getGlobal();
    const double offset = transformer->getOffset();
    transformer->setOffset(2.0);
    PluxProcessRoot root;
    EXPECT_EQ(root.getActiveSegmentList(), -1);
    // Before the first refresh there is no active list, and times pass through unchanged despite
    // the offset of 2 s.
    EXPECT_DOUBLE_EQ(root.warpTime(5.0), 5.0);
    root.refreshSegments(5.0);
    EXPECT_EQ(root.getActiveSegmentList(), 0);
    EXPECT_DOUBLE_EQ(root.warpTime(5.0), 3.0);
    EXPECT_FALSE(root.isWarpedSpan(4.0, 5.0));
    // 1 s lies before the segments fetched around 5 s.
    EXPECT_TRUE(root.isWarpedSpan(1.0, 5.0));
    // Moving by less than 1.5 s keeps the list; further fetches the next one.
    root.refreshSegments(6.0);
    EXPECT_EQ(root.getActiveSegmentList(), 0);
    // The distance counts from 5 s, where the list was fetched, not from the latest refresh: 7 - 5
    // = 2 s exceeds the limit, whereas 7 - 6 = 1 s would have kept the list.
    root.refreshSegments(7.0);
    EXPECT_EQ(root.getActiveSegmentList(), 1);
    transformer->setOffset(offset);
}

} // namespace
