/*
 * Converts times and spans for one track's loop on top of what the process-wide transformer
 * answers. `toProject` and `split` first ask `isLooping`, then call `refresh` to bring the cached
 * bounds up to the handler's latest snapshot, and then go through the global transformer. `split`
 * collects the outer pieces in `scratch` and cuts them at the loop's end into the caller's list.
 * `scratch` is reused from call to call, which is why two threads must not split at once. The
 * counter moves when `refresh` sees different bounds.
 */
#include "sequencer/model/time/conversion/tlooptransformer.h"

#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/project/mtrackloophandler.h"
#include "sequencer/model/time/conversion/teternaltoprojecttransformer.h"
#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/model/time/transport/tgtransport.h"

#include <cmath>

namespace {

// A loop-local start this close before the loop's end begins at the loop's start instead.
double loopEpsilon(const TTimeDomain& domain) {
    return domain.type == TTimeDomain::kSamples ? 1.0 : 1e-6;
}

// Samples become whole numbers with halves going up, so 2.5 gives 3; other domains keep their
// fraction.
double loopRounded(const TTimeDomain& domain, double value) {
    return domain.type == TTimeDomain::kSamples ? std::floor(value + 0.5) : value;
}

} // namespace

TLoopTransformer::TLoopTransformer(TrackLoopHandler* handler, const TTimeDomain& domain)
    : handler(handler), domain(domain) {
    if (handler) handler->addRef();
    // The room is made here so that `split` does not have to ask for it on the audio thread.
    scratch.resize(kScratchPieces);
    if (handler) {
        const TrackLoopSnapshot loop = handler->readSnapshot();
        // These first bounds do not count as a change, so the counter starts at 0. Relaxed order
        // is enough while no other thread knows the object.
        cachedStart.store(TTimeDomain::convert(gSecondsDomain, domain, loop.start),
                          std::memory_order_relaxed);
        cachedEnd.store(TTimeDomain::convert(gSecondsDomain, domain, loop.end), std::memory_order_relaxed);
    }
}

TLoopTransformer::~TLoopTransformer() {
    if (handler) handler->release();
}

tresult TLoopTransformer::queryInterface(const TUID& iid, void** obj) {
    if (iid == ITimeTransformer::iid) {
        addRef();
        *obj = static_cast<ITimeTransformer*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

bool TLoopTransformer::isLooping() const {
    if (!handler || !handler->readSnapshot().switchedOn) return false;
    TGTransport* transport = TGTransport::getTransport();
    // Without a transport a switched-on loop counts as playing.
    return !transport || transport->getMode() != MTrackEvent::kTransportModeWithoutTrackLoops;
}

void TLoopTransformer::refresh() {
    if (!handler) return;
    const TrackLoopSnapshot loop = handler->readSnapshot();
    const double start = TTimeDomain::convert(gSecondsDomain, domain, loop.start);
    const double end = TTimeDomain::convert(gSecondsDomain, domain, loop.end);
    // Exact comparison works because both sides come from the same conversion; an unchanged
    // snapshot must not raise the counter.
    if (start == cachedStart.load(std::memory_order_relaxed) &&
        end == cachedEnd.load(std::memory_order_relaxed))
        return;
    cachedStart.store(start, std::memory_order_relaxed);
    cachedEnd.store(end, std::memory_order_relaxed);
    // Raised after both bounds are stored: a thread that reads the new count with acquire order
    // also sees the new bounds.
    changeCount.fetch_add(1, std::memory_order_acq_rel);
}

int32 TLoopTransformer::getChangeCount() {
    // Asking for the count is itself what discovers a change, so polling works even if nobody
    // calls `update`.
    refresh();
    return changeCount.load(std::memory_order_acquire);
}

double TLoopTransformer::toProject(double eternal, const TTimeDomain&) {
    if (!isLooping()) return eternal;
    refresh();
    const double start = getCachedStart();
    const double length = getCachedEnd() - start;
    const double project = TEternalToProjectTransformer::getGlobal()->toProject(eternal, domain);
    // An empty loop would make fmod divide by zero, and an infinite time would give NaN; the
    // unfolded time is returned instead.
    if (!(length > 0.0) || !std::isfinite(project) || !std::isfinite(length)) return project;
    // The phase counts from project time 0, not from the loop's start: with a loop from 9 to 13,
    // project time 10 gives 9 + fmod(10, 4) = 11.
    return start + std::fmod(project, length);
}

bool TLoopTransformer::split(double a, double b, const TTimeDomain&, TTimePieceList& pieces) {
    if (!isLooping()) return false;
    refresh();
    const double start = getCachedStart();
    const double end = getCachedEnd();
    const double length = end - start;
    TEternalToProjectTransformer* global = TEternalToProjectTransformer::getGlobal();
    if (!(length > 0.0) || !std::isfinite(length)) return global->split(a, b, domain, pieces);

    scratch.removeAll();
    if (!global->split(a, b, domain, scratch)) return false;
    const double eps = loopEpsilon(domain);
    int32 appended = 0;
    auto append = [&](double v, double w, double offset, int32 flags) {
        // The limit runs across the outer pieces together. Going over it makes `split` return
        // false, with the earlier pieces still in the caller's list.
        if (++appended > kMaxPieces) return false;
        return pieces.add({loopRounded(domain, v), loopRounded(domain, w), offset, end, flags});
    };
    for (int32 i = 0; i < scratch.total(); i++) {
        const TTimePiece& piece = scratch.at(i);
        const double e = piece.start + piece.offset;
        const double m = piece.end + piece.offset - e;
        double phase = std::fmod(e, length);
        if (!std::isfinite(phase) || !std::isfinite(m)) return false;
        // fmod keeps the sign of a time before 0: the phase is counted from the loop start.
        if (phase < 0.0) phase += length;
        // In a loop of 4 seconds a phase of 3.9999995 is within 1e-6 of the end and starts at the
        // loop's start, which avoids a tiny piece before the jump.
        double v = length - phase < eps ? start : start + phase;
        double w = v + m;
        double offset = e - v;
        // In a loop from 8 to 12, v = 11 and m = 6 give w = 17 and the pieces 11 to 12, 8 to 12
        // and 8 to 9. The offset grows by 4 at each jump to make up for v falling back.
        while (w > end) {
            // At magnitudes where a step no longer moves the end the span cannot be folded.
            if (!(w - length < w)) return false;
            const int32 flags = TTimePiece::kEndsAtJump | (v == start ? TTimePiece::kStartsAtJump : 0);
            if (!append(v, end, offset, flags)) return false;
            w -= length;
            offset += length;
            v = start;
        }
        // The flags compare the unrounded values; `append` rounds afterwards, so rounding cannot
        // hide or invent a jump.
        const int32 flags =
            (v == start ? TTimePiece::kStartsAtJump : 0) | (w == end ? TTimePiece::kEndsAtJump : 0);
        if (!append(v, w, offset, flags)) return false;
    }
    return true;
}
