// `PluxTrackLoop`, the process graph's side of a track loop. The track operator of an audio
// channel keeps one: while a track is coupled it holds that track's loop transformer
// (`TLoopTransformer`), made on the main thread over the track's `TrackLoopHandler`, and lends it
// to the block thread, which folds the block's eternal span into the loop's pieces whenever the
// track's loop is switched on (the transformer reads the switch the handler publishes).
//
// The transformer is published through an atomic pointer; one that is replaced (another track
// coupled, the coupling ended) is released only after every block that may still use it has left
// its read section (freclaimer.h). The block thread takes no lock and allocates nothing: its piece
// list is reserved by its owner.
#pragma once

#include "sequencer/base/objects/ftypes.h"
#include "sequencer/model/time/conversion/itimetransformer.h"
#include "sequencer/model/time/conversion/ttimedomain.h"

#include <atomic>

class TLoopTransformer;
class TrackLoopHandler;

class PluxTrackLoop {
public:
    // Positions in domain (the graph's samples, or seconds).
    explicit PluxTrackLoop(const TTimeDomain& domain);
    // Releases the transformer; no block may use it any more.
    ~PluxTrackLoop();
    PluxTrackLoop(const PluxTrackLoop&) = delete;
    PluxTrackLoop& operator=(const PluxTrackLoop&) = delete;

    // Main thread: the coupled track's loop handler (null when the coupling ends); the transformer
    // made over it holds a reference on it.
    void setLoopHandler(TrackLoopHandler* handler);
    TrackLoopHandler* getLoopHandler() const { return handler; }

    // Block thread. True while a track is coupled and its loop plays.
    bool isLooped() const;
    // The loop's pieces of the eternal span [start, end); false, adding nothing, when the track
    // is not looped (the block then plays the project's pieces).
    bool split(double start, double end, TTimePieceList& pieces) const;
    // The loop position of an eternal time, or the time itself when the track is not looped.
    double toProject(double eternal) const;

private:
    void replace(TLoopTransformer* next);

    TTimeDomain domain;
    // The coupled track's, not referenced (the transformer holds one).
    TrackLoopHandler* handler = nullptr;
    std::atomic<TLoopTransformer*> transformer{nullptr};
};
