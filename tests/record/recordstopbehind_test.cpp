// A stop told after the engine passed it (a stop "now" at the transport's position, which the
// program hears a few blocks late): eight mono tracks at 96 kHz, the record-off a few blocks after
// t2, once every disk writer has written past it by its own number of blocks (the fixture is
// recordroadfixture.h). Every file must still hold exactly the pre-record plus (t2 - t1) x rate
// frames rounded up, all of them ending on the same frame, whole and read alike by the outside
// readers, and each take's event ends at t2.
#include "sequencer/mixer/engine/channels/pluxaudiochannel.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/project/mroot.h"
#include "tests/record/recordroadfixture.h"
#include "tests/support/sanitizedbuild.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace recordroad;

namespace {

constexpr double kStopBehindTakeSeconds = kSanitizedBuild ? 2.0 : 4.0;
// How far the engine is past t2 when the stop is told.
constexpr int64 kBlocksPastTheStop = 6;

// The deck's record file types, in its list's order.
enum StopBehindTypeIndex : int32 {
    kStopBehindWaveType = 0,
    kStopBehindBroadcastWaveType = 1,
    kStopBehindWave64Type = 2
};

struct StopBehindCase {
    const char* name;
    int32 typeIndex;
    // Frames added to the take: mediainfo counts a 24-bit Wave64 file right at a frame count
    // divisible by 8 (the pre-record, the seconds and the frame the stop falls into, plus 7).
    int32 extraFrames;
};

void PrintTo(const StopBehindCase& c, std::ostream* out) {
    *out << c.name;
}

const StopBehindCase kStopBehindCases[] = {
    {"Wave", kStopBehindWaveType, 0},
    {"BroadcastWave", kStopBehindBroadcastWaveType, 0},
    {"Wave64", kStopBehindWave64Type, 7},
};

class StopBehindRoad : public RecordRoad, public ::testing::WithParamInterface<StopBehindCase> {
protected:
    StopBehindRoad() {
        road.tracks = 8;
        road.rate = 96000;
        road.speed = kSanitizedBuild ? 1 : 4;
        road.bits = 24;
        road.fileTypeIndex = GetParam().typeIndex;
        road.preRecordSeconds = 1.0;
    }
};

} // namespace

TEST_P(StopBehindRoad, everyFileEndsOnTheStopFrameThoughTheWritersPassedIt) {
    Take take;
    startTakeOnTracks(take);
    if (HasFatalFailure()) return;
    // A stop between two frames: the files end on the next one.
    take.t2 = take.t1 + kStopBehindTakeSeconds + (GetParam().extraFrames + 0.3) / road.rate;
    const int64 frames = expectedFrames(take);
    ASSERT_TRUE(waitForPosition(int64(take.t2 * road.rate) + kBlocksPastTheStop * road.block));
    ASSERT_TRUE(idleWhile([&] {
        for (PLUXAudioChannel* c : channels)
            if (c->getRecordedFrames() <= frames) return true;
        return false;
    })) << "every writer passes the stop before it is told";
    stopTake(take, take.t2);
    if (HasFatalFailure()) return;
    expectNoAlerts();
    EXPECT_EQ(transport->stops.load(), 0) << "nothing aborted the recording";
    expectWholeTakes(take, frames);

    project->deliverClosedMacros();
    const std::vector<MAudioEvent*> events = expectTakeEvents(take);
    ASSERT_EQ(int32(events.size()), road.tracks);
    for (int32 k = 0; k < road.tracks; ++k) {
        SCOPED_TRACE(k);
        // Offset and length count frames: the event ends at t2, within the file.
        EXPECT_NEAR(events[size_t(k)]->getLength(), (take.t2 - take.t1) * road.rate, 1e-6);
        EXPECT_LE(events[size_t(k)]->getOffset() + events[size_t(k)]->getLength(), double(frames));
    }
}

INSTANTIATE_TEST_SUITE_P(RecordStopBehind, StopBehindRoad, ::testing::ValuesIn(kStopBehindCases),
                         [](const ::testing::TestParamInfo<StopBehindCase>& info) {
                             return std::string(info.param.name);
                         });
