// The track operator's loop: a coupled track gets a loop transformer, the block thread folds
// spans only while the track's loop is switched on, and a copy of the operator stays coupled to
// the same track.
#include "sequencer/audio/graph/disk/pluxoptrack.h"
#include "sequencer/audio/graph/disk/pluxtrackloop.h"
#include "sequencer/base/threads/freclaimer.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/project/mtrackloophandler.h"
#include "sequencer/model/time/conversion/teternaltoprojecttransformer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

struct TrackLoopGraphCase {
    const char* what;
    bool coupled;
    bool switchedOn;
    bool looped;
    int32 pieces;
    double projectOfSeven;
};

TEST(PluxTrackLoop, foldsTheBlockIntoTheCoupledTracksLoopWhileItIsSwitchedOn) {
    TEternalToProjectTransformer::getGlobal()->setDefaultTransformer(nullptr);
    TEternalToProjectTransformer::getGlobal()->setTransformer(nullptr);
    ASSERT_EQ(TEternalToProjectTransformer::getGlobal()->toProject(7.0, gSecondsDomain), 7.0);
    auto* track = new MTrackEvent;
    TrackLoopHandler* handler = track->getLoopHandler();
    const TrackLoopGraphCase cases[] = {
        {"no track coupled", false, true, false, 0, 7.0},
        {"a track whose loop is off", true, false, false, 0, 7.0},
        {"a looping track", true, true, true, 3, 5.0},
    };
    for (const TrackLoopGraphCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto* op = new PluxOpTrack(String("Track"), nullptr, nullptr);
        handler->setLoop(false, 2.0, 6.0);
        // The switch set on the track alone, as a load or a copy sets it.
        track->setTrackFlag(MTrackEvent::kTrackLoopOn, c.switchedOn);
        if (c.coupled) op->getTrackLoop().setLoopHandler(handler);
        EXPECT_EQ(op->getTrackLoop().isLooped(), c.looped);
        TTimePieceList pieces;
        pieces.resize(16);
        EXPECT_EQ(op->getTrackLoop().split(7.0, 13.0, pieces), c.looped);
        EXPECT_EQ(pieces.total(), c.pieces);
        EXPECT_DOUBLE_EQ(op->getTrackLoop().toProject(7.0), c.projectOfSeven);

        // A copy is coupled to the same track; the coupling ends with null.
        auto* copy = static_cast<PluxOpTrack*>(op->clone());
        EXPECT_EQ(copy->getTrackLoop().getLoopHandler(), op->getTrackLoop().getLoopHandler());
        EXPECT_EQ(copy->getTrackLoop().isLooped(), c.looped);
        copy->release();
        op->getTrackLoop().setLoopHandler(nullptr);
        EXPECT_FALSE(op->getTrackLoop().isLooped());
        op->release();
    }
    // The transformers hold the handler until readers have left them.
    track->release();
    FReclaimer::synchronize();
}

// The block thread splits while the main thread couples one track after another and ends the
// coupling: a transformer that is replaced stays usable until the block that read it has left it
// (run under ThreadSanitizer and AddressSanitizer).
TEST(PluxTrackLoop, theBlockThreadKeepsSplittingWhileTracksAreCoupledAndUncoupled) {
    TEternalToProjectTransformer::getGlobal()->setDefaultTransformer(nullptr);
    TEternalToProjectTransformer::getGlobal()->setTransformer(nullptr);
    auto* first = new MTrackEvent;
    auto* second = new MTrackEvent;
    first->getLoopHandler()->setLoop(true, 1.0, 3.0);
    second->getLoopHandler()->setLoop(true, 2.0, 6.0);
    auto* op = new PluxOpTrack(String("Track"), nullptr, nullptr);
    PluxTrackLoop& loop = op->getTrackLoop();
    std::atomic<bool> done{false};
    std::atomic<int32> wrong{0};
    std::atomic<int32> splits{0};
    loop.setLoopHandler(first->getLoopHandler());
    std::thread block([&] {
        TTimePieceList pieces;
        pieces.resize(64);
        while (!done.load(std::memory_order_acquire)) {
            pieces.removeAll();
            if (!loop.split(7.0, 13.0, pieces)) continue;
            splits.fetch_add(1);
            const double end = pieces.at(0).cycleEnd;
            if (end != 3.0 && end != 6.0) wrong.fetch_add(1);
            for (int32 i = 0; i < pieces.total(); i++)
                if (pieces.at(i).cycleEnd != end || pieces.at(i).end > end) wrong.fetch_add(1);
        }
    });
    // The block thread is under way before the couplings change.
    while (splits.load() == 0) std::this_thread::yield();
    for (int32 i = 0; i < 3000; i++) {
        TrackLoopHandler* handlers[] = {first->getLoopHandler(), second->getLoopHandler(), nullptr};
        loop.setLoopHandler(handlers[i % 3]);
    }
    done.store(true, std::memory_order_release);
    block.join();
    EXPECT_EQ(wrong.load(), 0);
    op->release();
    second->release();
    first->release();
    FReclaimer::synchronize();
}

} // namespace
