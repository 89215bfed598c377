// Faults on the recording road, eight mono tracks on the dummy driver at speed 4, each take
// recorded into a project whose tracks collect it (the fixture is recordroadfixture.h):
//
// - split: with "Split Files" (no RF64) and the file limit lowered to 4 MiB, a long take becomes
//   numbered files per track; each new file starts on the frame after the last one of the file
//   before, without pre-record, so the identity signal fed across them has no gap or duplicate;
// - full disk, on a record folder that is a fixed-size tmpfs: with less than two minutes of room
//   the start is refused with "Audio recording aborted. The Disk is full!" and no take is made;
//   with two and a half the take aborts with that text once under two minutes remain; a filler
//   file that takes the rest mid-take ends it with "Recording Error: Disk write error.";
// - disk stall: the record folder's writes stall longer than the rings hold, mid-take: "Recording
//   Error: Too many tracks recording." and the transport stops;
// - device loss: the dummy is unplugged mid-take: "Recording Error: Zulo driver is not running.",
//   each file keeps every frame captured before the loss, the events stay on the tracks with
//   their "Record" undo entry, and once plugged back a new take records whole.
//
// Whatever ends a take, every file it left holds whole frames, its header tells exactly them,
// the outside readers read them, and it is a clean prefix of the take: every sample the identity
// code of its capture channel, all files starting on the same frame.
#include "components/halyx/testsig/checker.h"
#include "components/halyx/testsig/identity.h"
#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/files/wave/largeaudiofiles.h"
#include "sequencer/audio/record/pluxrecorder.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fwritestall.h"
#include "sequencer/mixer/engine/channels/pluxaudiochannel.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/project/mroot.h"
#include "tests/record/recordroadfixture.h"
#include "tests/support/floattake.h"
#include "tests/support/privatetmpfs.h"
#include "tests/support/sanitizedbuild.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace recordroad;

namespace {

enum class Fault { kSplit, kDiskFullAtStart, kDiskRunsLow, kDiskFilled, kDiskStall, kDeviceLoss };

struct FaultCase {
    const char* name;
    Fault fault;
    double preRecordSeconds;
    // The rings span kRoomyRingWallSeconds of wall time (a longer pre-record): the fault is not
    // the rings' reach.
    bool roomyRing;
    // The record folder is a tmpfs with room for this many minutes of the take (0: no tmpfs).
    double roomMinutes;
    // When the fault strikes, seconds after t1 (0: at the start, or as the disk fills).
    double faultAtSeconds;
    // The one alert the fault brings up; null for none.
    const char* alert;
};

constexpr const char* kDiskFull = "Audio recording aborted. The Disk is full!\n";

const FaultCase kRecordFaultCases[] = {
    {"split", Fault::kSplit, 1.0, true, 0.0, 0.0, nullptr},
    {"diskFullAtStart", Fault::kDiskFullAtStart, 1.0, false, 1.5, 0.0, kDiskFull},
    {"diskRunsLow", Fault::kDiskRunsLow, 1.0, false, 2.5, 0.0, kDiskFull},
    {"diskFilled", Fault::kDiskFilled, 1.0, true, 4.0, 5.0, "Recording Error: Disk write error."},
    {"diskStall", Fault::kDiskStall, 4.0, false, 0.0, 5.0, "Recording Error: Too many tracks recording."},
    {"deviceLoss", Fault::kDeviceLoss, 1.0, true, 0.0, 5.0, "Recording Error: Zulo driver is not running."},
};

// A writer that the machine holds up longer than the rings reach (a slow sync on a busy disk, a
// starved thread) overruns them: the take ends with "Too many tracks recording." before its own
// fault, and rightly so. The smallest rings hold 4.5 s of frames, 1.1 s of wall time at speed 4;
// the cases whose fault is not the rings' reach take a pre-record that makes them span this much
// wall time at the road's speed (the disk stall keeps the smallest rings, which its stall
// outlasts).
constexpr double kRoomyRingWallSeconds = 3.0;

// The split case's take, long enough for three files of the lowered limit (14.5 s each), and
// its record file limit: the WAV writer's 4 GiB switch point, lowered.
constexpr double kSplitTakeSeconds = 32.0;
constexpr int64 kSplitLimitBytes = 4ll << 20;
// How long the stall holds the record folder's writes: three seconds of a device at speed 4,
// counted in frames, so that it outlasts a ring of 4.5 s at every speed.
constexpr double kStallSeconds = 12.0;
// The input latency the road's device reports (not a whole block): a take begins that many frames
// later in the captured stream, as the sound played at its start reaches the program that late.
constexpr int64 kFaultRoadInputLatency = 384;
// The bytes per frame and track the remaining-time estimate counts at 24 bits: three of samples
// and the waveform overview's 8/256.
constexpr double kEstimateBytesPerFrame = 3.0 + 8.0 / 256.0;

// The deck's UI ticks follow the engine's frames (a millisecond a tick), so the estimate's
// refresh while recording comes after a count of frames, not of wall time.
int32 ticksOfEngineFrames() {
    PluxProcessTimer* timer = PluxProcessTimer::getProcessTimer();
    const int32 rate = PluxDeck::instance() ? int32(PluxDeck::instance()->getSampleRate()) : 0;
    return timer && rate > 0 ? int32(timer->getPosition() * 1000 / rate) : 0;
}

// Fills the folder's volume with one file until a write finds no room.
bool fillVolume(const std::string& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
    const std::vector<char> chunk(size_t(1) << 20, 'f');
    bool full = false;
    // A short write takes the last bytes the volume had; the next one answers ENOSPC.
    for (;;) {
        const ssize_t written = ::write(fd, chunk.data(), chunk.size());
        if (written >= 0 || errno == EINTR) continue;
        full = errno == ENOSPC;
        break;
    }
    ::close(fd);
    return full;
}

class RoadFaults : public RecordRoad, public ::testing::WithParamInterface<FaultCase> {
protected:
    RoadFaults() {
        road.tracks = 8;
        road.rate = 96000;
        road.speed = kSanitizedBuild ? 1 : 4;
        road.bits = 24;
        road.fileTypeIndex = 1;
        road.preRecordSeconds =
            GetParam().roomyRing ? std::max(GetParam().preRecordSeconds, kRoomyRingWallSeconds * road.speed)
                                 : GetParam().preRecordSeconds;
        road.extraDummyConfig = ",latin=" + std::to_string(kFaultRoadInputLatency);
    }
    ~RoadFaults() override {
        setWaveSwitchPointForTesting(0);
        PluxDeck::setTickSource(nullptr);
        if (isWriteStallArmed()) releaseWriteStall();
    }

    // The record folder becomes a tmpfs with room for the minutes of this road's take.
    void mountSmallDisk(double minutes) {
        const double bytes = minutes * 60.0 * road.rate * road.tracks * kEstimateBytesPerFrame;
        disk = std::make_unique<PrivateTmpfs>(folder.nativeOf("Audio"), uint64(bytes));
        ASSERT_TRUE(disk->isMounted()) << disk->error();
    }

    // Idle steps until the recorder aborted (the transport was stopped), then the transport's
    // part of a stop: the record listener hears it at the engine's position.
    void waitForAbort(Take& take) {
        ASSERT_TRUE(idleWhile([&] { return transport->stops.load() == 0; }, 120000))
            << "the fault ended nothing";
        stopTake(take, double(enginePosition()) / road.rate);
    }

    // Idle steps until the engine reached frames, without a step while the record folder's
    // writes stall (the main thread's step would wait for the writer that waits on the disk).
    bool sleepUntilPosition(int64 frames) {
        for (int32 t = 0; t < 120000 && enginePosition() < frames; t += 2) usleep(2000);
        return enginePosition() >= frames;
    }

    // The files of each track, in take order, as its events name them.
    std::vector<std::vector<std::string>> filesOfTracks() {
        project->deliverClosedMacros();
        std::vector<std::vector<std::string>> files;
        for (MAudioTrackEvent* track : tracks) {
            files.emplace_back();
            for (const TrackEvent& event : audioEventsOf(track)) files.back().push_back(event.file);
        }
        return files;
    }

    // Every file holds whole frames, as many as its header tells, read alike by the outside
    // readers; fed across its track's files the identity signal is clean, and every track starts
    // on the same frame. Answers the frames each track holds.
    std::vector<int64> expectCleanPrefixes(const std::vector<std::vector<std::string>>& files) {
        std::vector<int64> frames;
        int64 firstFrame = -1;
        for (int32 k = 0; k < road.tracks; ++k) {
            SCOPED_TRACE("track " + std::to_string(k));
            halyx::testsig::Checker checker(k, -1, 24);
            int64 held = 0;
            for (const std::string& path : files[size_t(k)]) {
                SCOPED_TRACE(path);
                const std::vector<float> samples = readFloatTake(path);
                // The header's count, and the bytes of the data chunk are exactly its frames.
                expectReadByOutsideReaders(path, int64(samples.size()));
                if (samples.empty()) continue;
                if (held == 0) {
                    uint32 code = 0;
                    EXPECT_TRUE(halyx::testsig::decodeCode(samples[0], 24, code));
                    const int64 frame = halyx::testsig::frameOf(code, k, 24);
                    if (firstFrame < 0) firstFrame = frame;
                    EXPECT_EQ(frame, firstFrame) << "the takes start on the same frame";
                    firstTakeFrame = firstFrame;
                }
                checker.feed(samples.data(), int64(samples.size()));
                held += int64(samples.size());
            }
            checker.finish();
            EXPECT_TRUE(checker.isClean()) << checker.describe();
            frames.push_back(held);
        }
        return frames;
    }

    // The alerts so far are exactly one showing of text.
    void expectOnlyAlert(const char* text) {
        std::vector<std::string> alerts = ui.notifications;
        alerts.insert(alerts.end(), ui.popups.begin(), ui.popups.end());
        ASSERT_EQ(alerts.size(), 1u) << "the alerts: " << ::testing::PrintToString(alerts);
        EXPECT_EQ(alerts[0], text);
    }

    std::unique_ptr<PrivateTmpfs> disk;
    // The identity frame the tracks' files start on (expectCleanPrefixes).
    int64 firstTakeFrame = -1;
};

// A failing case is named by its name, not by its bytes.
void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

std::string caseName(const ::testing::TestParamInfo<FaultCase>& info) {
    return info.param.name;
}

TEST_P(RoadFaults, theTakeEndsCleanlyWithItsAlert) {
    const FaultCase& c = GetParam();
    if (c.roomMinutes > 0.0) {
        if (runInPrivateMountNamespace()) return;
        mountSmallDisk(c.roomMinutes);
        if (HasFatalFailure()) return;
    }
    if (c.fault == Fault::kSplit) {
        deck->setRecordWithRF64(false);
        setWaveSwitchPointForTesting(kSplitLimitBytes);
    }
    PluxDeck::setTickSource(&ticksOfEngineFrames);
    makeProject();
    if (HasFatalFailure()) return;
    recordEnableAll();
    if (HasFatalFailure()) return;

    Take take;
    if (c.fault == Fault::kDiskFullAtStart) {
        // The transport's record start: refused before any channel begins.
        ASSERT_TRUE(waitForPosition(enginePosition() + int64((road.preRecordSeconds + 1.0) * road.rate)));
        ASSERT_NE(transport->listener, nullptr);
        transport->running = true;
        transport->recording = true;
        transport->listener->recordStarted(double(enginePosition() + 4 * road.block) / road.rate);
        ASSERT_TRUE(idleWhile([&] { return transport->stops.load() == 0; })) << "the start went on";
        ASSERT_TRUE(waitForPosition(enginePosition() + road.rate));
        for (PLUXAudioChannel* channel : channels) EXPECT_FALSE(channel->isRecording());
        expectOnlyAlert(c.alert);
        project->deliverClosedMacros();
        for (MAudioTrackEvent* track : tracks) EXPECT_TRUE(audioEventsOf(track).empty()) << "no take";
        // The prepared files stay without a frame.
        for (PLUXAudioChannel* channel : channels) {
            String path;
            if (channel->getRecordFilePath(path) && path.length() > 0) {
                EXPECT_TRUE(readFloatTake(path.text8()).empty()) << path.text8();
            }
        }
        return;
    }

    startTake(take);
    if (HasFatalFailure()) return;
    const int64 t1Frame = int64(std::llround(take.t1 * road.rate));
    const int64 faultFrame = t1Frame + int64(c.faultAtSeconds * road.rate);
    int64 lostAt = -1;
    switch (c.fault) {
    case Fault::kSplit:
    case Fault::kDiskFullAtStart:
        break;
    case Fault::kDiskRunsLow:
        waitForAbort(take);
        break;
    case Fault::kDiskFilled:
        ASSERT_TRUE(waitForPosition(faultFrame));
        ASSERT_TRUE(fillVolume(folder.nativeOf("Audio/filler")));
        waitForAbort(take);
        break;
    case Fault::kDiskStall: {
        ASSERT_TRUE(waitForPosition(faultFrame));
        FNPath audio = folder.path("Audio", FPath::kFolder);
        armWriteStall(audio);
        const int32 stalledBefore = countStalledWrites();
        const bool held = sleepUntilPosition(enginePosition() + int64(kStallSeconds * road.rate));
        const bool tookHold = countStalledWrites() > stalledBefore;
        releaseWriteStall();
        ASSERT_TRUE(held);
        ASSERT_TRUE(tookHold) << "no write waited on the stalled disk";
        waitForAbort(take);
        break;
    }
    case Fault::kDeviceLoss:
        ASSERT_TRUE(waitForPosition(faultFrame));
        dummy()->control().unplug();
        ASSERT_TRUE(idleWhile([&] { return device->getHandle() != nullptr; }));
        // The driver's last cycle starts there; its block was captured too.
        lostAt = dummy()->control().getLastPosition() + road.block;
        waitForAbort(take);
        break;
    }
    if (HasFatalFailure()) return;

    if (c.fault == Fault::kSplit) {
        stopTakeAhead(take, take.t1 + kSplitTakeSeconds + 0.3 / road.rate, 2.0);
        if (HasFatalFailure()) return;
        expectNoAlerts();
        const std::vector<std::vector<std::string>> files = filesOfTracks();
        const std::vector<int64> frames = expectCleanPrefixes(files);
        for (int32 k = 0; k < road.tracks; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(frames[size_t(k)], expectedFrames(take)) << "the split lost or doubled frames";
            ASSERT_GE(files[size_t(k)].size(), 3u) << "the 4 MiB limit splits the take";
            EXPECT_EQ(files[size_t(k)][0], take.paths[size_t(k)]);
            for (size_t f = 1; f < files[size_t(k)].size(); ++f)
                EXPECT_NE(files[size_t(k)][f], files[size_t(k)][f - 1]) << "a file of its own";
            // A file is split only as it nears its limit (within 199999 frames), never again
            // just after.
            for (size_t f = 0; f + 1 < files[size_t(k)].size(); ++f)
                EXPECT_GT(int64(readFloatTake(files[size_t(k)][f]).size()), kSplitLimitBytes / 3 - 400000)
                    << files[size_t(k)][f];
        }
        return;
    }

    expectOnlyAlert(c.alert);
    EXPECT_EQ(transport->stops.load(), 1) << "the fault stops the transport";
    const std::vector<std::vector<std::string>> files = filesOfTracks();
    for (int32 k = 0; k < road.tracks; ++k) {
        ASSERT_EQ(files[size_t(k)].size(), 1u) << "the take stays on track " << k;
        EXPECT_EQ(files[size_t(k)][0], take.paths[size_t(k)]);
    }
    const std::vector<int64> frames = expectCleanPrefixes(files);
    const int64 preRecord = int64(std::llround(road.preRecordSeconds * road.rate));
    // The take's first frame is the one captured for its start less the pre-record.
    const int64 startFrame = t1Frame + kFaultRoadInputLatency - preRecord;
    EXPECT_EQ(firstTakeFrame, startFrame) << "the take starts with its pre-record, after the input latency";
    // What the fault left: everything up to it for a fault that strikes mid-take, and for the
    // disk that runs low at least the half minute of the 2.5 minutes that leaves 2 (the estimate
    // counts the overview's bytes too, so the files' half minute holds somewhat more).
    const int64 leastFrames = c.fault == Fault::kDiskRunsLow
                                  ? int64(30.0 * road.rate)
                                  : preRecord + int64((c.faultAtSeconds - 1.0) * road.rate);
    for (int32 k = 0; k < road.tracks; ++k) {
        SCOPED_TRACE(k);
        EXPECT_GT(frames[size_t(k)], leastFrames) << "the take before the fault is kept";
        // The estimate is made again every 15 s of recording: the abort comes at the first one
        // below two minutes.
        if (c.fault == Fault::kDiskRunsLow) {
            EXPECT_LT(frames[size_t(k)], int64(55.0 * road.rate)) << "the abort came late";
        }
        // The transport stopped at the engine's position, the start of the block it ran last,
        // whose frames the writer may have taken already: none after that block.
        EXPECT_LE(frames[size_t(k)], expectedFrames(take) + road.block) << "no frame after the stop";
    }
    expectRecordUndoEntry();

    if (c.fault == Fault::kDeviceLoss) {
        // Every frame the driver captured before it went is in the files.
        for (int32 k = 0; k < road.tracks; ++k)
            EXPECT_EQ(startFrame + frames[size_t(k)], lostAt) << "track " << k;
        // Plugged back, the road records again.
        dummy()->control().plugBack();
        ASSERT_TRUE(idleWhile([&] { return device->getHandle() == nullptr; }));
        ASSERT_TRUE(waitForSettledEngine());
        ui.notifications.clear();
        ui.popups.clear();
        transport->stops = 0;
        Take again;
        recordTake(kSanitizedBuild ? 2.0 : 5.0, again);
        if (HasFatalFailure()) return;
        expectWholeTakes(again, expectedFrames(again));
    }
}

INSTANTIATE_TEST_SUITE_P(Road, RoadFaults, ::testing::ValuesIn(kRecordFaultCases), caseName);

} // namespace
