// The recording road at scale: 64 mono tracks at 96 kHz into 24-bit Broadcast Wave for a minute
// of takes, the dummy driver running four times faster than real time (the fixture is
// recordroadfixture.h). Every file must hold the whole take of its own capture channel, aligned
// with all the others, and read alike by the outside readers: with this many channels a fault in
// how the preloader shares its time between the channels' rings (one starved, one written twice,
// rings overrunning at speed) shows as a gap, a duplicate or a short file.
#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/files/wave/wavefilehandler.h"
#include "tests/record/recordroadfixture.h"
#include "tests/support/sanitizedbuild.h"

#include <gtest/gtest.h>

using namespace recordroad;

namespace {

// A sanitized build runs many times slower: a shorter take at real-time speed keeps the same road.
constexpr double kScaleTakeSeconds = kSanitizedBuild ? 8.0 : 60.0;

class SixtyFourTrackRoad : public RecordRoad {
protected:
    SixtyFourTrackRoad() {
        road.tracks = 64;
        road.rate = 96000;
        road.speed = kSanitizedBuild ? 1 : 4;
        road.bits = 24;
        road.fileTypeIndex = 1;
        road.preRecordSeconds = 1.0;
    }
};

} // namespace

TEST_F(SixtyFourTrackRoad, aMinuteOnEveryChannelIsWholeAndAligned) {
    ASSERT_EQ(deck->getRecordFileType(),
              WaveFileHandler::getWaveFileType(WaveFileHandler::kBroadcastWaveFile));
    Take take;
    recordTake(kScaleTakeSeconds, take);
    if (HasFatalFailure()) return;
    expectWholeTakes(take, expectedFrames(take));
}
