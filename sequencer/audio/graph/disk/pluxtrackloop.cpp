/*
 * One thread swaps the loop transformer while another reads it: setLoopHandler builds a
 * transformer and passes it to replace, and each query loads the pointer inside its own
 * FReadSection, so a replaced object outlives the call still using it.
 */
#include "sequencer/audio/graph/disk/pluxtrackloop.h"

#include "sequencer/base/threads/freclaimer.h"
#include "sequencer/model/project/mtrackloophandler.h"
#include "sequencer/model/time/conversion/tlooptransformer.h"

PluxTrackLoop::PluxTrackLoop(const TTimeDomain& domain) : domain(domain) {}

PluxTrackLoop::~PluxTrackLoop() {
    if (TLoopTransformer* current = transformer.exchange(nullptr)) current->release();
}

void PluxTrackLoop::replace(TLoopTransformer* next) {
    TLoopTransformer* old = transformer.exchange(next, std::memory_order_seq_cst);
    // A reader may have loaded the old pointer just before the exchange, so releasing it directly
    // here could destroy it in the middle of a split.
    if (old) FReclaimer::retire(old, [](void* object) { static_cast<TLoopTransformer*>(object)->release(); });
}

void PluxTrackLoop::setLoopHandler(TrackLoopHandler* next) {
    if (next == handler) return;
    handler = next;
    // The track's flags may have been set without the handler (a copy, a load): the record is
    // brought up to date before the block thread reads it.
    if (next) next->publishSnapshot();
    replace(next ? new TLoopTransformer(next, domain) : nullptr);
}

bool PluxTrackLoop::isLooped() const {
    FReadSection section;
    // The load has to follow the opening of the section; a pointer taken earlier could be retired
    // and released before its use.
    TLoopTransformer* current = transformer.load(std::memory_order_seq_cst);
    return current && current->isLooping();
}

bool PluxTrackLoop::split(double start, double end, TTimePieceList& pieces) const {
    FReadSection section;
    TLoopTransformer* current = transformer.load(std::memory_order_seq_cst);
    return current && current->split(start, end, domain, pieces);
}

double PluxTrackLoop::toProject(double eternal) const {
    FReadSection section;
    TLoopTransformer* current = transformer.load(std::memory_order_seq_cst);
    return current ? current->toProject(eternal, domain) : eternal;
}
