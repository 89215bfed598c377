// The block road from end to end: 64 channels of the identity signal from the dummy device at
// 96 kHz, four times faster than realtime, through input device busses and recorder operators to
// WAV takes written by disk threads, and through patchers, a bus and an output device bus to the
// dummy's playback sink. The identity checker finds every gap, duplicate and swap on either way.
// (Sanitizer builds run a smaller road, see kSanitized.)
//
// A locate moves only the process clock: the recorders' positions go on in the same run, and the
// audio already in the rings stays readable (the take across it stays whole). Frames the device
// drops and blocks the engine does not process while it restarts pass on the timeline: they read
// as silence of their length, and the frames on both sides keep their places.
#include "sequencer/audio/graph/busses/pluxophalyxoutputbus.h"
#include "sequencer/audio/graph/disk/pluxoprecorder.h"
#include "sequencer/audio/graph/operators/pluxaudioclick.h"
#include "tests/audio/graph/identityblocks.h"
#include "tests/audio/graph/recorderdiskthread.h"
#include "tests/audio/graph/testprocessunit.h"
#include "tests/mixer/engine/enginegraphtest.h"
#include "tests/mixer/engine/sinktap.h"
#include "tests/support/audiofilecheck.h"
#include "tests/support/sanitizedbuild.h"
#include "tests/support/tempfolder.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Sanitizer builds carry one group of eight channels at realtime pace, for two seconds.
constexpr bool kSanitized = kSanitizedBuild;

constexpr int32 kBlockRoadRate = 96000;
constexpr int32 kBlockRoadBlock = 256;
constexpr int32 kGroups = kSanitized ? 1 : 8;
constexpr int32 kChannels = 8;
constexpr int32 kTakeSeconds = kSanitized ? 2 : 10;
constexpr int64 kTakeFrames = int64(kTakeSeconds) * kBlockRoadRate;
// The playback channel the sink is tapped on: channel 2 of group 0 (identity channel 1).
constexpr int32 kTapChannel = 1;

// 64 identity inputs, four times faster than realtime; 1024 buffer periods let the device's
// thread wake up to 0.68 s late on a loaded machine before periods are lost, so that every gap
// the checker finds is the engine's.
const std::string kBlockRoadDummyConfig = std::string("in=64,out=8,rate=96000,block=256,speed=") +
                                          (kSanitized ? "1" : "4") + ",periods=1024,signal=identity";

// The recorders' rings hold a whole take and more, so that the disk threads may fall behind on a
// loaded machine without losing a frame.
EngineGraphOptions roadOptions() {
    EngineGraphOptions options;
    options.groups = kGroups;
    options.channels = kChannels;
    options.preRecordSeconds = kTakeSeconds + 1.0;
    return options;
}

// The identity channels of group g, slot by slot.
std::vector<int32> channelsOf(const EngineGraph& graph, int32 group) {
    std::vector<int32> channels;
    for (int32 k = 0; k < graph.getOptions().channels; ++k)
        channels.push_back(graph.captureChannelOf(group, k));
    return channels;
}

class BlockRoad : public EngineGraphTest {
protected:
    void SetUp() override {
        EngineGraphTest::SetUp();
        startDevice(kBlockRoadDummyConfig);
    }
    halyx::dummy::Control& control() { return dummy()->control(); }

    SinkTap sink;
};

// Ten seconds of all 64 channels: every take is whole and starts on the same frame, outside tools
// read the files, and the tapped playback channel carries its capture channel unchanged. A fifth
// into the take the process clock starts and is located about five seconds on: the offset between the
// recorders' positions and the clock shows the locate, and the takes go on without a break.
TEST_F(BlockRoad, carriesEveryChannelWholeToTheTakesAndTheSinkAcrossALocate) {
    build(roadOptions());
    TempFolder folder("blockroad");
    ASSERT_TRUE(folder.ok());
    sink.attach(control(), kTapChannel);
    std::vector<std::unique_ptr<RecorderDiskThread>> disks;
    std::vector<std::string> paths;
    for (int32 g = 0; g < kGroups; ++g) {
        paths.push_back(folder.nativeOf("take " + std::to_string(g + 1) + ".wav"));
        disks.push_back(std::make_unique<RecorderDiskThread>(*graph->getRecorder(g), paths.back(),
                                                             kBlockRoadRate, kTakeFrames));
        disks.back()->start();
    }

    ASSERT_TRUE(runBlocks(kTakeFrames / 5 / kBlockRoadBlock));
    PluxProcessTimer* clock = PluxProcessTimer::getProcessTimer();
    PluxOpRecorder& recorder = *graph->getRecorder(0);
    const RecordedRange before = recordedRangeOf(recorder);
    ASSERT_TRUE(before.ok);
    clock->setStartTime(PluxProcessTimer::nowNanoseconds() * 1e-9, 0.0);
    int64 offset = 0;
    ASSERT_TRUE(idleUntil([&] { return clock->isLocked() && recorder.getClockOffset(offset); }));
    // Five seconds and a part of a block on, so that no number of late blocks hides the locate.
    constexpr int64 kLocate = 5LL * kBlockRoadRate + 100;
    clock->setPosition(clock->getPosition() + kLocate);
    int64 located = offset;
    ASSERT_TRUE(idleUntil([&] { return recorder.getClockOffset(located) && located != offset; }));
    // The blocks after the locate lie kLocate further on the clock; blocks that ran between
    // reading the clock and setting it add whole blocks.
    const int64 late = located - (offset - kLocate);
    EXPECT_GE(late, 0);
    EXPECT_EQ(late % kBlockRoadBlock, 0) << "offset " << offset << ", after the locate " << located;
    const RecordedRange after = recordedRangeOf(recorder);
    ASSERT_TRUE(after.ok);
    EXPECT_EQ(after.first, before.first) << "a locate starts no new run";

    // The sink is drained meanwhile: the disk threads may take long on a loaded machine.
    const auto allFinished = [&] {
        sink.drain();
        for (auto& disk : disks)
            if (!disk->isFinished()) return false;
        return true;
    };
    EXPECT_TRUE(idleUntil(allFinished, 120000)) << "a take did not end";
    for (auto& disk : disks) EXPECT_TRUE(disk->waitUntilFinished(1.0));
    sink.drain();

    // The takes: whole, of the same start position, and (file after file) of the same first frame.
    int64 firstFrame = -1;
    for (int32 g = 0; g < kGroups; ++g) {
        SCOPED_TRACE("take " + std::to_string(g + 1));
        const RecorderTake& take = disks[size_t(g)]->getTake();
        EXPECT_TRUE(take.error.empty()) << take.error;
        EXPECT_FALSE(take.overrun);
        ASSERT_EQ(take.frames, kTakeFrames);
        EXPECT_EQ(take.startPosition, disks[0]->getTake().startPosition);
        EXPECT_TRUE(checkAudioFile(paths[size_t(g)], {kChannels, kBlockRoadRate, kTakeFrames, {}}));
        const std::vector<float> samples = readWaveTake(paths[size_t(g)]);
        ASSERT_EQ(samples.size(), size_t(kTakeFrames * kChannels));
        if (g == 0) firstFrame = identityFrameOf(samples[0], 0);
        ASSERT_GE(firstFrame, 0) << "the first take does not start with the identity signal";
        IdentityTakeCheck check(channelsOf(*graph, g), firstFrame);
        check.feed(samples.data(), kTakeFrames);
        check.finish();
        EXPECT_TRUE(check.isClean()) << check.describe();
    }

    // The sink: the tapped channel played its capture channel, block after block.
    EXPECT_EQ(control().getTapOverruns(), 0u);
    // Tapped just after the takes began, it played through them.
    EXPECT_GE(int64(sink.samples.size()), kTakeFrames / 2);
    IdentityTakeCheck played(std::vector<int32>{kTapChannel}, -1);
    played.feed(sink.samples.data(), int64(sink.samples.size()));
    played.finish();
    EXPECT_TRUE(played.isClean()) << played.describe();
}

// What a recorder holds around its latest gap: the frames before it and after it carry the
// identity of their own positions (one offset between frame and position for both), and the gap
// is silent. The range may reach further back over older gaps (the set-up's, a halted unit's);
// the check begins a few blocks before the latest one. Empty when all holds, else what does not.
std::string checkAlignedAcrossTheGap(const EngineGraph& graph, int32 group, int64& gapStart, int64& gapEnd) {
    PluxOpRecorder& recorder = *graph.getRecorder(group);
    if (!recorder.getRecordedGap(gapStart, gapEnd)) return "no gap";
    const RecordedRange range = recordedRangeOf(recorder);
    if (!range.ok || range.first >= gapStart) return "the range does not reach back over the gap";
    const int64 begin = std::max(range.first, gapStart - 8 * kBlockRoadBlock);
    const int64 end = range.first + range.count;
    const int32 channels = graph.getOptions().channels;
    std::vector<float> samples(static_cast<size_t>(end - begin) * channels);
    if (!recorder.readRecorded(begin, static_cast<int32>(end - begin), samples.data()))
        return "the range does not read";
    const int64 firstFrame = identityFrameOf(samples[0], graph.captureChannelOf(group, 0));
    if (firstFrame < 0) return "the range does not begin with the identity signal";
    const int64 before = gapStart - begin;
    IdentityTakeCheck head(channelsOf(graph, group), firstFrame);
    head.feed(samples.data(), before);
    head.finish();
    if (!head.isClean()) return "before the gap: " + head.describe();
    for (int64 k = before * channels; k < (gapEnd - begin) * channels; ++k)
        if (samples[static_cast<size_t>(k)] != 0.0f) return "the gap is not silent";
    // Frame numbers run modulo 2^24.
    IdentityTakeCheck tail(channelsOf(graph, group), (firstFrame + (gapEnd - begin)) % (int64(1) << 24));
    tail.feed(samples.data() + (gapEnd - begin) * channels, end - gapEnd);
    tail.finish();
    if (!tail.isClean()) return "after the gap: " + tail.describe();
    return std::string();
}

// Frames the device loses (the dummy's position jumps by 1000 frames, not a whole block) show in
// every recorder as one silent stretch of exactly that length at the same position, with the
// frames after it at their places on the timeline; the sink plays on with a gap of that size.
TEST_F(BlockRoad, anInjectedDropReadsAsSilenceOfItsLengthEverywhere) {
    constexpr int64 kDropFrames = 1000;
    build(roadOptions());
    sink.attach(control(), kTapChannel);
    ASSERT_TRUE(runBlocks(64));
    const uint64 xruns = control().getXruns();
    control().injectDrop(0, kDropFrames);
    ASSERT_TRUE(idleUntil([&] { return control().getXruns() > xruns; })) << "the drop never came";
    ASSERT_TRUE(runBlocks(64));
    // The recorders stop, so that their rings keep the drop however long the checks take.
    for (int32 g = 0; g < kGroups; ++g) ASSERT_TRUE(graph->getRecorderUnit(g)->halt());
    sink.drain();

    int64 dropPosition = -1;
    for (int32 g = 0; g < kGroups; ++g) {
        SCOPED_TRACE("recorder " + std::to_string(g + 1));
        int64 gapStart = 0;
        int64 gapEnd = 0;
        const std::string wrong = checkAlignedAcrossTheGap(*graph, g, gapStart, gapEnd);
        EXPECT_TRUE(wrong.empty()) << wrong;
        EXPECT_EQ(gapEnd - gapStart, kDropFrames);
        if (dropPosition < 0) dropPosition = gapStart;
        EXPECT_EQ(gapStart, dropPosition) << "the drop lies elsewhere";
    }

    IdentityTakeCheck played(std::vector<int32>{kTapChannel}, -1);
    played.feed(sink.samples.data(), int64(sink.samples.size()));
    played.finish();
    const IdentityTakeCheck::Checker::Report& report = played.report(0);
    EXPECT_EQ(report.faults, 1) << played.describe();
    EXPECT_EQ(report.fault, IdentityTakeCheck::Checker::Fault::kGap);
    EXPECT_EQ(report.foundFrame - report.expectedFrame, kDropFrames);
}

// Suspend and resume, or the mixer device's restart, while the device runs on: the positions
// count on, the blocks the engine did not process read as silence of their length, and the run
// before the restart stays readable with its frames at their places, so a take across the
// restart keeps its length and its alignment with the timeline.
TEST_F(BlockRoad, anEngineRestartLeavesASilentGapOfItsLengthAndKeepsTheRunBefore) {
    struct Case {
        const char* name;
        std::function<void()> restart;
    };
    const Case cases[] = {
        {"suspend and resume",
         [this] {
             const uint64 cycles = control().getCycles();
             root->suspend();
             // The device delivers blocks meanwhile.
             idleUntil([&] { return control().getCycles() > cycles + 4; });
             root->resume();
         }},
        {"the mixer device's restart",
         [this] {
             mixer->restartEngine(true);
             // The engine stays suspended until the next idle pass resumes it. A restart within
             // one block (at realtime pace) would let no block pass: the device delivers some
             // meanwhile, as it does while a slower restart runs.
             EXPECT_TRUE(control().waitForCycles(control().getCycles() + 5, 20000)) << "no block came";
         }},
    };
    build(roadOptions());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(runBlocks(32));
        const int64 newestBefore = root->streamSamples();
        c.restart();
        ASSERT_TRUE(idleUntil([&] { return graph->isSettled(); })) << "the engine does not run again";
        ASSERT_TRUE(runBlocks(8));
        for (int32 g = 0; g < kGroups; ++g) ASSERT_TRUE(graph->getRecorderUnit(g)->halt());
        for (int32 g = 0; g < kGroups; ++g) {
            SCOPED_TRACE("recorder " + std::to_string(g + 1));
            int64 gapStart = 0;
            int64 gapEnd = 0;
            const std::string wrong = checkAlignedAcrossTheGap(*graph, g, gapStart, gapEnd);
            EXPECT_TRUE(wrong.empty()) << wrong;
            EXPECT_GE(gapStart, newestBefore - kBlockRoadBlock) << "the gap begins where the engine stopped";
            EXPECT_GT(gapEnd, gapStart);
        }
        for (int32 g = 0; g < kGroups; ++g) graph->getRecorderUnit(g)->unhalt();
    }
}

// Once the engine stops, the blocks only advance the clock: the sink gets the faded-out block and
// then silence, never the last block again. With the bus that feeds the output bus halted and the
// click on, the sink gets silence and exactly one click.
TEST_F(BlockRoad, afterAStopAndWithOnlyTheClickOnTheSinkGetsSilenceAndOneClick) {
    EngineGraphOptions options = roadOptions();
    options.groups = 1;
    options.click = true;
    build(options);
    sink.attach(control(), kTapChannel);
    ASSERT_TRUE(runBlocks(16));
    sink.drain();
    IdentityTakeCheck playing(std::vector<int32>{kTapChannel}, -1);
    playing.feed(sink.samples.data(), int64(sink.samples.size()));
    playing.finish();
    ASSERT_FALSE(sink.samples.empty());
    EXPECT_TRUE(playing.isClean()) << playing.describe();

    // The stop: the block that acknowledged it faded out, and may still be on its way.
    root->suspend();
    sink.skip();
    ASSERT_TRUE(control().waitForCycles(control().getCycles() + 40, 20000));
    sink.drain();
    ASSERT_GE(sink.samples.size(), size_t(39 * kBlockRoadBlock));
    EXPECT_LE(sink.silentFrom(0), size_t(kBlockRoadBlock)) << "an old block played after the stop";
    root->resume();
    ASSERT_TRUE(idleUntil([&] { return graph->isSettled(); }));

    // Only the click: the unit that feeds the output bus no longer runs.
    ASSERT_TRUE(graph->getBusUnit()->halt());
    ASSERT_TRUE(runBlocks(4));
    sink.skip();
    PluxProcessTimer* clock = PluxProcessTimer::getProcessTimer();
    ASSERT_TRUE(PluxAudioClick::getInstance()->scheduleB(clock->getPosition() + kBlockRoadRate / 5, false));
    ASSERT_TRUE(runBlocks(kBlockRoadRate / 2 / kBlockRoadBlock));
    sink.drain();

    const int32 length = PluxAudioClick::clickLength(kBlockRoadRate);
    std::vector<float> left(size_t(length), 0.0f);
    std::vector<float> click(size_t(length), 0.0f);
    PluxAudioClick reference;
    reference.scheduleB(0, false);
    reference.render(false, length, 0, 1.0f, 1.0f, left.data(), click.data());
    size_t start = 0;
    while (start < sink.samples.size() && sink.samples[start] == 0.0f) ++start;
    ASSERT_LT(start, sink.samples.size()) << "no click sounded";
    ASSERT_LE(start + size_t(length), sink.samples.size());
    const std::vector<float> heard(sink.samples.begin() + long(start),
                                   sink.samples.begin() + long(start) + length);
    EXPECT_EQ(heard, click) << "what sounded is not the click";
    EXPECT_EQ(sink.silentFrom(start + size_t(length)), start + size_t(length))
        << "more than one click sounded";
    graph->getBusUnit()->unhalt();
}

} // namespace
