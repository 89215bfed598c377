// The recording road end to end on the JACK driver: each case starts a JACK server of its own
// (dummy backend, synchronous, 48 kHz, blocks of 256), the program opens it with the driver's port
// minimum at eight each way, and a test client (tests/halyx/jack/identityfeeder.h) plays the
// identity signal through the server into the program's capture_1 .. capture_8, channel k - 1 on
// capture_k, each cycle the frames of the server's own frame time: a file that lost frames shows a
// gap, and one that kept its place across a loss shows a stretch of silence followed by the frames
// of the time after it.
//
// Eight mono tracks record into 24-bit Broadcast Wave with a second of pre-record (the fixture is
// recordroadfixture.h, on its JACK road). A whole take is checked as on the dummy; the server
// killed mid-take must end every take at its last captured frame with "Recording Error: Zulo
// driver is not running.", keeping the events and their undo entry; a new buffer size mid-take
// must leave the files their full length and aligned with each other and the timeline.
#include "sequencer/mixer/engine/channels/pluxaudiochannel.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/project/mroot.h"
#include "tests/halyx/jack/identityfeeder.h"
#include "tests/halyx/jack/jackserver.h"
#include "tests/record/recordroadfixture.h"
#include "tests/support/floattake.h"
#include "tests/support/scopedenv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace recordroad;

namespace {

constexpr int32 kTracks = 8;
constexpr int32 kRate = 48000;
constexpr int32 kBlock = 256;
constexpr int32 kIdentityBits = 24;

class JackRoad : public RecordRoad {
protected:
    JackRoad() {
        road.jack = true;
        road.tracks = kTracks;
        road.rate = kRate;
        road.block = kBlock;
        road.bits = 24;
        road.fileTypeIndex = 1;
        road.preRecordSeconds = 1.0;
    }

    void SetUp() override {
        serverEnv = std::make_unique<ScopedEnv>("JACK_DEFAULT_SERVER", nullptr);
        // Synchronous: a late cycle on a loaded machine waits instead of dropping a block.
        server = std::make_unique<halyxtest::JackServer>(
            std::vector<std::string>{"-S", "-p", "1024"},
            std::vector<std::string>{"-r", std::to_string(kRate), "-p", std::to_string(kBlock)});
        if (!server->start()) GTEST_SKIP() << "jackd cannot be started";
        roadSetUp = true;
        RecordRoad::SetUp();
        if (HasFatalFailure()) return;
        feeder = std::make_unique<halyxtest::IdentityFeeder>(halyxtest::ownClientName("record-road-feeder"),
                                                             kIdentityBits);
        ASSERT_TRUE(feeder->open(road.tracks));
        const std::string capture = halyxtest::jackClientName() + ":capture_";
        for (int32 k = 0; k < road.tracks; ++k)
            ASSERT_TRUE(feeder->feedCapture(k, capture + std::to_string(k + 1))) << k;
        // The signal is on every port before the pre-record window opens.
        const int64 cycles = feeder->cycles();
        ASSERT_TRUE(idleWhile([&] { return feeder->cycles() < cycles + 4; }));
    }

    void TearDown() override {
        feeder.reset();
        if (roadSetUp) RecordRoad::TearDown();
        server.reset();
        serverEnv.reset();
    }

    std::unique_ptr<ScopedEnv> serverEnv;
    std::unique_ptr<halyxtest::JackServer> server;
    std::unique_ptr<halyxtest::IdentityFeeder> feeder;
    // The program's road is set up only once the server runs.
    bool roadSetUp = false;
};

} // namespace

// Eight mono takes of 10 s through the JACK server: each file whole, aligned with the others, and
// read alike by the outside readers.
TEST_F(JackRoad, everyChannelRecordsOneWholeTakeOfItsCapturePort) {
    Take take;
    recordTake(10.0, take);
    if (HasFatalFailure()) return;
    expectWholeTakes(take, expectedFrames(take));
}

// The server killed 3 s into the take: every channel reports that the driver is not running and
// ends its take at its last captured frame. Each file holds, whole, every frame captured before
// the loss and no frame after it; each take stays an event on its track, entered in the undo
// history as "Record".
TEST_F(JackRoad, aServerKilledMidTakeEndsEveryTakeAtItsLastCapturedFrame) {
    Take take;
    startTakeOnTracks(take);
    if (HasFatalFailure()) return;
    const int64 t1 = std::llround(take.t1 * road.rate);
    const int64 preRecord = std::llround(road.preRecordSeconds * road.rate);
    ASSERT_TRUE(waitForPosition(t1 + 3 * road.rate));
    const int64 beforeLoss = enginePosition();
    server->kill();
    // The recorder turns the record mode off and stops the transport; the transport's record
    // listener then hears the record-off at the transport's position, as from the real transport.
    ASSERT_TRUE(idleWhile([&] { return transport->stops.load() == 0; })) << "the loss stops the transport";
    EXPECT_FALSE(transport->recording.load());
    stopTake(take, transport->getPosition());
    if (HasFatalFailure()) return;
    // The engine's position is the start of the last block it ran.
    const int64 lastCaptured = enginePosition() + road.block;
    const std::string lost = "Recording Error: Zulo driver is not running.";
    std::vector<std::string> alerts = ui.notifications;
    alerts.insert(alerts.end(), ui.popups.begin(), ui.popups.end());
    EXPECT_NE(std::find(alerts.begin(), alerts.end(), lost), alerts.end())
        << ::testing::PrintToString(alerts);

    project->deliverClosedMacros();
    // Every file holds as many frames as the first: the takes end on the same frame.
    ASSERT_FALSE(take.paths.empty());
    const int64 frames = int64(readFloatTake(take.paths[0]).size());
    EXPECT_GE(frames, preRecord + beforeLoss - t1) << "a frame captured before the loss is missing";
    EXPECT_LE(frames, preRecord + lastCaptured - t1);
    ASSERT_GT(frames, 0);
    expectWholeTakes(take, frames);
    const std::vector<MAudioEvent*> events = expectTakeEvents(take);
    ASSERT_EQ(int32(events.size()), road.tracks);
    // Each event ends at the last frame written.
    for (MAudioEvent* event : events) EXPECT_NEAR(event->getLength(), double(frames - preRecord), 1e-6);
    expectRecordUndoEntry(true);
}

namespace {

// What a take left on one track: the files its events play, in start order, each with its frames'
// places on the capture timeline.
struct TrackTake {
    std::vector<std::string> files;
    std::vector<int64> frames;
    std::vector<TakeTimeline> lines;
    // The timeline frame each event's file begins at: its start less its offset.
    std::vector<int64> placedAt;
};

class BufferSizeRoad : public JackRoad {
protected:
    static constexpr int32 kNewBlock = 2 * kBlock;
    static constexpr double kChangeSeconds = 3.0;
    static constexpr double kTakeSeconds = 8.0;

    // A take from t1 to t1 + kTakeSeconds (and a third of a frame) with a new buffer size set by
    // the test client kChangeSeconds into it; answers what it left on each track.
    std::vector<TrackTake> recordAcrossNewBufferSize(Take& take) {
        std::vector<TrackTake> left;
        startTakeOnTracks(take);
        if (HasFatalFailure()) return left;
        EXPECT_TRUE(waitForPosition(int64((take.t1 + kChangeSeconds) * road.rate)));
        EXPECT_TRUE(feeder->setBufferSize(kNewBlock));
        EXPECT_TRUE(idleWhile([&] { return root->getBlockSize() != kNewBlock; }))
            << "the engine runs at the server's new buffer size";
        EXPECT_TRUE(waitForSettledEngine());
        stopTakeAhead(take, take.t1 + kTakeSeconds + 0.3 / road.rate, kTakeSeconds / 4);
        if (HasFailure()) return left;
        expectNoAlerts();
        project->deliverClosedMacros();
        for (int32 k = 0; k < road.tracks; ++k) {
            TrackTake track;
            std::vector<TrackEvent> events = audioEventsOf(tracks[size_t(k)]);
            std::sort(events.begin(), events.end(), [](const TrackEvent& a, const TrackEvent& b) {
                return a.event->getStart() < b.event->getStart();
            });
            for (const TrackEvent& event : events) {
                const std::vector<float> samples = readFloatTake(event.file);
                track.files.push_back(event.file);
                track.frames.push_back(int64(samples.size()));
                track.lines.push_back(takeTimelineOf(samples, k, kIdentityBits));
                track.placedAt.push_back(
                    std::llround(event.event->getStart() * road.rate - event.event->getOffset()));
            }
            left.push_back(std::move(track));
        }
        return left;
    }
};

} // namespace

// The server's buffer size doubled 3 s into the take: the engine follows it and the takes go on
// at the new size. Every track's take lies in as many files as the others', of the same lengths,
// each played by its event at the time its frames were captured, all read by the outside readers; each first
// file holds every frame up to the change whole, and each last file, recorded at the new size, every frame up
// to the stop.
TEST_F(BufferSizeRoad, aNewBufferSizeMidTakeIsRecordedAtTheNewSize) {
    Take take;
    const std::vector<TrackTake> left = recordAcrossNewBufferSize(take);
    if (HasFatalFailure()) return;
    ASSERT_EQ(int32(left.size()), road.tracks);
    const TrackTake& first = left[0];
    ASSERT_FALSE(first.files.empty());
    const int64 beforeChange = std::llround((road.preRecordSeconds + kChangeSeconds) * road.rate);
    for (int32 k = 0; k < road.tracks; ++k) {
        const TrackTake& track = left[size_t(k)];
        ASSERT_EQ(track.files.size(), first.files.size()) << k;
        for (size_t f = 0; f < track.files.size(); ++f) {
            SCOPED_TRACE(track.files[f]);
            EXPECT_EQ(track.frames[f], first.frames[f]);
            // The engine's timeline is the server's frame time, which the samples name: each
            // event plays its file's frames at their own time.
            EXPECT_EQ(track.placedAt[f] % (int64(1) << kIdentityBits), track.lines[f].firstFrame)
                << "the event plays its audio at the time it was captured";
            expectReadByOutsideReaders(track.files[f], track.frames[f]);
        }
        const TakeTimeline& head = track.lines.front();
        EXPECT_EQ(head.firstFrame, first.lines.front().firstFrame)
            << k << ": the takes start on the same frame";
        EXPECT_EQ(head.misplaced, 0) << k << ": first at sample " << head.firstMisplaced;
        EXPECT_TRUE(head.silences.empty() || head.silences[0].first >= beforeChange)
            << k << ": silence" << describeSilences(head.silences);
        const TakeTimeline& last = track.lines.back();
        EXPECT_EQ(last.misplaced, 0) << k << ": first at sample " << last.firstMisplaced;
        // Silence only at its start: the blocks the engine did not run while it was set up anew.
        EXPECT_TRUE(last.silences.empty() || (last.silences.size() == 1 && last.silences[0].first == 0))
            << k << ": silence" << describeSilences(last.silences);
        EXPECT_EQ(last.firstFrame + track.frames.back(), head.firstFrame + expectedFrames(take))
            << k << ": the last file ends at the stop";
    }
}

// The take across the new buffer size stays on the timeline: each track's files, end to end, hold
// the pre-record plus (t2 - t1) x rate frames, each one beginning on the frame after the one
// before it ended, with at most one stretch of silence in all.
TEST_F(BufferSizeRoad, aNewBufferSizeMidTakeKeepsTheTakeWholeOnTheTimeline) {
    Take take;
    const std::vector<TrackTake> left = recordAcrossNewBufferSize(take);
    if (HasFatalFailure()) return;
    ASSERT_EQ(int32(left.size()), road.tracks);
    for (int32 k = 0; k < road.tracks; ++k) {
        SCOPED_TRACE(k);
        const TrackTake& track = left[size_t(k)];
        ASSERT_FALSE(track.files.empty());
        int64 total = 0;
        size_t silences = 0;
        for (size_t f = 0; f < track.files.size(); ++f) {
            if (f > 0) {
                EXPECT_EQ(track.lines[f].firstFrame, track.lines[f - 1].firstFrame + track.frames[f - 1])
                    << track.files[f] << " begins where " << track.files[f - 1] << " ended";
            }
            total += track.frames[f];
            silences += track.lines[f].silences.size();
        }
        EXPECT_EQ(total, expectedFrames(take)) << "the take keeps its full length";
        EXPECT_LE(silences, 1u);
    }
}
