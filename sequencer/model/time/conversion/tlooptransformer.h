// `TLoopTransformer`, the transformer of one looped track: it folds the project time the
// process-wide transformer gives (eternal time through the cycle) into the track's own loop, and
// splits a span of eternal time into the loop-local pieces the track has to play.
//
// It runs on the audio thread. The loop's bounds come from the immutable record the track's
// `TrackLoopHandler` publishes after every change (never from the handler's times), read inside a
// reclaimer section; the transformer caches the last bounds it saw and raises its counter when
// they change. No lock, no allocation: the pieces of the outer split go into a scratch list
// reserved at construction, and a split appends at most `kMaxPieces` pieces. The transformer
// holds a reference on the handler, so the handler outlives it. `split` and `toProject` are
// called by one realtime thread at a time; `getChangeCount` by any thread.
#pragma once

#include "sequencer/model/time/conversion/itimetransformer.h"
#include "sequencer/model/time/conversion/ttimedomain.h"

#include <atomic>

class TrackLoopHandler;

class TLoopTransformer : public CmObject, public ITimeTransformer {
public:
    FOBJECT_TYPE(TLoopTransformer, CmObject)

    // The most pieces one split appends; a span that would need more is refused.
    static constexpr int32 kMaxPieces = 256;
    // The outer pieces a split reserves room for.
    static constexpr int32 kScratchPieces = 32;

    // For a track's loop handler (null allowed: the transformer then passes times through),
    // working in domain. Reads the loop's bounds once.
    TLoopTransformer(TrackLoopHandler* handler, const TTimeDomain& domain);
    TLoopTransformer(const TLoopTransformer&) = delete;
    TLoopTransformer& operator=(const TLoopTransformer&) = delete;
    ~TLoopTransformer() override;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    // Whether the track's loop plays: switched on, and the transport not in its mode without
    // track loops. False without a handler.
    bool isLooping() const;
    // Reads the published bounds; a change raises the counter.
    void refresh();

    // --- ITimeTransformer ---
    void update(bool) override { refresh(); }
    // Refreshes, then answers the counter.
    int32 getChangeCount() override;
    // The eternal time unchanged while the loop does not play. Otherwise the process-wide
    // transformer's project time folded into the loop: start + fmod(P, end − start), or P for an
    // empty or reversed loop. domain is the transformer's own; the argument is ignored.
    double toProject(double eternal, const TTimeDomain& domain) override;
    // False while the loop does not play. Otherwise the process-wide transformer's pieces, each
    // cut at the loop's end and continued from its start; with an empty or reversed loop the
    // process-wide pieces themselves.
    bool split(double start, double end, const TTimeDomain& domain, TTimePieceList& pieces) override;
    void notifyLocate(const TTime&) override {}
    void notifyStep() override {}
    double getTimeOffset(const TTimeDomain&) override { return 0.0; }
    double getEndLimit(const TTimeDomain&) override { return -1.0; }
    void notifyPosition(const TTime&) override {}
    void notifyOther(int32, double, void*) override {}
    bool isBusy() override { return false; }

    TrackLoopHandler* getLoopHandler() const { return handler; }
    const TTimeDomain& getDomain() const { return domain; }
    // The bounds last read, in the transformer's domain.
    double getCachedStart() const { return cachedStart.load(std::memory_order_relaxed); }
    double getCachedEnd() const { return cachedEnd.load(std::memory_order_relaxed); }

private:
    TrackLoopHandler* handler;
    TTimeDomain domain;
    std::atomic<int32> changeCount{0};
    std::atomic<double> cachedStart{0.0};
    std::atomic<double> cachedEnd{0.0};
    TTimePieceList scratch;
};
