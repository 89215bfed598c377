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
        handler->setLoop(c.switchedOn, 2.0, 6.0);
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

} // namespace
