// Takes across a change of the engine: eight mono tracks record at 96 kHz, dummy speed 4, into
// 24-bit Broadcast Wave while the engine is suspended and resumed for a channel added mid-take,
// while the driver drops frames, and while the hardware changes its rate behind the program.
//
// The dummy's identity signal names the frame of the driver's timeline each sample was captured
// at. A take that lost frames must not close up the hole: every file keeps its full length, the
// frames it missed written as one stretch of silence of that length, at the same place in every
// file, so that sample i of each file is the frame t1 - pre-record + i of the timeline or
// silence. A rate change ends (or splits) every take without losing a frame of the old rate,
// and only then asks whether the project follows the hardware.
#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/device/pluxdecksides.h"
#include "sequencer/audio/device/pluxdriverswitch.h"
#include "sequencer/mixer/engine/channels/pluxaudiochannel.h"
#include "sequencer/ui/ualertcontroller.h"
#include "tests/record/recordroadfixture.h"
#include "tests/support/floattake.h"
#include "tests/support/sanitizedbuild.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace recordroad;

namespace {

constexpr double kEngineChangeTakeSeconds = 8.0;
// The change comes this far into the take.
constexpr double kChangeSeconds = 3.0;

// A take's file and the files splits continued it in ("<name>-01.wav", ...), in order.
std::vector<std::string> takeFilesOf(const std::string& path) {
    std::vector<std::string> files{path};
    const size_t dot = path.rfind('.');
    for (int32 n = 1; n < 100; ++n) {
        char suffix[8];
        std::snprintf(suffix, sizeof suffix, "-%02d", n);
        const std::string next = path.substr(0, dot) + suffix + path.substr(dot);
        if (::access(next.c_str(), F_OK) != 0) break;
        files.push_back(next);
    }
    return files;
}

class EngineChangeRoad : public RecordRoad {
protected:
    EngineChangeRoad() {
        road.tracks = 8;
        road.rate = 96000;
        road.speed = kSanitizedBuild ? 1 : 4;
        road.bits = 24;
        road.fileTypeIndex = 1;
        road.preRecordSeconds = 1.0;
    }

    // Starts a take, runs `change` kChangeSeconds into it and ends the take at t1 + kEngineChangeTakeSeconds
    // (a third of a frame after, so that the files end on the next frame).
    void recordAcross(Take& take, const std::function<void()>& change) {
        recordEnableAll();
        if (HasFatalFailure()) return;
        startTake(take);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(waitForPosition(int64((take.t1 + kChangeSeconds) * road.rate)));
        change();
        if (HasFatalFailure()) return;
        stopTakeAhead(take, take.t1 + kEngineChangeTakeSeconds + 0.3 / road.rate,
                      kEngineChangeTakeSeconds / 4);
    }

    // Every file of the take holds `frames` frames on the timeline of its own capture channel, all
    // from the same first frame, with the same stretches of silence at the same places, read
    // alike by the outside readers. Answers those stretches.
    std::vector<std::pair<int64, int64>> expectAlignedTakes(const Take& take, int64 frames) {
        std::vector<std::pair<int64, int64>> first;
        int64 firstFrame = -1;
        EXPECT_EQ(int32(take.paths.size()), road.tracks);
        for (int32 k = 0; k < int32(take.paths.size()); ++k) {
            const std::string& path = take.paths[size_t(k)];
            SCOPED_TRACE(path);
            const std::vector<float> samples = readFloatTake(path);
            EXPECT_EQ(int64(samples.size()), frames) << "the file keeps its full length";
            const TakeTimeline line = takeTimelineOf(samples, k, 24);
            EXPECT_EQ(line.misplaced, 0) << "first at sample " << line.firstMisplaced;
            if (k == 0) {
                firstFrame = line.firstFrame;
                first = line.silences;
            }
            EXPECT_EQ(line.firstFrame, firstFrame) << "the takes start on the same frame";
            EXPECT_EQ(line.silences, first) << "silence:" << describeSilences(line.silences)
                                            << ", first file's:" << describeSilences(first);
            expectReadByOutsideReaders(path, frames);
        }
        return first;
    }
};

// One change of the engine mid-take, and the frames it loses.
struct EngineChange {
    const char* name;
    // What the test does kChangeSeconds into the take.
    void (*apply)(EngineChangeRoad& road);
    // The frames lost to it; kWholeBlocks when only the engine knows (whole blocks, maybe none).
    int64 lost;
};

constexpr int64 kWholeBlocks = -1;

class EngineChangeTable : public EngineChangeRoad, public testing::WithParamInterface<EngineChange> {
public:
    // A channel added suspends the engine and resumes it: the blocks the driver delivered
    // meanwhile are never captured.
    static void addChannel(EngineChangeRoad& road) {
        auto& test = static_cast<EngineChangeTable&>(road);
        ASSERT_NE(test.deck->createChannel(PluxDeck::kAudioChannel), nullptr);
        ASSERT_TRUE(test.waitForSettledEngine());
    }
    // The driver's position jumps: the frames vanish before a block a little ahead.
    template <int64 frames> static void drop(EngineChangeRoad& road) {
        halyx::dummy::Control& control = static_cast<EngineChangeTable&>(road).dummy()->control();
        control.injectDrop(int64(control.getCycles()) + 16, frames);
    }
};

const EngineChange kEngineChanges[] = {
    {"aChannelAdded", &EngineChangeTable::addChannel, kWholeBlocks},
    {"sevenBlocksDropped", &EngineChangeTable::drop<7 * 256>, 7 * 256},
    {"lessThanABlockDropped", &EngineChangeTable::drop<100>, 100},
};

} // namespace

// What the change lost lies in every file as one stretch of silence of that length, at the same
// place; everything else is the take's own timeline, and the files keep their full length.
TEST_P(EngineChangeTable, theFilesKeepTheirLengthAndStayAligned) {
    const EngineChange& change = GetParam();
    Take take;
    recordAcross(take, [&] { change.apply(*this); });
    if (HasFatalFailure()) return;
    expectNoAlerts();
    const auto silences = expectAlignedTakes(take, expectedFrames(take));
    ASSERT_LE(silences.size(), 1u) << describeSilences(silences);
    if (change.lost == kWholeBlocks) {
        if (!silences.empty()) {
            EXPECT_EQ(silences[0].second % road.block, 0) << describeSilences(silences);
        }
        return;
    }
    ASSERT_EQ(silences.size(), 1u) << describeSilences(silences);
    EXPECT_EQ(silences[0].second, change.lost);
    EXPECT_GT(silences[0].first, int64((road.preRecordSeconds + kChangeSeconds) * road.rate))
        << "the silence lies where the frames were lost";
}

INSTANTIATE_TEST_SUITE_P(RecordEngineChange, EngineChangeTable, testing::ValuesIn(kEngineChanges),
                         [](const testing::TestParamInfo<EngineChange>& info) { return info.param.name; });

namespace {

// An open project, so that a rate change asks its question.
class OpenDocument : public IDeckDocument {
public:
    bool getFolder(FNPath&) override { return false; }
    FAttributes* getAttributes() override { return nullptr; }
};

class OpenProject : public IDeckProjectSide {
public:
    IDeckDocument* getCurrentDocument() override { return &document; }
    OpenDocument document;
};

// The transport as the deck sees it: the test's transport, whose position is the engine's.
class RoadTransportSide : public IDeckTransportSide {
public:
    explicit RoadTransportSide(TestTransport& transport) : transport(transport) {}
    bool isRunning() override { return transport.isRunning(); }
    void stop() override { transport.stop(); }
    double getPositionSeconds() override { return transport.getPosition(); }

private:
    TestTransport& transport;
};

// Installs the project and transport sides for a test and puts the ones before back.
class DeckSidesForTest {
public:
    explicit DeckSidesForTest(TestTransport& transport)
        : transportSide(transport), projectBefore(deckProjectSide()), transportBefore(deckTransportSide()) {
        setDeckProjectSide(&project);
        setDeckTransportSide(&transportSide);
    }
    ~DeckSidesForTest() {
        setDeckTransportSide(transportBefore);
        setDeckProjectSide(projectBefore);
    }
    DeckSidesForTest(const DeckSidesForTest&) = delete;
    DeckSidesForTest& operator=(const DeckSidesForTest&) = delete;

private:
    OpenProject project;
    RoadTransportSide transportSide;
    IDeckProjectSide* const projectBefore;
    IDeckTransportSide* const transportBefore;
};

// The hardware switches to 48 kHz on its own kChangeSeconds into a take, with a project open and
// the question answered "Allow different Sample Rates".
class RateChangeRoad : public EngineChangeRoad {
protected:
    // What one channel's take became: its file and the files splits continued it in, read as one.
    struct ChannelTake {
        std::vector<int64> lengths; // frames of each file that holds any
        TakeTimeline line;
        int64 frames = 0;
    };

    // Records into the change and idles until the question came; notes the end of the last block
    // the driver is known to have run at the old rate.
    void recordIntoRateChange(Take& take, int64& changeFrame) {
        UAlertController::setAnswer(2); // "Allow different Sample Rates"
        const int32 alertsBefore = UAlertController::countAlerts();
        recordEnableAll();
        if (HasFatalFailure()) return;
        startTake(take);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(waitForPosition(int64((take.t1 + kChangeSeconds) * road.rate)));
        halyx::dummy::Control& control = dummy()->control();
        changeFrame = control.getLastPosition() + road.block;
        control.setRateBehindProgram(48000);
        ASSERT_TRUE(idleWhile([&] { return UAlertController::countAlerts() == alertsBefore; }))
            << "the rate question comes";
        EXPECT_EQ(UAlertController::countAlerts(), alertsBefore + 1);
        EXPECT_EQ(
            std::string(UAlertController::getLastText().text8()).rfind(String(kRateQuestion).text8(), 0), 0u);
        for (PLUXAudioChannel* c : channels)
            EXPECT_FALSE(c->isRecording()) << "the takes ended before the question";
        ASSERT_EQ(int32(take.paths.size()), road.tracks);
    }

    ChannelTake readChannelTake(const Take& take, int32 k) {
        ChannelTake read;
        std::vector<float> samples;
        for (const std::string& path : takeFilesOf(take.paths[size_t(k)])) {
            const std::vector<float> part = readFloatTake(path);
            if (part.empty()) continue;
            read.lengths.push_back(int64(part.size()));
            samples.insert(samples.end(), part.begin(), part.end());
            expectReadByOutsideReaders(path, int64(part.size()));
        }
        read.line = takeTimelineOf(samples, k, 24);
        read.frames = int64(samples.size());
        return read;
    }

    void SetUp() override {
        EngineChangeRoad::SetUp();
        if (!HasFatalFailure()) sides = std::make_unique<DeckSidesForTest>(*transport);
    }
    void TearDown() override {
        sides.reset();
        UAlertController::setAnswer(1);
        EngineChangeRoad::TearDown();
    }

    std::unique_ptr<DeckSidesForTest> sides;
};

} // namespace

// Every take ended, whole, from the common start frame and without losing a frame of the old
// rate, before the question whether the project follows the hardware.
TEST_F(RateChangeRoad, aRateChangedBehindTheProgramEndsTheTakesBeforeItAsks) {
    Take take;
    int64 changeFrame = 0;
    recordIntoRateChange(take, changeFrame);
    if (HasFatalFailure()) return;
    int64 firstFrame = -1;
    for (int32 k = 0; k < road.tracks; ++k) {
        SCOPED_TRACE(take.paths[size_t(k)]);
        const ChannelTake read = readChannelTake(take, k);
        EXPECT_EQ(read.line.misplaced, 0) << "first at sample " << read.line.firstMisplaced;
        EXPECT_TRUE(read.line.silences.empty()) << describeSilences(read.line.silences);
        EXPECT_GE(read.line.firstFrame + read.frames, changeFrame) << "every frame of the old rate is kept";
        if (k == 0) firstFrame = read.line.firstFrame;
        EXPECT_EQ(read.line.firstFrame, firstFrame) << "the takes start on the same frame";
    }
}

// No error and one end for all: on a busy machine (several of these runs at once) a driver
// restarting at the new rate was taken for a lost one ("Recording Error: Zulo driver is not
// running."), and the takes ended on different frames, the writers having written past the stop
// by different numbers of blocks.
TEST_F(RateChangeRoad, aRateChangedBehindTheProgramEndsEveryTakeOnOneFrameWithoutAnError) {
    Take take;
    int64 changeFrame = 0;
    recordIntoRateChange(take, changeFrame);
    if (HasFatalFailure()) return;
    expectNoAlerts();
    std::vector<int64> firstLengths;
    for (int32 k = 0; k < road.tracks; ++k) {
        SCOPED_TRACE(take.paths[size_t(k)]);
        const ChannelTake read = readChannelTake(take, k);
        if (k == 0) firstLengths = read.lengths;
        EXPECT_EQ(read.lengths, firstLengths) << "every take ends and splits on the same frames";
    }
}
