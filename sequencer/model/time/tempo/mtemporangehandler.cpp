#include "sequencer/model/time/tempo/mtemporangehandler.h"

#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/model/edit/commands/mcommandbuilder.h"
#include "sequencer/model/edit/commands/mmovecommand.h"
#include "sequencer/model/edit/commands/mstructurecommands.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/context/mrange.h"
#include "sequencer/model/edit/events/meventlist.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/project/mtransfertrack.h"
#include "sequencer/model/time/tempo/mtempocommands.h"
#include "sequencer/model/time/tempo/mtempoevent.h"
#include "sequencer/model/time/tempo/mtempotrackevent.h"
#include "sequencer/model/time/tempo/mtempotracknode.h"
#include "sequencer/ui/commands/gcommand.h"

#include <cmath>
#include <vector>

namespace {

constexpr double kSame = MTempoEditHandler::kSameTick;
constexpr double kSameCopy = MTempoEditHandler::kSameCopyTick;

MTempoTrackEvent* tempoTrackOf(MContext* context) {
    MEvent* object = context ? context->getObject() : nullptr;
    return object && object->isTypeOf("MTempoTrackEvent") ? static_cast<MTempoTrackEvent*>(object) : nullptr;
}

// The tempo events to walk, in node order: the accessor's, else the context's node's.
std::vector<MTempoEvent*> walkEvents(MContext* context, MAccessor* accessor) {
    std::vector<MTempoEvent*> list;
    if (accessor) {
        while (MEvent* event = accessor->next())
            if (MTempoEvent* tempo = castToMTempoEvent(event)) list.push_back(tempo);
    } else if (MDataNode* node = context->getDataNode()) {
        for (int32 i = 0; i < node->getEventCount(); i++)
            if (MTempoEvent* tempo = castToMTempoEvent(node->getEventAt(i))) list.push_back(tempo);
    }
    return list;
}

bool near(double a, double b, double tolerance) {
    return std::fabs(a - b) < tolerance;
}

void move(MCommandBuilder* builder, MDataNode* node, MEvent* event, double to) {
    builder->add(new MMoveInsideCommand(event, node, to, event->getPriority()));
}

void insert(MCommandBuilder* builder, MDataNode* node, double position, float bpm, int32 type) {
    builder->add(new MInsertCommand(new MTempoEvent(position, bpm, type), node));
}

void releaseAllTempoEvents(std::vector<MTempoEvent*>& events) {
    for (MTempoEvent* event : events)
        if (event) event->release();
    events.clear();
}

} // namespace

bool MTempoEditHandler::handlesObject(FObject* object, MContext*) {
    return object && object->isTypeOf("MTempoEvent");
}

int32 MTempoEditHandler::interpretAction(MContext*, FObject* action, bool) {
    // The tempo map itself is not processed by the tempo processing command.
    if (!action || !action->isTypeOf("GCommand")) return 0;
    return static_cast<GCommand*>(action)->getName() == "Process Tempo" ? 5 : 0;
}

bool MTempoEditHandler::insertTime(MCommandBuilder* builder, MContext* context, const MRange& range,
                                   bool testOnly, bool, MAccessor* accessor, FObject*) {
    MTempoTrackEvent* track = tempoTrackOf(context);
    if (!track || (!builder && !testOnly)) return false;
    MDataNode* node = context->getDataNode();
    const double s = context->secondsToLocal(range.start);
    const double e = context->secondsToLocal(range.end);
    if (!node || !(e - s > 0.0)) return false;
    const double length = e - s;
    MTempoEvent* atStart = nullptr;
    MTempoEvent* firstMoved = nullptr;
    for (MTempoEvent* event : walkEvents(context, accessor)) {
        if (!event->canMove()) continue;
        const double p = event->getStart();
        if (near(p, s, kSame)) {
            atStart = event;
            continue;
        }
        if (p > s) {
            if (testOnly) return true;
            move(builder, node, event, p + length);
            if (!firstMoved) firstMoved = event;
        }
    }
    if (testOnly) return false;
    // The ramp that crossed the insertion point: the inserted time runs at one tempo, and the
    // ramp resumes after it.
    if (firstMoved && firstMoved->getTempoType() == MTempoEvent::kRamp) {
        if (atStart) {
            // The anchor left at s keeps the event's type, so a ramp that ended there still does.
            move(builder, node, atStart, atStart->getStart() + length);
            insert(builder, node, s, atStart->getTempo(), atStart->getTempoType());
        } else {
            const float tempo = track->getMapTempoAt(s);
            insert(builder, node, s, tempo, MTempoEvent::kRamp);
            insert(builder, node, e, tempo, MTempoEvent::kJump);
        }
    }
    return true;
}

bool MTempoEditHandler::cutTime(MCommandBuilder* builder, MContext* context, double start, double length,
                                bool testOnly, bool, MAccessor* accessor, FObject*) {
    MTempoTrackEvent* track = tempoTrackOf(context);
    if (!track || !(length > 0.0) || (!builder && !testOnly)) return false;
    MDataNode* node = context->getDataNode();
    if (!node) return false;
    const double s = context->secondsToLocal(start);
    const double e = context->secondsToLocal(start + length);
    const double cut = e - s;
    MTempoEvent* atStart = nullptr;
    MTempoEvent* atEnd = nullptr;
    MTempoEvent* first = nullptr;
    for (MTempoEvent* event : walkEvents(context, accessor)) {
        if (!event->canMove()) continue;
        const double p = event->getStart();
        const bool startsRange = near(p, s, kSame);
        if (p < s && !startsRange) continue;
        if (testOnly) return true;
        if (!first) first = event;
        if (near(p, e, kSame)) {
            atEnd = event;
            builder->add(new MRemoveCommand(event, node));
        } else if (p > e) {
            move(builder, node, event, p - cut);
        } else {
            if (startsRange) atStart = event;
            builder->add(new MRemoveCommand(event, node));
        }
    }
    if (testOnly || !first) return false;
    // The tempo that was in effect at the range end goes on from the range start.
    const float after = atEnd ? atEnd->getTempo() : track->getMapTempoAt(e);
    MDataNode* tempoNode = node;
    if (near(s, 0.0, kSame)) {
        // From the project start: the first event takes it (nothing may go before it).
        if (MTempoEvent* firstEvent = castToMTempoEvent(tempoNode->getEventAt(0)))
            builder->add(new MSetTempoCommand(firstEvent, tempoNode, after));
    } else if (first->getTempoType() != MTempoEvent::kJump) {
        const float before = atStart ? atStart->getTempo() : track->getMapTempoAt(s);
        insert(builder, node, s - kSame, before, MTempoEvent::kRamp);
        insert(builder, node, s + kSame, after, MTempoEvent::kJump);
    } else {
        insert(builder, node, s, after, MTempoEvent::kJump);
    }
    return true;
}

MTransferTrack* MTempoEditHandler::copyRange(MContext* context, double start, double length, int32 flags,
                                             int32 mode, VirtualGroupMap*) {
    MTempoTrackEvent* track = tempoTrackOf(context);
    // An empty range copies nothing: its start and end anchors would fall on one position.
    if (!track || !(length > 0.0)) return nullptr;
    const double s = context->secondsToLocal(start);
    const double e = context->secondsToLocal(start + length);
    bool startCovered = false;
    bool endCovered = false;
    MTempoEvent* following = nullptr;
    CmArray sources;
    for (MTempoEvent* event : walkEvents(context, nullptr)) {
        const double p = event->getStart();
        if (near(p, s, kSameCopy)) {
            startCovered = true;
            sources.add(event);
        } else if (near(p, e, kSameCopy)) {
            endCovered = true;
            sources.add(event);
            break;
        } else if (p > e) {
            following = event;
            break;
        } else if (p > s) {
            sources.add(event);
        }
    }
    MEventList copies;
    copies.setOwnership(CmContainer::kOwning);
    if (!copyEvents(context->getRoot(), &sources, &copies, mode, (flags & kCopyMarkSources) != 0))
        return nullptr;
    auto* transfer = new MTransferTrack(context, 0, flags & kCopyContainerFlag);
    if (!startCovered) transfer->add(new MTempoEvent(0.0, track->getMapTempoAt(s), MTempoEvent::kJump));
    while (CmIDLink* link = copies.removeFirst()) {
        MEvent* copy = castToMEvent(link);
        if (!copy) {
            link->release();
            continue;
        }
        copy->setStart(copy->getStart() - s);
        copy->setFlag(MEvent::kPositionLock, false);
        if (!transfer->add(copy)) copy->release();
    }
    if (!endCovered)
        transfer->add(new MTempoEvent(e - s, track->getMapTempoAt(e),
                                      following ? following->getTempoType() : MTempoEvent::kJump));
    return transfer;
}

bool MTempoEditHandler::pasteEvents(MCommandBuilder* builder, MContext* context, FObject* source,
                                    const MRange& range, int32 flags, int32 mode, VirtualGroupMap*) {
    MTempoTrackEvent* track = tempoTrackOf(context);
    if (!builder || !track || !source || (flags & kPasteContainer) || track->isLocked() ||
        track->isEditLocked())
        return false;
    MDataNode* node = context->getDataNode();
    if (!node) return false;
    const double d = context->secondsToLocal(range.start);
    const double c = context->secondsToLocal(range.end);
    // A range so short that one event would count as both its start and its end (or one that
    // ends before it starts) cannot take a pasted range.
    if (!(d >= 0.0) || !std::isfinite(c) || !(c - d >= 2.0 * kSameCopy)) return false;
    const bool insertMode = (flags & kPasteInsertTime) != 0;

    // 1. The copies to paste: the source's tempo events.
    CmIDLinkedList* list = nullptr;
    if (MTransferTrack* transfer = castToMTransferTrack(source))
        list = &transfer->getEvents();
    else if (source->isTypeOf("CmIDLinkedList"))
        list = static_cast<CmIDLinkedList*>(source);
    if (!list) return false;
    CmArray chosen;
    for (CmIDLink* link = list->getHead(); link; link = link->getNext())
        if (MEvent* event = castToMEvent(link); event && handlesObject(event, context)) chosen.add(event);
    MEventList made;
    made.setOwnership(CmContainer::kOwning);
    if (chosen.count() == 0 || !copyEvents(context->getRoot(), &chosen, &made, mode, false)) return false;
    std::vector<MTempoEvent*> pasted;
    while (CmIDLink* link = made.removeFirst()) {
        if (MTempoEvent* copy = castToMTempoEvent(castToMEvent(link)))
            pasted.push_back(copy);
        else
            link->release();
    }

    // 3. (checked first, so that nothing is added for a paste that fails) The copies move by d;
    // none may start before 0.
    MTempoEvent* G = nullptr;
    MTempoEvent* P = nullptr;
    for (MTempoEvent* copy : pasted) {
        const double at = copy->getStart() + d;
        if (!(at >= 0.0)) {
            releaseAllTempoEvents(pasted);
            return false;
        }
        copy->setStart(at);
        // A copy of the first event carries its fixed marks; pasted, it is an ordinary event
        // that later edits may move or remove.
        copy->setFlag(MEvent::kPositionLock | MEvent::kNotMovable, false);
        if (!G && near(at, d, kSameCopy)) G = copy;
        if (!P && near(at, c, kSameCopy)) P = copy;
    }

    // 2. The target around the range.
    MTempoEvent* H = nullptr;
    MTempoEvent* E = nullptr;
    MTempoEvent* B = nullptr;
    MTempoEvent* A = nullptr;
    std::vector<MTempoEvent*> target = walkEvents(context, nullptr);
    for (MTempoEvent* event : target) {
        const double p = event->getStart();
        if (near(p, d, kSameCopy)) {
            if (!H) H = event;
        } else if (p < d) {
            B = event;
        } else if (!A) {
            A = event;
        }
        if (near(p, c, kSameCopy) && !E) E = event;
    }
    // 4. The same constant tempo next to itself: nothing to add.
    if (pasted.size() == 2 && G && B && !H && !A && G->getTempo() == B->getTempo()) {
        releaseAllTempoEvents(pasted);
        return true;
    }
    for (MTempoEvent* event : target) {
        const double p = event->getStart();
        if (insertMode) {
            if ((p >= d || near(p, d, kSameCopy)) && event->canMove())
                move(builder, node, event, p + (c - d));
        } else {
            if (p > c && !near(p, c, kSameCopy)) break;
            if (p > d && p < c && event != H && event != E && event->canMove())
                builder->add(new MRemoveCommand(event, node));
        }
    }
    // Releases a copy that is not pasted; G and P may be the same copy (a range shorter than the
    // tolerance), so neither may still point at it.
    auto drop = [&pasted, &G, &P](MTempoEvent* event) {
        for (MTempoEvent*& held : pasted)
            if (held == event) held = nullptr;
        if (G == event) G = nullptr;
        if (P == event) P = nullptr;
        event->release();
    };
    // 5. The target's own event at the range end stays.
    bool droppedEnd = false;
    if (!insertMode && E && P) {
        drop(P);
        droppedEnd = true;
    }
    // 6. The range start.
    float carry = 0.0f;
    if (H) {
        carry = H->getTempo();
        if (G && (!insertMode || !H->canMove())) {
            if (!H->canMove()) {
                // The first event stays: it takes the pasted start's tempo.
                builder->add(new MSetTempoCommand(H, node, G->getTempo()));
                drop(G);
            } else {
                if (H->getTempoType() != MTempoEvent::kRamp)
                    builder->add(new MRemoveCommand(H, node));
                else if (P)
                    // The target's ramp end stays at d; the pasted end moves just after it.
                    P->setStart(d + kSameCopy);
                G->setType(MTempoEvent::kJump);
            }
        }
    } else {
        carry = track->getMapTempoAt(d);
        // The ramp that crossed d now ends there.
        if (A && A->getTempoType() == MTempoEvent::kRamp) insert(builder, node, d, carry, MTempoEvent::kRamp);
    }
    // 7. The pasted events.
    for (MTempoEvent*& copy : pasted) {
        if (!copy) continue;
        copy->setRoot(context->getRoot());
        copy->addRef();
        builder->add(new MInsertCommand(copy, node));
    }
    // 8. The range end.
    if (!insertMode) {
        if (E) {
            releaseAllTempoEvents(pasted);
            return true;
        }
        carry = track->getMapTempoAt(c);
    }
    // 9. A pasted event at the end carries the tempo on, unless it ends a ramp.
    if (P) {
        if (P->getTempoType() != MTempoEvent::kRamp) {
            P->setBpm(carry);
            releaseAllTempoEvents(pasted);
            return true;
        }
        P->setStart(c - kSameCopy);
    }
    releaseAllTempoEvents(pasted);
    // 10.
    if (!droppedEnd) insert(builder, node, c, carry, MTempoEvent::kJump);
    return true;
}

bool MTempoEditHandler::deleteOverlaps() {
    return false;
}

bool MTempoEditHandler::blocksTimeEdits(bool flag) {
    return flag;
}

MTempoEditHandler* MTempoEditHandler::instance() {
    static MTempoEditHandler handler;
    return &handler;
}
