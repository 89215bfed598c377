/*
 * Applies one range operation (delete, cut, insert, split or change of time domain) to the tracks
 * of a project. applyRangeVisitor drives the walk through the root's context. For each entry visit
 * decides whether to act, descend or skip, wraps the track in a short-lived child context and
 * hands that to apply, which calls the track or its handler. The answers collect in lastAnswer and
 * answered, and in test mode the first true one ends the walk.
 */
#include "sequencer/model/edit/context/mrangevisitor.h"

#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/model/edit/commands/mcommandbuilder.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/context/mrange.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/events/meventfilter.h"
#include "sequencer/model/edit/events/meventhandler.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/time/conversion/ttimedomain.h"

namespace {

// The apply methods call through the result without a null test, so a track without a handler gets
// the base one.
MEventHandler* handlerOf(MContext* child) {
    MEvent* object = child->getObject();
    MEventHandler* handler = object ? object->getHandler() : nullptr;
    return handler ? handler : MEventHandler::getBaseHandler();
}

} // namespace

MRangeVisitor::MRangeVisitor(MCommandBuilder* builder, double start, double length, bool expected,
                             bool further, FObject* extra, MEventFilter* filter)
    : builder(builder), start(start), length(length), expected(expected), further(further), extra(extra),
      filter(filter) {}

bool MRangeVisitor::excludesTrack(MEvent* track) {
    return track && track->isTypeOf("MTrackEvent", true) &&
           static_cast<MTrackEvent*>(track)->excludesFromRangeEdits();
}

int32 MRangeVisitor::visit(MEvent* event, MContext* context) {
    if (!event || !event->isTrack()) return kStopLevel;
    // These tests come before the lock test on purpose: an excluded or rejected track still lets
    // the walk reach the tracks below it, even when it is locked itself, while a locked track that
    // passes them hides its children.
    if (excludesTrack(event) || (filter && !filter->accepts(event))) return kDescend;
    const bool locked =
        event->isTypeOf("MTrackEvent") ? static_cast<MTrackEvent*>(event)->isLocked() : event->isEditLocked();
    if (locked) return kSkipChildren;
    // The context lives only for this one call. An operation that needs it later must take its own
    // reference.
    auto* child = context ? new MContext(context, event) : new MContext(event);
    lastAnswer = apply(child);
    child->release();
    if (lastAnswer) answered = true;
    // Only a test stops at its answer: an edit reaches every track, also after tracks that had
    // nothing to change (and answered false).
    return expected && lastAnswer == expected ? kStop : kSkipChildren;
}

// Passes expected as false, so visit never answers kStop and the conversion reaches the whole
// walk. The domain is copied, so the caller's object need not outlive the visitor.
MChangeDomainVisitor::MChangeDomainVisitor(MCommandBuilder* builder, const TTimeDomain& domain,
                                           MEventFilter* filter)
    : MRangeVisitor(builder, 0.0, 0.0, false, false, nullptr, filter), domain(new TTimeDomain(domain)) {}

MChangeDomainVisitor::~MChangeDomainVisitor() {
    delete domain;
}

int32 MChangeDomainVisitor::visit(MEvent* event, MContext* context) {
    // apply receives only the child context, so the outer one is parked here for the length of the
    // call and cleared afterwards.
    placing = context;
    const int32 answer = MRangeVisitor::visit(event, context);
    placing = nullptr;
    return answer;
}

bool MChangeDomainVisitor::apply(MContext* child) {
    MEvent* track = child->getObject();
    MMacroCommand* macro = builder ? builder->getMacro() : nullptr;
    if (!track || !macro) return false;
    CmArray visited;
    visited.setOwnership(CmContainer::kSharing);
    // The conversion places the track itself: it is given the context the track lies in.
    MContext fallback(static_cast<MEvent*>(track->getRoot()));
    return track->changeTimeDomain(placing ? placing : &fallback, macro, *domain, &visited);
}

bool MDeleteRangeVisitor::apply(MContext* child) {
    return handlerOf(child)->deleteRange(builder, child, start, length, expected, nullptr, further);
}

bool MCutTimeVisitor::apply(MContext* child) {
    return handlerOf(child)->cutTime(builder, child, start, length, expected, further, nullptr, extra);
}

// The handler takes a range, not a length: start 4 and length 2 become 4..6.
bool MInsertTimeVisitor::apply(MContext* child) {
    return handlerOf(child)->insertTime(builder, child, MRange(start, start + length), expected, further,
                                        nullptr, extra);
}

bool MSplitRangeVisitor::apply(MContext* child) {
    return handlerOf(child)->splitRange(builder, child, start, length, expected, further, nullptr);
}

bool applyRangeVisitor(MRoot* root, MRangeVisitor& visitor, bool includeTimeTracks) {
    if (!root) return false;
    auto* context = new MContext(root);
    bool stopped = false;
    if (includeTimeTracks) {
        MEvent* timeTracks[] = {root->getTempoTrackEvent(), root->getSignatureTrackEvent(),
                                root->getMarkerTrack()};
        // Only kStop ends this loop; any other code just moves on to the next time track.
        for (MEvent* track : timeTracks)
            if (track && !stopped) stopped = visitor.visit(track, context) == MTrackVisitor::kStop;
    }
    if (!stopped && root->getDataNode()) stopped = !visitAllTracks(root->getDataNode(), context, visitor);
    context->release();
    return !stopped;
}
