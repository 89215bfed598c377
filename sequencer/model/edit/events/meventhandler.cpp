#include "sequencer/model/edit/events/meventhandler.h"

#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/model/edit/commands/mcommandbuilder.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/commands/mmacroeditcommands.h"
#include "sequencer/model/edit/commands/mmovecommand.h"
#include "sequencer/model/edit/commands/mpropertycommands.h"
#include "sequencer/model/edit/commands/mreplacecommand.h"
#include "sequencer/model/edit/commands/msizecommand.h"
#include "sequencer/model/edit/commands/msplitcommand.h"
#include "sequencer/model/edit/commands/mstructurecommands.h"
#include "sequencer/model/edit/commands/mtrackcommands.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/context/meditcontext.h"
#include "sequencer/model/edit/context/mrange.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/events/meventattributes.h"
#include "sequencer/model/edit/events/meventlist.h"
#include "sequencer/model/edit/events/mpart.h"
#include "sequencer/model/edit/events/mvirtualgroupevent.h"
#include "sequencer/model/edit/events/mvirtualgroupmap.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/project/mtransfertrack.h"
#include "sequencer/model/time/conversion/ttimedomain.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kEps = MEventHandler::kSamePosition;

// The events a range operation visits, in node order: those of the accessor, else those of the
// context's data node. With stopAfter, the list ends before the first event that starts after
// that position (project seconds).
std::vector<MEvent*> rangeEvents(MContext* context, MAccessor* accessor, const double* stopAfter) {
    std::vector<MEvent*> list;
    if (accessor) {
        while (MEvent* event = accessor->next()) list.push_back(event);
    } else if (MDataNode* node = context->getDataNode()) {
        const int32 count = node->getEventCount();
        for (int32 i = 0; i < count; i++)
            if (MEvent* event = node->getEventAt(i)) list.push_back(event);
    }
    if (stopAfter) {
        auto after = std::find_if(list.begin(), list.end(), [&](MEvent* event) {
            return context->getEventStart(event) > *stopAfter + kEps;
        });
        list.erase(after, list.end());
    }
    return list;
}

// x lies inside the event's span [a, b], away from both edges.
bool strictlyInside(double x, double a, double b) {
    return x > a + kEps && x < b - kEps;
}

// The event's own split at x (project seconds): parts distribute their content, audio events keep
// their fades in step, other events are cut into two copies. Both pieces carry one reference for
// the caller; false (none made) when x is not inside the event, and when the event gives only one
// piece (an audio event cut inside a crossfade): the range edits need both, so it stays whole.
bool splitPieces(MEvent* event, MContext* context, double x, MEvent** left, MEvent** right) {
    *left = nullptr;
    *right = nullptr;
    if (!event->split(context, x, left, right)) return false;
    if (*left && *right) return true;
    if (*left) (*left)->release();
    if (*right) (*right)->release();
    *left = nullptr;
    *right = nullptr;
    return false;
}

// The pieces of an event that reaches over s: left ends at s; right, when the event reaches past
// e, starts at e (else null). Both carry one reference for the caller. False, with none made, when
// a cut cannot be made: the event must then stay whole, or its part past e would be lost.
bool outsidePieces(MEvent* event, MContext* context, double s, double e, MEvent** left, MEvent** right) {
    MEvent* rest = nullptr;
    if (!splitPieces(event, context, s, left, &rest)) return false;
    *right = nullptr;
    bool made = true;
    if (context->getEventEnd(event) > e + kEps) {
        MEvent* inside = nullptr;
        made = splitPieces(rest, context, e, &inside, right);
        if (inside) inside->release();
    }
    rest->release();
    if (!made) {
        (*left)->release();
        *left = nullptr;
    }
    return made;
}

bool contextObjectLocked(MContext* context) {
    MEvent* object = context ? context->getObject() : nullptr;
    return object && object->isEditLocked();
}

// A replace of old by the pieces (the caller's references are handed over; null ones skipped).
MReplaceCommand* newReplace(MContext* context, MEvent* old, MEvent* first, MEvent* second = nullptr) {
    auto* replace = new MReplaceCommand(context->getDataNode(), old, nullptr);
    if (first) replace->addNewEvent(first);
    if (second) replace->addNewEvent(second);
    return replace;
}

// The pieces that replace a virtual group member take its place in its group, ahead of the
// replace: the member leaves the group and the pieces join it. The group so keeps its members on
// other tracks (a replace whose new events are members already leaves the groups as they are),
// and lists no event that has left the project.
void replaceInGroup(MCommandBuilder* builder, MContext* context, MEvent* event, MEvent* first,
                    MEvent* second = nullptr) {
    if (!(event->getFlags() & MEvent::kVirtualGroupMember)) return;
    MRoot* root = context->getRoot();
    MVirtualGroupEvent* group = root ? root->findVirtualGroup(event) : nullptr;
    MDataNode* members = group ? group->getDataNode() : nullptr;
    if (!members) return;
    builder->addRemoveCommand(event, members);
    if (first) builder->addInsertCommand(first, members);
    if (second) builder->addInsertCommand(second, members);
}

void release(MEvent* event) {
    if (event) event->release();
}

// A virtual group member that an earlier step of the same edit already changes: removing a
// member takes its partners on other tracks along, and a partner must not be cut again when the
// edit reaches its own track (the cut of an event already gone would fail the whole edit).
bool changedAlready(MCommandBuilder* builder, MEvent* event) {
    if (!(event->getFlags() & MEvent::kVirtualGroupMember) || builder->isEmpty()) return false;
    CmArray objects;
    builder->getMacro()->getObjects(nullptr, &objects);
    for (int32 i = 0; i < objects.count(); i++)
        if (objects.at(i) == event) return true;
    return false;
}

// A pasted copy made in units of another type than the destination's: its start, counted from
// the range start, goes into the destination's units. An event with content of its own moves that
// content into the destination's domain through its own conversion, run at once on the copy: it
// lies in no node yet, so there is nothing to undo. Content shared with another event is left in
// its domain (its spans stay right, being counted in it): converting it here would change the
// other event outside the edit. An event without content counts its length and offset in its
// container's units: they are converted too, or a copy from a track in samples would stay 200
// seconds long where it was 200 samples. False when the conversion fails.
bool placeInOtherUnits(MEvent* copy, const TTimeDomain& from, MContext* context, double localStart) {
    const TTimeDomain& to = context->getTimeDomain();
    const double start = copy->getStart();
    const double placed = TTimeDomain::convert(from, to, start) + localStart;
    MDataNode* content = copy->getDataNode();
    if (!content) {
        if (!copy->isPointEvent()) {
            const double end = TTimeDomain::convert(from, to, start + copy->getLength());
            const double offset = copy->getOffset();
            if (offset != 0.0)
                copy->setOffset(TTimeDomain::convert(from, to, start + offset) -
                                TTimeDomain::convert(from, to, start));
            copy->setLength(end - TTimeDomain::convert(from, to, start));
        }
        copy->setStart(placed);
        return true;
    }
    copy->setStart(placed);
    if (content->getUsers().count() > 1 || content->getTimeDomain().isSameAs(to)) return true;
    auto* conversion = new MMacroCommand;
    CmArray visited;
    visited.setOwnership(CmContainer::kSharing);
    bool done = copy->changeTimeDomain(context, conversion, to, &visited);
    if (done && !conversion->isEmpty()) done = MCommand::execute(conversion);
    conversion->release();
    return done;
}

uint8* gSwitchFlags[3] = {nullptr, nullptr, nullptr};

} // namespace

MEventHandler::~MEventHandler() = default;

bool MEventHandler::handlesObject(FObject*, MContext*) {
    return false;
}

bool MEventHandler::prepareInsert(MContext*, MEvent*) {
    return true;
}

const TTimeDomain& MEventHandler::getEventTimeDomain(MContext* context, MEvent* event) {
    if (event)
        if (MDataNode* node = event->getDataNode()) return node->getTimeDomain();
    return context ? context->getTimeDomain() : gSecondsDomain;
}

MEvent* MEventHandler::eventForObject(MContext* context, FObject* object, double seconds) {
    MEvent* event = castToMEvent(object);
    if (event && context) context->setEventStartSeconds(event, seconds);
    return event;
}

bool MEventHandler::copyEvents(MRoot* root, CmContainer* source, CmIDLinkedList* destination, int32 mode,
                               bool markSource) {
    if (!source || !destination) return false;
    const int32 count = source->count();
    for (int32 i = 0; i < count; i++) {
        MEvent* event = castToMEvent(source->at(i));
        if (!event) continue;
        // Mode 2 keeps content shared only where it already appears in more than one place of
        // the project: a further user outside it (a removed copy kept by the history, the
        // clipboard) does not count.
        int32 duplicateMode = 0;
        if (mode == 1)
            duplicateMode = 2;
        else if (mode == 2 && event->getDataNode() && event->getDataNode()->countInstances() > 1)
            duplicateMode = 2;
        MEvent* copy = event->duplicate(duplicateMode);
        if (!copy) {
            // The copies made so far go with the destination's references.
            destination->setOwnership(CmContainer::kOwning);
            destination->removeAll();
            return false;
        }
        if (root && copy->getRoot() != root) copy->setRoot(root);
        destination->append(copy);
        if (markSource)
            copy->setAttributeObjectByKind(EventAttributes::kCopySource, event, 0,
                                           EventAttributes::kNotStored | EventAttributes::kNotCopied);
    }
    return true;
}

MEvent* MEventHandler::createEvent(MContext*, bool) {
    return nullptr;
}

int32 MEventHandler::interpretAction(MContext*, FObject*, bool) {
    return 0;
}

void MEventHandler::removeEvent(MCommandBuilder* builder, MContext* context, MEvent* event) {
    if (!builder || !context || !event) return;
    builder->removeEvent(event, context, false, false);
}

bool MEventHandler::muteEvent(MCommandBuilder* builder, MContext* context, MEvent* event, bool muted) {
    if (!builder || !context || !event || (event->getFlags() & MEvent::kFullEditLock)) return false;
    builder->add(new MMuteCommand(event, context->getDataNode(), muted));
    return true;
}

bool MEventHandler::dropObject(MContext*, MEvent*, FObject*) {
    return false;
}

bool MEventHandler::moveEventAlternative(MEvent*, MContext*, MMacroCommand*, double, bool) {
    return false;
}

bool MEventHandler::moveEventTo(int32 flags, MEvent* event, MContext* context, MCommandBuilder* builder,
                                double seconds) {
    if (!event || !context || !builder) return false;
    if (flags & kMoveAlternative)
        return moveEventAlternative(event, context, builder->getMacro(), seconds, !(flags & kMoveEnd));
    if ((flags & kMoveSize) && (flags & kMoveSnapToContent)) event->snapToContent(context, &seconds);
    const double p = context->secondsToLocal(seconds);
    // Through the builder's edit operations, so that a shuffling builder moves the following
    // events along. Only the edge goes to the position, the other edge stays: sizing keeps the
    // content in place, moving takes the content along with the edge.
    if (flags & kMoveEnd) {
        const double end = context->getEventEndLocal(event);
        if (p == end) return false;
        if (flags & kMoveSize)
            builder->sizeEnd(event, context, p);
        else
            builder->moveEnd(event, context, p);
        return true;
    }
    if (p == event->getStart()) return false;
    if (flags & kMoveSize)
        builder->sizeStart(event, context, p);
    else
        builder->moveStart(event, context, p);
    return true;
}

bool MEventHandler::insertTime(MCommandBuilder* builder, MContext* context, const MRange& range,
                               bool testOnly, bool inMusicalUnits, MAccessor* accessor, FObject*) {
    if (!context || range.isEmpty() || (!testOnly && !builder)) return false;
    const double s = range.start;
    const double n = range.end - range.start;
    MDataNode* node = context->getDataNode();
    // In a musical domain the inserted time counts in ticks at the range start, so later events
    // keep their bar positions.
    const bool musical = inMusicalUnits && context->getTimeDomain().isMusical();
    const double localShift = context->secondsToLocal(range.end) - context->secondsToLocal(s);
    std::vector<MCommand*> commands;
    auto drop = [&] {
        for (MCommand* command : commands) command->release();
        return false;
    };
    bool affected = false;
    for (MEvent* event : rangeEvents(context, accessor, nullptr)) {
        const double a = context->getEventStart(event);
        const double b = context->getEventEnd(event);
        if (!event->isPointEvent() && strictlyInside(s, a, b)) {
            if (event->getFlags() & MEvent::kFullEditLock) return drop();
            affected = true;
            if (testOnly) continue;
            MEvent* left = nullptr;
            MEvent* right = nullptr;
            if (!splitPieces(event, context, s, &left, &right)) return drop();
            context->setEventStartSeconds(right, s + n);
            commands.push_back(new MSplitCommand(node, event, left, right));
        } else if (a >= s - kEps) {
            if (event->getFlags() & MEvent::kPositionLock) return drop();
            affected = true;
            if (testOnly) continue;
            const double to = musical ? event->getStart() + localShift : context->secondsToLocal(a + n);
            commands.push_back(new MMoveInsideCommand(event, node, to, event->getPriority()));
        }
    }
    if (testOnly) return affected;
    for (MCommand* command : commands) builder->add(command);
    return true;
}

bool MEventHandler::cutTime(MCommandBuilder* builder, MContext* context, double start, double length,
                            bool testOnly, bool keepLocal, MAccessor* accessor, FObject*) {
    if (!context || !(length > 0.0) || (!testOnly && !builder)) return false;
    const double s = start;
    const double e = start + length;
    MDataNode* node = context->getDataNode();
    const double localLength = context->secondsToLocal(e) - context->secondsToLocal(s);
    for (MEvent* event : rangeEvents(context, accessor, nullptr)) {
        if (!event->canMove() || (!testOnly && changedAlready(builder, event))) continue;
        const double a = context->getEventStart(event);
        const double b = context->getEventEnd(event);
        if (a >= e - kEps) {
            if (testOnly) return true;
            const double to =
                keepLocal ? event->getStart() - localLength : context->secondsToLocal(a - length);
            builder->add(new MMoveInsideCommand(event, node, to, event->getPriority()));
        } else if (a >= s - kEps && (b <= e + kEps || event->isPointEvent())) {
            if (testOnly) return true;
            removeEvent(builder, context, event);
        } else if (a < s - kEps && b > s + kEps) {
            if (testOnly) return true;
            MEvent* left = nullptr;
            MEvent* right = nullptr;
            if (!outsidePieces(event, context, s, e, &left, &right)) continue;
            if (right) context->setEventStartSeconds(right, s);
            replaceInGroup(builder, context, event, left, right);
            builder->add(newReplace(context, event, left, right));
        } else if (a < e - kEps && b > e + kEps) {
            if (testOnly) return true;
            MEvent* inside = nullptr;
            MEvent* right = nullptr;
            if (!splitPieces(event, context, e, &inside, &right)) continue;
            release(inside);
            context->setEventStartSeconds(right, s);
            replaceInGroup(builder, context, event, right);
            builder->add(newReplace(context, event, right));
        }
    }
    return !testOnly;
}

bool MEventHandler::deleteRange(MCommandBuilder* builder, MContext* context, double start, double length,
                                bool testOnly, MAccessor* accessor, bool positionLockOnly) {
    if (!context || !(length > 0.0) || (!testOnly && !builder)) return false;
    const double s = start;
    const double e = start + length;
    // The events are taken out one by one with the builder's shuffle off; a shuffling builder
    // then closes the range as a whole: the later events move back by its length once the
    // removals ran.
    const bool shuffle = builder && builder->isShuffling();
    if (!testOnly) {
        builder->setShuffling(false);
        if (shuffle && context->getDataNode()) {
            const double localStart = context->secondsToLocal(s);
            builder->addPending(new MShuffleMoveVCommand(context->getDataNode(), localStart,
                                                         localStart - context->secondsToLocal(e)));
        }
    }
    bool affected = false;
    for (MEvent* event : rangeEvents(context, accessor, &e)) {
        if (event->isRecording()) continue;
        if (positionLockOnly ? (event->getFlags() & MEvent::kPositionLock) != 0 : !event->canMove()) continue;
        if (!testOnly && changedAlready(builder, event)) continue;
        const double a = context->getEventStart(event);
        const double b = context->getEventEnd(event);
        if (event->isPointEvent()) {
            if (!(a > s && a < e)) continue;
            affected = true;
            if (!testOnly) removeEvent(builder, context, event);
        } else if (a >= s - kEps && b <= e + kEps) {
            affected = true;
            if (!testOnly) removeEvent(builder, context, event);
        } else if (strictlyInside(s, a, b)) {
            affected = true;
            if (testOnly) continue;
            MEvent* left = nullptr;
            MEvent* right = nullptr;
            if (!outsidePieces(event, context, s, e, &left, &right)) continue;
            replaceInGroup(builder, context, event, left, right);
            builder->add(newReplace(context, event, left, right));
        } else if (strictlyInside(e, a, b)) {
            affected = true;
            if (testOnly) continue;
            MEvent* inside = nullptr;
            MEvent* right = nullptr;
            if (!splitPieces(event, context, e, &inside, &right)) continue;
            release(inside);
            replaceInGroup(builder, context, event, right);
            builder->add(newReplace(context, event, right));
        }
        if (testOnly && affected) return true;
    }
    if (testOnly) return affected;
    builder->setShuffling(shuffle);
    return true;
}

bool MEventHandler::cropRange(MCommandBuilder* builder, MContext* context, double start, double length,
                              bool testOnly, MAccessor* accessor) {
    if (!context || !(length > 0.0) || (!testOnly && !builder)) return false;
    const double s = start;
    const double e = start + length;
    for (MEvent* event : rangeEvents(context, accessor, &e)) {
        if (event->getFlags() & MEvent::kSizeLock) continue;
        const double a = context->getEventStart(event);
        const double b = context->getEventEnd(event);
        if (strictlyInside(s, a, b)) {
            if (testOnly) return true;
            // Both edges in one command: a size-end command made now would reckon from the start
            // the event has now, and would put the end elsewhere once the start moved.
            const double oldStart = event->getStart();
            const double oldEnd = context->getEventEndLocal(event);
            const double newStart = context->secondsToLocal(s);
            const bool bothEdges = b > e + kEps;
            auto* size = new MSizeStartCommand(event, context, newStart);
            if (bothEdges) size->setLengthValue(context->secondsToEventSpan(event, e - s));
            builder->add(size);
            // A shuffling builder closes the gaps as its two edge sizes would: the event goes back
            // to its start with what follows, then what follows closes up to its new end.
            if (builder->isShuffling() && !(event->getFlags() & MEvent::kNoShuffle) &&
                context->getDataNode()) {
                builder->addPending(
                    new MShuffleMoveCommand(context->getDataNode(), event, oldStart - newStart, true));
                if (bothEdges)
                    builder->addPending(new MShuffleMoveCommand(context->getDataNode(), event,
                                                                context->secondsToLocal(e) - oldEnd, false));
            }
        } else if (a >= s - kEps && a < e - kEps && b > e + kEps) {
            if (testOnly) return true;
            builder->sizeEnd(event, context, context->secondsToLocal(e));
        } else if (testOnly && a < e && b > s) {
            return true;
        }
    }
    return !testOnly;
}

bool MEventHandler::trimToPosition(MCommandBuilder* builder, bool fromStart, MEvent* event, MContext* context,
                                   double seconds, bool testOnly) {
    if (!event || !context || !event->canTrim() || (event->getFlags() & MEvent::kSizeLock)) return false;
    const double a = context->getEventStart(event);
    const double b = context->getEventEnd(event);
    if (!(seconds > a && seconds < b)) return false;
    if (seconds - a < kTrimMargin || b - seconds < kTrimMargin) return false;
    if (testOnly) return true;
    if (!builder || contextObjectLocked(context)) return false;
    double minStart = 0.0, maxStart = 0.0, minEnd = 0.0, maxEnd = 0.0;
    if (!event->getSizeLimits(context, 1, &minStart, &maxStart, &minEnd, &maxEnd)) return false;
    if (!(minStart <= maxStart) || !(minEnd <= maxEnd)) return false;
    double minLength = 0.0;
    double maxLength = HUGE_VAL;
    event->getLengthLimits(context, &minLength, &maxLength);
    if (!(minLength <= maxLength)) return false;
    if (fromStart) {
        seconds = std::clamp(seconds, minStart, maxStart);
        const double p = std::clamp(seconds, b - maxLength, b - minLength);
        builder->sizeStart(event, context, context->secondsToLocal(p));
    } else {
        seconds = std::clamp(seconds, minEnd, maxEnd);
        const double p = std::clamp(seconds, a + minLength, a + maxLength);
        builder->sizeEnd(event, context, context->secondsToLocal(p));
    }
    return true;
}

bool MEventHandler::splitRange(MCommandBuilder* builder, MContext* context, double start, double length,
                               bool testOnly, bool selectedOnly, MAccessor* accessor) {
    if (!context || length < 0.0 || (!testOnly && !builder)) return false;
    const double s = start;
    const double e = start + length;
    std::vector<MEvent*> splitEvents;
    for (MEvent* event : rangeEvents(context, accessor, &e)) {
        if (!canSplit(event)) continue;
        if (selectedOnly && !event->isSelected() && !isImplicitlySelected(event, context)) continue;
        const double a = context->getEventStart(event);
        const double b = context->getEventEnd(event);
        const bool atStart = strictlyInside(s, a, b);
        const bool atEnd = length > 0.0 && strictlyInside(e, a, b);
        if (!atStart && !atEnd) continue;
        if (testOnly) return true;
        // The builder makes no cut closer than its margin to an edge; the range end is held to
        // the same margin, so no sliver is cut off there either.
        const bool endCut =
            atEnd && e > a + MCommandBuilder::kSplitMargin && e < b - MCommandBuilder::kSplitMargin;
        MSplitCommand* split = atStart ? builder->splitEvent(event, context, s) : nullptr;
        if (split && endCut)
            builder->addSplitPosition(split, e);
        else if (!split && endCut)
            split = builder->splitEvent(event, context, e);
        if (split) splitEvents.push_back(event);
    }
    if (testOnly) return false;
    // The other members of the split events' virtual groups in this node are split at the range
    // start too, so the group splits as a whole.
    MRoot* root = context->getRoot();
    MDataNode* node = context->getDataNode();
    if (!root || !node) return true;
    const std::vector<MEvent*> splitOnes = splitEvents;
    for (MEvent* event : splitOnes) {
        if (!(event->getFlags() & MEvent::kVirtualGroupMember)) continue;
        for (CmIDLink* link = root->getVirtualGroups().getHead(); link; link = link->getNext()) {
            auto* group = static_cast<MVirtualGroupEvent*>(link)->getGroup();
            if (!group || !group->contains(event)) continue;
            for (int32 i = 0; i < group->getEventCount(); i++) {
                MEvent* mate = group->getEventAt(i);
                if (!mate || mate->getParentNode() != node) continue;
                if (std::find(splitEvents.begin(), splitEvents.end(), mate) != splitEvents.end() ||
                    !canSplit(mate))
                    continue;
                // Straight to the split command, not through the builder's split: a mate that
                // the range start does not cut is then replaced by a copy of itself, which joins
                // the new group that covers its time when the split regroups the old group (the
                // builder makes no split outside an event).
                splitEvents.push_back(mate);
                builder->add(new MSplitCommand(mate, context, s));
            }
        }
    }
    return true;
}

bool MEventHandler::glueEvents(MCommandBuilder* builder, CmContainer* events, MContext* context,
                               bool resetVertical) {
    if (!builder || !events || !context || events->count() < 2 || contextObjectLocked(context)) return false;
    std::vector<MEvent*> listed;
    for (int32 i = 0; i < events->count(); i++)
        if (MEvent* event = castToMEvent(events->at(i))) listed.push_back(event);
    if (listed.size() < 2) return false;
    MEvent* result = nullptr;
    size_t glued = 0;
    for (size_t i = 1; i < listed.size(); i++) {
        MEvent* joined = (result ? result : listed[0])->glue(context, listed[i]);
        if (!joined) break;
        release(result);
        result = joined;
        glued = i;
    }
    if (!result) return false;
    if (resetVertical) result->setVertical(0);
    // Only the events that went into the result leave the node: those after the first refusal
    // stay as they are.
    auto* replace = new MReplaceCommand(context->getDataNode(), nullptr, nullptr);
    for (size_t i = 0; i <= glued; i++) replace->addOldEvent(listed[i]);
    replace->addNewEvent(result);
    builder->add(replace);
    return true;
}

FObject* MEventHandler::createTransposeOperation(MEvent*, FObject*, int32) {
    return nullptr;
}

bool MEventHandler::setRootKey(MCommandBuilder*, MEvent*, FObject*, int16) {
    return false;
}

void MEventHandler::assignObject(MEvent*, FObject*) {}

bool MEventHandler::canSplit(MEvent* event) {
    return event && !(event->getFlags() & MEvent::kFullEditLock) && !event->isPointEvent();
}

bool MEventHandler::checkHook() {
    return true;
}

void MEventHandler::notifyHook() {}

MTransferTrack* MEventHandler::copyRange(MContext* context, double start, double length, int32 flags,
                                         int32 mode, VirtualGroupMap* groups) {
    if (!context || !(length > 0.0)) return nullptr;
    const double s = start;
    const double e = start + length;
    // The chosen events stay in their node: the list only points at them.
    CmArray sources;
    for (MEvent* event : rangeEvents(context, nullptr, &e)) {
        if (event->isRecording()) continue;
        const bool qualifies = (flags & kCopyIgnorePositionLock)
                                   ? !(event->getFlags() & MEvent::kPositionLock)
                                   : event->canSize();
        if (!qualifies) continue;
        const double a = context->getEventStart(event);
        const double b = context->getEventEnd(event);
        bool take;
        if (event->isPointEvent())
            take = a >= s && a <= e;
        else if (flags & kCopyWhollyInside)
            take = a >= s - kEps && b <= e + kEps;
        else
            take = a < e && b > s;
        if (take) sources.add(event);
    }
    MEventList copies;
    copies.setOwnership(CmContainer::kOwning);
    if (!copyEvents(context->getRoot(), &sources, &copies, mode, (flags & kCopyMarkSources) != 0))
        return nullptr;
    MTransferTrack* container = nullptr;
    const double localStart = context->secondsToLocal(s);
    int32 index = 0;
    while (CmIDLink* link = copies.removeFirst()) {
        MEvent* copy = castToMEvent(link);
        MEvent* source = castToMEvent(sources.at(index++));
        if (!container) container = new MTransferTrack(context, 0, flags & kCopyContainerFlag);
        if (!source->isPointEvent() && !(flags & kCopyWhollyInside)) {
            const double a = context->getEventStart(copy);
            const double b = context->getEventEnd(copy);
            if (flags & kCopySplitAtBorders) {
                MEvent* piece = copy;
                piece->addRef();
                MEvent* left = nullptr;
                MEvent* right = nullptr;
                if (strictlyInside(s, a, b) && splitPieces(piece, context, s, &left, &right)) {
                    release(left);
                    release(piece);
                    piece = right;
                }
                if (strictlyInside(e, a, b) && splitPieces(piece, context, e, &left, &right)) {
                    release(right);
                    release(piece);
                    piece = left;
                }
                release(copy);
                copy = piece;
            } else {
                if (a < s) copy->trimStart(context, s - a);
                if (b > e) copy->trimEnd(context, b - e);
            }
        }
        // A copy of a group member joins the group that stands for the member's group.
        MVirtualGroupEvent* mapped = nullptr;
        if (groups && (source->getFlags() & MEvent::kVirtualGroupMember))
            mapped = groups->mapGroup(groups->findSourceGroup(source, context->getRoot()));
        copy->setStart(copy->getStart() - localStart);
        if (!(flags & kCopyIgnorePositionLock)) copy->setFlag(MEvent::kPositionLock, false);
        container->add(copy);
        if (mapped && mapped->getGroup()) mapped->getGroup()->addEvent(copy);
    }
    return container;
}

bool MEventHandler::pasteEvents(MCommandBuilder* builder, MContext* context, FObject* source,
                                const MRange& range, int32 flags, int32 mode, VirtualGroupMap* groups) {
    if (!builder || !context || !source || contextObjectLocked(context)) return false;
    MDataNode* node = context->getDataNode();
    if (!node) return false;
    if (!(flags & kPasteContainer)) {
        // An event that already lies in a node is not the paste's to place: moving it there would
        // change the project outside the edit, and the insert could not take it.
        if (MEvent* placed = castToMEvent(source); placed && placed->getParentNode()) return false;
        MEvent* event = eventForObject(context, source, range.start);
        if (!event) return false;
        event->addRef();
        builder->insertEvent(event, context, false);
        if (deleteOverlaps() && !(flags & kPasteKeepOverlaps))
            builder->addPending(new MRemoveOverlapsPostCommand(context, event));
        if (flags & kPasteInsertTime) insertTime(builder, context, range, false, true);
        if (flags & kPasteSelect) event->setSelected(true);
        return true;
    }
    CmIDLinkedList* list = nullptr;
    const TTimeDomain* sourceDomain = nullptr;
    if (MTransferTrack* transfer = castToMTransferTrack(source)) {
        list = &transfer->getEvents();
        sourceDomain = &transfer->getTimeDomain();
    } else if (source->isTypeOf("CmIDLinkedList"))
        list = static_cast<CmIDLinkedList*>(source);
    if (!list) return false;
    // The source's starts count from the range start, in the destination's local units.
    const double localStart = context->secondsToLocal(range.start);
    const double localLength = context->secondsToLocal(range.end) - localStart;
    // Copies made in a domain of another type count their distance from the range start in
    // that domain's units.
    const bool otherUnits = sourceDomain && sourceDomain->type != context->getTimeDomain().type;
    auto distanceInDestination = [&](MEvent* event) {
        return otherUnits ? TTimeDomain::convert(*sourceDomain, context->getTimeDomain(), event->getStart())
                          : event->getStart();
    };
    CmArray chosen;
    for (CmIDLink* link = list->getHead(); link; link = link->getNext()) {
        MEvent* event = castToMEvent(link);
        if (!event) continue;
        if (!range.isEmpty() && distanceInDestination(event) >= localLength) continue;
        if (!handlesObject(event, context) && event->getHandler() != this) continue;
        chosen.add(event);
    }
    MEventList copies;
    copies.setOwnership(CmContainer::kOwning);
    if (!copyEvents(context->getRoot(), &chosen, &copies, mode, false)) return false;
    if (flags & kPasteInsertTime) insertTime(builder, context, range, false, true);
    MEvent* track = context->getObject();
    const bool lanes = track && track->isTrack() && track == context->getTrack() &&
                       static_cast<MTrackEvent*>(track)->getLaneNode() != nullptr;
    int32 baseVertical = lanes ? track->getVertical() : 0;
    int32 firstVertical = -1;
    int32 chosenIndex = 0;
    // One overlap removal, after everything else, for all the pasted events.
    MRemoveOverlapsPostCommand* overlaps = nullptr;
    const bool clearOverlaps = deleteOverlaps() && !(flags & kPasteKeepOverlaps);
    while (CmIDLink* link = copies.removeFirst()) {
        MEvent* copy = castToMEvent(link);
        MEvent* original = castToMEvent(chosen.at(chosenIndex++));
        copy->setPriority(node->nextMaxPriority());
        if (lanes) {
            if (firstVertical < 0) firstVertical = copy->getVertical();
            copy->setVertical(baseVertical + copy->getVertical() - firstVertical);
        }
        copy->setRoot(context->getRoot());
        if (otherUnits) {
            if (!placeInOtherUnits(copy, *sourceDomain, context, localStart)) {
                copy->release();
                return false;
            }
        } else {
            copy->setStart(copy->getStart() + localStart);
        }
        if (getEditSwitch(EditSwitch::kPartNameToTrack) && copy->isPart() && context->getTrack())
            copy->setName(context->getTrack()->getName());
        if (!copy->isPointEvent() && !range.isEmpty()) {
            const double end = context->getEventEnd(copy);
            if (end > range.end + kEps) copy->trimEnd(context, end - range.end);
        }
        if (!prepareInsert(context, copy)) {
            copy->release();
            continue;
        }
        if (flags & kPasteSelect) copy->setSelected(true);
        // The group that stands for the source's group; one made here joins the project with the
        // paste, before its first member.
        MVirtualGroupEvent* mapped = nullptr;
        if (groups && original && (original->getFlags() & MEvent::kVirtualGroupMember)) {
            bool made = false;
            mapped = groups->mapGroup(groups->findSourceGroup(original), &made);
            MGroupEvent* owner = groups->getOwner() ? groups->getOwner() : context->getRoot();
            if (made && owner) {
                mapped->addRef();
                builder->add(new MVGroupAddCommand(owner, mapped));
            }
        }
        builder->insertEvent(copy, context, false);
        if (mapped && mapped->getDataNode()) builder->addInsertCommand(copy, mapped->getDataNode());
        if (clearOverlaps && !overlaps) {
            overlaps = new MRemoveOverlapsPostCommand(context);
            builder->addPending(overlaps);
        }
        if (overlaps) overlaps->addEdited(copy);
    }
    return true;
}

void MEventHandler::relinkCopies(CmIDLinkedList*) {}

bool MEventHandler::copyContent(MCommandBuilder* builder, MContext* context, MEvent* event) {
    if (!builder || !event) return false;
    MDataNode* content = event->getDataNode();
    if (!content) return false;
    auto* copy = static_cast<MDataNode*>(content->clone());
    if (!copy) return false;
    builder->add(new MSetNodeCommand(event, context ? context->getDataNode() : event->getParentNode(), copy));
    copy->release();
    return true;
}

bool MEventHandler::canOpenContent(MEvent* event) {
    return event && event->canEdit() && event->getDataNode() && !(event->getFlags() & MEvent::kFullEditLock);
}

bool MEventHandler::ownsEventClass(FObject*) {
    return false;
}

bool MEventHandler::deleteOverlaps() {
    return getEditSwitch(EditSwitch::kDeleteOverlaps);
}

bool MEventHandler::blocksTimeEdits(bool) {
    return false;
}

double MEventHandler::getEventLength(MContext* context, MEvent* event) {
    return context && event ? context->getEventLengthLocal(event) : 0.0;
}

bool MEventHandler::selectsEvent(MEvent*, MEvent*, MContext*) {
    return false;
}

MEventHandler* MEventHandler::getBaseHandler() {
    // Made on first use and never destroyed, so events may ask for it during static
    // initialisation and shut-down alike.
    static MEventHandler* const base = new MEventHandler;
    return base;
}

bool isImplicitlySelected(MEvent* event, MContext* context) {
    if (!event || !context) return false;
    MEvent* holder = context->getObject();
    if (!holder) return false;
    if (MEventHandler* handler = holder->getHandler())
        if (handler->selectsEvent(holder, event, context)) return true;
    // The enclosing tracks: the first user of each parent node, while that user is a track.
    for (MEvent* current = holder; current;) {
        MDataNode* parent = current->getParentNode();
        if (!parent || parent->getUsers().count() == 0) break;
        MEvent* user = castToMEvent(parent->getUsers().at(0));
        if (!user || !user->isTrack() || user == current) break;
        if (MEventHandler* handler = user->getHandler())
            if (handler->selectsEvent(user, event, context)) return true;
        current = user;
    }
    return false;
}

bool isContextObjectTrack(MContext* context) {
    return context && context->getObject() && context->getObject()->isTrack();
}

bool isSharedPartInOtherDomain(MEvent* event, MContext* context) {
    if (!event || !context || !event->isPart()) return false;
    MDataNode* content = event->getDataNode();
    if (!content || content->getUsers().count() <= 1) return false;
    MEvent* object = context->getObject();
    MDataNode* outer = object ? object->getDataNode() : context->getDataNode();
    if (!outer) return false;
    return content->getTimeDomain().type != outer->getTimeDomain().type;
}

void bindEditSwitch(EditSwitch which, uint8* flag) {
    if (which == EditSwitch::kAutomationFollowsEvents) {
        setAutomationFollowingEventsFlag(flag);
        return;
    }
    const int32 index = static_cast<int32>(which);
    if (index >= 0 && index < 3) gSwitchFlags[index] = flag;
}

bool getEditSwitch(EditSwitch which) {
    if (which == EditSwitch::kAutomationFollowsEvents) return isAutomationFollowingEvents();
    const int32 index = static_cast<int32>(which);
    return index >= 0 && index < 3 && gSwitchFlags[index] && *gSwitchFlags[index] != 0;
}

void setEditSwitch(EditSwitch which, bool on) {
    if (which == EditSwitch::kAutomationFollowsEvents) {
        setAutomationFollowingEvents(on);
        return;
    }
    const int32 index = static_cast<int32>(which);
    if (index >= 0 && index < 3 && gSwitchFlags[index]) *gSwitchFlags[index] = on ? 1 : 0;
}
