/*
 * Supplies the fallback edit behaviour for event kinds that bring no edit functions of their own.
 * Many operations simply refuse, while copying, length, muting and media replacement work through
 * the event's and the context's own methods. The copy operations fill the caller's container
 * directly; the mute and unique-media operations only hand commands to the caller's builder and do
 * not change the event themselves. Nothing is kept between calls, so one shared object is enough.
 */
#include "sequencer/model/edit/events/meditmethods.h"

#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/model/edit/commands/mcommandbuilder.h"
#include "sequencer/model/edit/commands/mpropertycommands.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/edit/nodes/mlistnode.h"

// Built on the first call and shared from then on; `MEvent::getEditMethods` hands out its address,
// so callers must not delete it.
MEditMethods& MEditMethods::getDefault() {
    static MEditMethods methods;
    return methods;
}

// `kNotMine` lets the viewer ask others; `kNotPossible` would end its search here.
int32 MEditMethods::interpretAction(IEditViewer*, GAction*, bool) {
    return kNotMine;
}

bool MEditMethods::acceptsDraggedEvents(MEvent*, CmContainer*, MContext*) {
    return false;
}

bool MEditMethods::acceptsObject(FObject*, FObject*, int32) {
    return false;
}

const TTimeDomain* MEditMethods::getEditTimeDomain(MContext* context, MEvent* event) {
    if (!context || !event) return nullptr;
    return &context->getEventTimeDomain(event);
}

MEvent* MEditMethods::createEventForObject(MContext*, FObject*, double) {
    return nullptr;
}

bool MEditMethods::copyEvents(MRoot*, CmContainer* source, CmContainer* target, int32, int32) {
    if (!source || !target) return false;
    for (int32 i = 0; i < source->count(); i++) {
        CmObject* entry = source->at(i);
        // One entry that is no event ends the copying: with a wrong second entry of three, target
        // keeps one copy and the answer is false. An empty source answers true.
        if (!entry || !entry->isTypeOf("MEvent")) return false;
        CmObject* copy = entry->clone();
        if (!copy) return false;
        // An owning list takes over the copy's reference, a sharing one adds its own; from a list
        // that does not own its entries the caller takes the copies over.
        target->add(copy);
        if (target->getOwnership() == CmContainer::kSharing) copy->release();
    }
    return true;
}

MCommand* MEditMethods::createTransposeCommand(MEvent*, MDataNode*, int32) {
    return nullptr;
}

namespace {

// Appends piece to target as copyEvents does.
void appendCopy(CmContainer* target, MEvent* piece) {
    target->add(piece);
    if (target->getOwnership() == CmContainer::kSharing) piece->release();
}

// The piece of a copy of event that lies after (keepAfter) or before the cut at seconds, cut by
// the event's split; null when the event does not split there.
MEvent* splitPiece(MContext* context, MEvent* event, double seconds, bool keepAfter) {
    MEvent* first = nullptr;
    MEvent* second = nullptr;
    if (!event->split(context, seconds, &first, &second)) return nullptr;
    MEvent* kept = keepAfter ? second : first;
    MEvent* dropped = keepAfter ? first : second;
    // Both halves arrive with a reference of their own. The unwanted one is given up here, the
    // kept one passes to the caller, who still has to release the event that was cut.
    if (dropped) dropped->release();
    return kept;
}

} // namespace

bool MEditMethods::copyRange(MContext* context, double start, double length, int32 options, int32,
                             CmContainer* target) {
    MDataNode* node = context ? context->getDataNode() : nullptr;
    // Written as a negated comparison so that a length that is not a number is refused along with
    // zero and negative ones.
    if (!node || !target || !node->isTypeOf("MListNode") || !(length > 0.0)) return false;
    const double end = start + length;
    bool any = false;
    for (CmIDLink* link = static_cast<MListNode*>(node)->getEvents().getHead(); link;
         link = link->getNext()) {
        auto* event = static_cast<MEvent*>(link);
        const double from = context->getEventStart(event);
        const double to = context->getEventEnd(event);
        // Touching an edge is not enough: for the range 4 to 8, events at 2 to 4 and at 8 to 9 are
        // both skipped.
        if (to <= start || from >= end) continue;
        MEvent* piece = nullptr;
        if ((options & kCopyRangeSplit) != 0) {
            // The pieces of the event's own split at the edges that lie inside the range.
            auto* copy = static_cast<MEvent*>(event->clone());
            // A failed clone skips only this event, unlike in `copyEvents`, so true does not
            // promise that every event in the range was copied.
            if (!copy) continue;
            piece = copy;
            // An event from 2 to 10 with the range 4 to 8 is cut at 4, leaving 4 to 10, then at 8,
            // leaving 4 to 8. If a cut fails, piece becomes null and the event is left out.
            if (from < start) {
                MEvent* after = splitPiece(context, piece, start, true);
                piece->release();
                piece = after;
            }
            if (piece && to > end) {
                MEvent* before = splitPiece(context, piece, end, false);
                piece->release();
                piece = before;
            }
        } else {
            piece = static_cast<MEvent*>(event->clone());
            // Trims take amounts, not positions: for the same event and range, 2 seconds go from
            // each side.
            if (piece && from < start) piece->trimStart(context, start - from);
            if (piece && to > end) piece->trimEnd(context, to - end);
        }
        if (!piece) continue;
        appendCopy(target, piece);
        any = true;
    }
    return any;
}

double MEditMethods::getEffectiveLength(MContext* context, MEvent* event, CmContainer*) {
    if (!event) return 0.0;
    // Without a context nothing is converted: the event's stored length comes back in its own
    // units.
    return context ? context->getEventLength(event) : event->getLength();
}

bool MEditMethods::addMuteCommand(MCommandBuilder& builder, MContext* context, MEvent* event, bool muted) {
    if (!event || (event->getFlags() & MEvent::kFullEditLock) != 0) return false;
    return builder.add(new MMuteCommand(event, context ? context->getDataNode() : nullptr, muted));
}

bool MEditMethods::replaceAudioByDrop(MContext*, MEvent*, FObject*) {
    return false;
}

bool MEditMethods::addRootKeyCommand(MCommandBuilder&, MEvent*, FObject*, int16) {
    return false;
}

void MEditMethods::setTrackColorFromClip(MEvent*, FObject*) {}

void MEditMethods::relinkCopiedCrossfades(CmContainer*) {}

bool MEditMethods::makeClipUnique(MCommandBuilder& builder, MContext* context, MEvent* event) {
    MDataNode* media = event ? event->getDataNode() : nullptr;
    if (!media) return false;
    CmObject* copy = media->clone();
    if (!copy) return false;
    // The clone is typed only as `CmObject`, so it must prove to be a data node before the cast
    // below.
    if (!copy->isTypeOf("MDataNode")) {
        copy->release();
        return false;
    }
    // The command holds its own reference to the copy.
    auto* command =
        new MSetNodeCommand(event, context ? context->getDataNode() : nullptr, static_cast<MDataNode*>(copy));
    // Released only after the command has taken its reference; from here on the copy lives through
    // the command.
    copy->release();
    return builder.add(command);
}

bool MEditMethods::canEditMedia(MEvent* event, int32, int32) {
    // The full edit lock is tested separately because `MEvent::canEdit` looks only at recording
    // and pending inserts. Neither integer is read here.
    return event && event->canEdit() && event->getDataNode() &&
           (event->getFlags() & MEvent::kFullEditLock) == 0;
}

bool MEditMethods::handlesEvent(MEvent*) {
    return false;
}

bool MEditMethods::removeRange(MCommandBuilder&, MEvent*, MContext*, double, double) {
    return false;
}
