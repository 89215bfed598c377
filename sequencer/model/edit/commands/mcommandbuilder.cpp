/*
 * Turns edit operations on events and tracks into commands gathered in one macro, so that a whole
 * gesture can become a single undo step. Commands that must follow the others wait in a second,
 * pending macro. With shuffle on, positions snap to the edges of neighbouring events, and gap
 * commands close the space an event leaves and open it where the event lands. The commit calls
 * append the pending macro and hand the result on, after which the builder starts empty.
 * MCommandTarget does a similar job for single submitted commands, which it collects, executes or
 * both, depending on its mode.
 */
#include "sequencer/model/edit/commands/mcommandbuilder.h"

#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/commands/mmacroeditcommands.h"
#include "sequencer/model/edit/commands/mmovecommand.h"
#include "sequencer/model/edit/commands/mpropertycommands.h"
#include "sequencer/model/edit/commands/msizecommand.h"
#include "sequencer/model/edit/commands/msplitcommand.h"
#include "sequencer/model/edit/commands/mstructurecommands.h"
#include "sequencer/model/edit/commands/mtrackcommands.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/events/meventfilter.h"
#include "sequencer/model/edit/events/meventhandler.h"
#include "sequencer/model/edit/events/mvirtualgroupevent.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/time/conversion/ttimedomain.h"

#include <cmath>
#include <vector>

// ---- MCommandBuilder ----

MCommandBuilder::MCommandBuilder(MRoot* document, MMacroCommand* macro, bool shuffle)
    : document(document), macro(macro), shuffle(shuffle) {
    // A macro from the caller gets a reference of the builder's own, and one made by getMacro
    // starts with one, so the destructor and finish can release either in the same way.
    if (macro) macro->addRef();
}

MCommandBuilder::~MCommandBuilder() {
    // Pending commands reach a macro that exists, where a caller who shares it still finds them;
    // without a macro they are dropped. Nothing is performed here, so work not committed is lost
    // with the last reference.
    if (macro && pending && !pending->isEmpty()) {
        macro->add(pending);
        pending = nullptr;
    }
    if (macro) macro->release();
    if (pending) pending->release();
    if (extraObjects) extraObjects->release();
}

bool MCommandBuilder::add(MCommand* command) {
    if (!command) return false;
    return getMacro()->add(command);
}

bool MCommandBuilder::addPending(MCommand* command) {
    if (!command) return false;
    return getPending(true)->add(command);
}

MMacroCommand* MCommandBuilder::getMacro() {
    if (!macro) macro = new MMacroCommand;
    return macro;
}

MMacroCommand* MCommandBuilder::getPending(bool create) {
    if (!pending && create) pending = new MMacroCommand;
    return pending;
}

bool MCommandBuilder::isEmpty() const {
    // Looks at the main macro only; pending commands do not count until flushPending moves them
    // over.
    return !macro || macro->isEmpty();
}

// Moves the pending macro, as one sub-command, behind everything added so far. Its reference
// passes to the main macro, while an empty one is released instead so that it does not make the
// result look non-empty.
void MCommandBuilder::flushPending() {
    if (!pending) return;
    MMacroCommand* last = pending;
    pending = nullptr;
    if (last->isEmpty()) {
        last->release();
        return;
    }
    getMacro()->add(last);
}

namespace {
// Hands the builder's macro on when it holds commands, then drops it.
template <typename Hand> bool finish(MMacroCommand*& macro, Hand hand) {
    // Tells whether there were commands to hand on, not whether they succeeded. The macro is
    // dropped either way, so the next add starts a new one; whoever is to keep it must have taken
    // a reference inside hand.
    bool handed = false;
    if (macro && !macro->isEmpty()) {
        hand(macro);
        handed = true;
    }
    if (macro) macro->release();
    macro = nullptr;
    return handed;
}
} // namespace

bool MCommandBuilder::commit(const char16* title) {
    flushPending();
    return finish(macro, [&](MMacroCommand* m) { MCommand::perform(m, title, document); });
}

bool MCommandBuilder::commitAction(GAction* action, const char16* title) {
    flushPending();
    if (!action) {
        finish(macro, [](MMacroCommand*) {});
        return false;
    }
    return finish(macro, [&](MMacroCommand* m) { performCommandAction(m, action, title, document); });
}

bool MCommandBuilder::prepareAction(GAction* action, const char16* title) {
    flushPending();
    if (!action) {
        finish(macro, [](MMacroCommand*) {});
        return false;
    }
    return finish(macro, [&](MMacroCommand* m) { prepareCommandAction(m, action, title); });
}

bool MCommandBuilder::execute() {
    flushPending();
    if (macro && !macro->isEmpty()) MCommand::execute(macro);
    return true;
}

bool MCommandBuilder::addExtraObject(CmObject* object) {
    if (!object) return false;
    if (!extraObjects) extraObjects = new CmArray(0, 10);
    return extraObjects->add(object);
}

int32 MCommandBuilder::countExtraObjects() const {
    return extraObjects ? extraObjects->count() : 0;
}

CmObject* MCommandBuilder::getExtraObject(int32 index) const {
    return extraObjects ? extraObjects->at(index) : nullptr;
}

// ---- Edit operations ----

namespace {

bool shufflesEvent(const MEvent* event) {
    return !(event->getFlags() & MEvent::kNoShuffle);
}

std::vector<MEvent*> builderEventsOf(CmContainer* list) {
    std::vector<MEvent*> events;
    if (!list) return events;
    for (int32 i = 0; i < list->count(); i++)
        if (MEvent* event = castToMEvent(list->at(i))) events.push_back(event);
    return events;
}

bool builderListHolds(CmContainer* list, const MEvent* event) {
    for (int32 i = 0; list && i < list->count(); i++)
        if (list->at(i) == event) return true;
    return false;
}

// Passes the events that are not in the list.
class BuilderUnlistedFilter : public MEventFilter {
public:
    explicit BuilderUnlistedFilter(CmContainer* list) : list(list) {}
    bool accepts(MEvent* event) override { return !builderListHolds(list, event); }

private:
    CmContainer* list;
};

// Two domains of the same type and period.
bool sameDomain(const TTimeDomain& a, const TTimeDomain& b) {
    return a.type == b.type && a.isSameAs(b);
}

MVirtualGroupEvent* groupOfMember(MRoot* document, MEvent* event) {
    if (!document || !event || !(event->getFlags() & MEvent::kVirtualGroupMember)) return nullptr;
    return document->findVirtualGroup(event);
}

} // namespace

// The object's handler decides the length when there is one, else the context's local length is
// used. The sums in computeShufflePosition and the closing gaps both use this, so they agree on
// the room an event takes.
double MCommandBuilder::shuffleLength(MEvent* event, MContext* context) {
    MEvent* object = context->getObject();
    MEventHandler* handler = object ? object->getHandler() : nullptr;
    return handler ? handler->getEventLength(context, event) : context->getEventLengthLocal(event);
}

void MCommandBuilder::addGapCommand(MDataNode* node, MEvent* event, double delta) {
    if (node && event) add(new MShuffleMoveCommand(node, event, delta, false));
}

void MCommandBuilder::insertTrack(MEvent* track, MDataNode* trackList, int32 index, bool uniqueName) {
    if (!track || !trackList || !trackList->isTypeOf("MTrackList", true) ||
        !track->isTypeOf("MTrackEvent", true))
        return;
    auto* command = new MInsertTrackCommand(static_cast<MTrackEvent*>(track), trackList, index);
    if (uniqueName) command->setFlag(MInsertTrackCommand::UniqueTrackName, true);
    add(command);
}

void MCommandBuilder::removeTrack(MEvent* event) {
    if (!event || !event->isTypeOf("MTrackEvent", true) || !event->getRoot()) return;
    auto* track = static_cast<MTrackEvent*>(event);
    if (!track->canRemove(0)) return;
    // Some tracks stay when removed; for them the content events are removed one by one instead of
    // the track with all it holds.
    const bool removed = !track->keepsItselfWhenRemoved();
    if (removed) add(new MRemoveTrackCommand(track, track->getParentNode()));
    if (!document) return;
    MDataNode* content = track->getDataNode();
    if (!content) return;
    std::vector<MEvent*> events;
    for (int32 i = 0; i < content->getEventCount(); i++)
        if (MEvent* inner = content->getEventAt(i)) events.push_back(inner);
    for (MEvent* inner : events) {
        if (!removed) add(new MRemoveCommand(inner, content));
        MVirtualGroupEvent* group = groupOfMember(document, inner);
        if (!group) continue;
        // The event leaves its group with a command that does not own it. collectGroupPartners
        // skips what the macro already changes, so its count is what remains in the group. With
        // members A, B and C, of which A and B lie on this track, A leaves two and B leaves one;
        // at one the group is dissolved. If C lies here too, its count is zero and no second
        // dissolving command is added.
        addRemoveCommand(inner, group->getDataNode());
        CmArray partners;
        collectGroupPartners(inner, &partners);
        if (partners.count() == 1) add(new MVGroupRemoveCommand(document, inner));
    }
}

void MCommandBuilder::insertEvent(MEvent* event, MContext* context, bool newPriority) {
    if (!event || !context) return;
    MDataNode* node = context->getDataNode();
    if (!node) return;
    // Priority and start are set on the event directly, not through commands: the event is
    // expected to lie outside the node still, so there is no earlier place for undo to restore.
    if (newPriority) event->setPriority(node->nextMaxPriority());
    if (shuffle && shufflesEvent(event)) {
        CmArray alone;
        alone.add(event);
        event->setStart(computeShufflePosition(event->getStart(), context, &alone, true, true));
        addGapCommand(node, event, shuffleLength(event, context));
    }
    add(new MInsertCommand(event, node));
    MEvent* object = context->getObject();
    if (getEditSwitch(EditSwitch::kPartNameToTrack) && event->isPart() && object && object->isTrack())
        add(new MRenameCommand(event, object->getName(), node));
}

bool MCommandBuilder::removeEvent(MEvent* event, MContext* context, bool lockOverride, bool single) {
    if (!event || !context) return false;
    // Without single, an event that may not move is not removed either. lockOverride narrows the
    // test to the position lock, and single skips it.
    if (!single) {
        const bool movable = lockOverride ? !(event->getFlags() & MEvent::kPositionLock) : event->canMove();
        if (!movable) return false;
    }
    MDataNode* node = context->getDataNode();
    MVirtualGroupEvent* group = groupOfMember(document, event);
    // There are two ways to treat a group. On its own, the event leaves the group and its node,
    // and the group is dissolved when one member would remain; otherwise the remaining members
    // that can move are removed with it and the group is dissolved.
    if (!group || lockOverride || single) {
        if (group) {
            addRemoveCommand(event, group->getDataNode());
            CmArray partners;
            collectGroupPartners(event, &partners);
            if (partners.count() == 1) add(new MVGroupRemoveCommand(document, event));
        }
        add(new MRemoveCommand(event, node));
    } else {
        CmArray partners;
        collectGroupPartners(event, &partners);
        // Zero means the macro already changes all members, as when a second member of the same
        // group is removed in one gesture; then nothing is queued twice. The event itself is among
        // the partners until a command names it.
        if (partners.count() > 0) {
            for (MEvent* partner : builderEventsOf(&partners))
                if (partner->canMove()) add(new MRemoveCommand(partner, partner->getParentNode()));
            add(new MVGroupRemoveCommand(document, event));
        }
    }
    if (shuffle && shufflesEvent(event)) addGapCommand(node, event, -shuffleLength(event, context));
    return true;
}

void MCommandBuilder::addInsertCommand(MEvent* event, MDataNode* node) {
    if (!event || !node) return;
    auto* command = new MInsertCommand(event, node);
    command->setFlag(MInsertCommand::OwnsEvent, false);
    command->setFlag(MInsertCommand::NoActivation, true);
    add(command);
}

void MCommandBuilder::addRemoveCommand(MEvent* event, MDataNode* node) {
    if (!event || !node) return;
    auto* command = new MRemoveCommand(event, node);
    command->setFlag(MRemoveCommand::OwnsEvent, false);
    command->setFlag(MRemoveCommand::NoActivation, true);
    add(command);
}

void MCommandBuilder::moveEventToContext(MEvent* event, MContext* source, MContext* target, double newStart,
                                         int32 priorityOffset) {
    if (!event || !source || !target) return;
    const TTimeDomain& from = source->getTimeDomain();
    const TTimeDomain& to = target->getTimeDomain();
    const bool otherDomain = !sameDomain(from, to);
    // Converting the content to another time domain would change it for the part's other instances
    // too, so a part whose content is shared is not moved to such a context.
    if (event->isPart() && otherDomain && event->getDataNode() && event->getDataNode()->countInstances() > 1)
        return;
    if (event->getFlags() & MEvent::kPositionLock) return;
    MDataNode* sourceNode = source->getDataNode();
    MDataNode* targetNode = target->getDataNode();
    if (!sourceNode || !targetNode) return;
    const bool shuffling = shuffle && shufflesEvent(event);
    if (shuffling) {
        CmArray alone;
        alone.add(event);
        newStart = computeShufflePosition(newStart, target, &alone, true, true);
        addGapCommand(sourceNode, event, -shuffleLength(event, source));
    }
    MEvent* sourceObject = source->getObject();
    MEvent* targetObject = target->getObject();
    if (getEditSwitch(EditSwitch::kPartNameToTrack) && event->isPart() && sourceObject &&
        sourceObject->isTrack() && targetObject)
        add(new MRenameCommand(event, targetObject->getName(), targetNode));
    if (event->isPart() && otherDomain) {
        // The content converts as it will lie at the new start; the start goes back at once.
        const double formerStart = event->getStart();
        event->setStart(newStart);
        CmArray visited;
        visited.setOwnership(CmContainer::kSharing);
        event->changeTimeDomain(target, getMacro(), to, &visited);
        event->setStart(formerStart);
    }
    const double lengthSeconds = source->getEventLength(event);
    add(new MMoveCommand(event, sourceNode, targetNode, newStart, event->getPriority() + priorityOffset));
    if (shuffling) {
        // The length in seconds is kept and converted at the landing place, since local units may
        // differ there. For a target in beats at 120 BPM, an event of 2 s landing on beat 8 starts
        // at 4 s and ends at 6 s, which is beat 12, so the gap is 4 beats.
        const double startSeconds = target->localToSeconds(newStart);
        addGapCommand(targetNode, event, target->secondsToLocal(startSeconds + lengthSeconds) - newStart);
    }
}

void MCommandBuilder::moveEvent(MEvent* event, MContext* context, double newStart, int32 priorityOffset,
                                int32 newVertical) {
    if (!event || !context || (event->getFlags() & MEvent::kPositionLock)) return;
    MDataNode* node = context->getDataNode();
    if (!node) return;
    const int32 priority = event->getPriority() + priorityOffset;
    if (shuffle && shufflesEvent(event) && newStart != event->getStart()) {
        CmArray alone;
        alone.add(event);
        // keepAfter is false because the event's own space in this node closes first. With events
        // at 0-4, 4-8 and 8-12, dragging the first to 9 finds the edge 8 of the third; the first
        // lies before it, so 8 - 4 = 4 is the landing, between the other two.
        const double landing = computeShufflePosition(newStart, context, &alone, false, true);
        if (landing != event->getStart()) {
            const double length = shuffleLength(event, context);
            addGapCommand(node, event, -length);
            add(new MMoveInsideCommand(event, node, landing, priority, newVertical));
            // The gap after the landing place, of the length the event has there.
            const double seconds = context->getEventLength(event);
            const double at = context->localToSeconds(landing);
            addGapCommand(node, event, context->secondsToLocal(at + seconds) - landing);
        }
        return;
    }
    add(new MMoveInsideCommand(event, node, newStart, priority, newVertical));
}

namespace {

template <class SizeKind>
void addEdgeCommand(MCommandBuilder& builder, MEvent* event, MContext* context, double value, bool startEdge,
                    bool shuffling) {
    if (!event || !context) return;
    const double oldStart = event->getStart();
    const double oldEnd = context->getEventEndLocal(event);
    builder.add(new SizeKind(event, context, value));
    if (!shuffling || !context->getDataNode()) return;
    // The delta is positive when the event grows: a start moved from 4 to 3 gives 4 - 3 = 1, an
    // end moved from 8 to 10 gives 10 - 8 = 2. The neighbours' moves are pending, so they run
    // after the edge commands of all events in the gesture.
    if (startEdge)
        builder.addPending(new MShuffleMoveCommand(context->getDataNode(), event, oldStart - value, true));
    else
        builder.addPending(new MShuffleMoveCommand(context->getDataNode(), event, value - oldEnd, false));
}

} // namespace

void MCommandBuilder::sizeStart(MEvent* event, MContext* context, double newStart) {
    addEdgeCommand<MSizeStartCommand>(*this, event, context, newStart, true,
                                      shuffle && event && shufflesEvent(event));
}

void MCommandBuilder::sizeEnd(MEvent* event, MContext* context, double newEnd, const double* referenceStart) {
    if (!event || !context) return;
    const double oldEnd = context->getEventEndLocal(event);
    if (referenceStart)
        add(new MSizeEndCommand(event, context, newEnd, *referenceStart));
    else
        add(new MSizeEndCommand(event, context, newEnd));
    if (shuffle && shufflesEvent(event) && context->getDataNode())
        addPending(new MShuffleMoveCommand(context->getDataNode(), event, newEnd - oldEnd, false));
}

void MCommandBuilder::moveStart(MEvent* event, MContext* context, double newStart) {
    addEdgeCommand<MMoveStartCommand>(*this, event, context, newStart, true,
                                      shuffle && event && shufflesEvent(event));
}

void MCommandBuilder::moveEnd(MEvent* event, MContext* context, double newEnd) {
    addEdgeCommand<MMoveEndCommand>(*this, event, context, newEnd, false,
                                    shuffle && event && shufflesEvent(event));
}

MSplitCommand* MCommandBuilder::splitEvent(MEvent* event, MContext* context, double seconds) {
    if (!event || !context || (event->getFlags() & MEvent::kFullEditLock)) return nullptr;
    const double a = context->getEventStart(event);
    const double b = context->getEventEnd(event);
    // Times are in seconds, and a cut must lie more than the margin inside both ends, so neither
    // piece shrinks to nothing. Written as a negated test, it also refuses a position that is not
    // a number.
    if (!(seconds > a + kSplitMargin && seconds < b - kSplitMargin)) return nullptr;
    auto* split = new MSplitCommand(event, context, seconds);
    add(split);
    return split;
}

bool MCommandBuilder::addSplitPosition(MSplitCommand* split, double seconds) {
    if (!split) return false;
    split->addSplitPosition(seconds);
    return true;
}

bool MCommandBuilder::moveEventsToContext(CmContainer* list, MContext* source, MContext* target,
                                          double newStart, bool snap) {
    if (!source || !target) return false;
    const std::vector<MEvent*> events = builderEventsOf(list);
    double sum = 0.0;
    std::vector<double> lengths;
    const TTimeDomain& from = source->getTimeDomain();
    const TTimeDomain& to = target->getTimeDomain();
    for (MEvent* event : events) {
        // One locked or non-shuffling event refuses the whole list, and this is settled before any
        // command is queued.
        if (event->getFlags() & (MEvent::kPositionLock | MEvent::kNoShuffle)) return false;
        // Both edges are converted rather than the length, because what a length becomes in
        // another domain can depend on where it lies.
        const double start = TTimeDomain::convert(from, to, event->getStart());
        const double end = TTimeDomain::convert(from, to, source->getEventEndLocal(event));
        lengths.push_back(end - start);
        sum += end - start;
    }
    if (snap) newStart = computeShufflePosition(newStart, target, list, true, true);
    if (!(sum > 0.0)) return true;
    MDataNode* sourceNode = source->getDataNode();
    MDataNode* targetNode = target->getDataNode();
    if (!sourceNode || !targetNode) return false;
    // The old spaces are closed first, then one command makes room for the total, then the events
    // are laid end to end in list order. Lengths 2 and 3 at position 8 make a room of 5 and starts
    // of 8 and 10. Each moved event is excluded from the room command so that it is not shifted
    // with the neighbours.
    for (MEvent* event : events) addGapCommand(sourceNode, event, -shuffleLength(event, source));
    auto* room = new MShuffleMoveVCommand(targetNode, newStart, sum);
    add(room);
    double running = newStart;
    for (size_t i = 0; i < events.size(); i++) {
        room->addExcluded(events[i]);
        add(new MMoveCommand(events[i], sourceNode, targetNode, running, targetNode->nextMaxPriority()));
        running += lengths[i];
    }
    return true;
}

bool MCommandBuilder::moveEvents(CmContainer* list, MContext* context, double newStart, bool snap,
                                 int32 verticalOffset) {
    if (!context) return false;
    const std::vector<MEvent*> events = builderEventsOf(list);
    double earliest = 0.0;
    double sum = 0.0;
    bool first = true;
    for (MEvent* event : events) {
        if (event->getFlags() & (MEvent::kPositionLock | MEvent::kNoShuffle)) return false;
        if (first || event->getStart() < earliest) earliest = event->getStart();
        first = false;
        sum += shuffleLength(event, context);
    }
    if (snap) newStart = computeShufflePosition(newStart, context, list, false, true);
    if (!(sum > 0.0)) return true;
    MDataNode* node = context->getDataNode();
    if (!node) return false;
    // The block already starts there; only a vertical offset leaves something to do, and each
    // event keeps its own start.
    if (newStart == earliest) {
        if (verticalOffset == 0) return true;
        for (MEvent* event : events)
            add(new MMoveInsideCommand(event, node, event->getStart(), event->getPriority(),
                                       event->getVertical() + verticalOffset));
        return true;
    }
    for (MEvent* event : events) addGapCommand(node, event, -shuffleLength(event, context));
    auto* room = new MShuffleMoveVCommand(node, newStart, sum);
    add(room);
    double running = newStart;
    for (MEvent* event : events) {
        room->addExcluded(event);
        add(new MMoveInsideCommand(event, node, running, event->getPriority(),
                                   verticalOffset != 0 ? event->getVertical() + verticalOffset : -1));
        running += shuffleLength(event, context);
    }
    return true;
}

// Lists the group's members that no command in the main macro touches yet, the event itself
// included. The answer thus shrinks as commands are added, and callers must queue their own
// command first when they want the rest; pending commands are not looked at.
void MCommandBuilder::collectGroupPartners(MEvent* event, CmContainer* list) {
    if (!list) return;
    MVirtualGroupEvent* groupEvent = groupOfMember(document, event);
    MVirtualGroup* group = groupEvent ? groupEvent->getGroup() : nullptr;
    if (!group) return;
    CmArray changed;
    if (macro) macro->getObjects(nullptr, &changed);
    for (int32 i = 0; i < group->getEventCount(); i++) {
        MEvent* member = group->getEventAt(i);
        if (!member) continue;
        bool known = false;
        for (int32 k = 0; k < changed.count() && !known; k++) known = changed.at(k) == member;
        if (!known) list->add(member);
    }
}

bool MCommandBuilder::changesNode(MDataNode* node) {
    if (!node || !macro) return false;
    CmArray nodes;
    macro->getObjects(&nodes, nullptr);
    for (int32 i = 0; i < nodes.count(); i++)
        if (nodes.at(i) == node) return true;
    return false;
}

// Finds the edge where shuffled events may land. With a nearest event at 4-8, position 9 gives 8,
// 5 gives 4 and 7 gives 8; the middle, 6, goes to the start. Before the event, 3 gives 4, but 1
// gives 0 because it lies closer to zero than to 4. An empty list or a non-shuffling event leaves
// the position as it is, and with no neighbour the result is 0.
double MCommandBuilder::computeShufflePosition(double position, MContext* context, CmContainer* list,
                                               bool keepAfter, bool skipListed) {
    const std::vector<MEvent*> events = builderEventsOf(list);
    if (events.empty() || !context) return position;
    double earliest = 0.0;
    double sum = 0.0;
    bool first = true;
    for (MEvent* event : events) {
        if (!shufflesEvent(event)) return position;
        if (first || event->getStart() < earliest) earliest = event->getStart();
        first = false;
        sum += shuffleLength(event, context);
    }
    MDataNode* node = context->getDataNode();
    MAccessor* accessor = node ? node->newAccessor(MDataNode::kRead) : nullptr;
    if (!accessor) return 0.0;
    BuilderUnlistedFilter filter(list);
    if (skipListed) accessor->setFilter(&filter);
    MEvent* nearest = accessor->findNearest(position);
    double s = 0.0;
    double e = 0.0;
    if (nearest) {
        s = nearest->getStart();
        e = context->getEventEndLocal(nearest);
    }
    // The filter lives on this stack frame, so the accessor lets go of it before the release.
    accessor->setFilter(nullptr);
    accessor->release();
    if (!nearest) return 0.0;
    double result;
    if (position > e)
        result = e;
    else if (position > s)
        result = position - s <= e - position ? s : e;
    else
        result = s - position > position ? 0.0 : s;
    // When the events come from before the landing edge, closing their old space shifts that edge
    // back by their total length, so the result follows it, but not below zero.
    if (!keepAfter && earliest < s && result != 0.0) {
        result -= sum;
        if (result < 0.0) result = 0.0;
    }
    return result;
}

// ---- MCommandTarget ----

MCommandTarget::~MCommandTarget() {
    if (macro) macro->release();
}

void MCommandTarget::startMacro() {
    // A macro for commands that already ran starts as done, to match its sub-commands; the mode is
    // remembered because setMode may change it before commit.
    macro = mode == kExecuteAndCollect ? new MMacroCommand(kActionDone) : new MMacroCommand;
    macroMode = mode;
}

MMacroCommand* MCommandTarget::getMacro(bool create) {
    if (!macro && create) startMacro();
    return macro;
}

// Takes over the caller's reference: it passes to the macro when the command is kept and is
// released in every other case.
void MCommandTarget::submit(MCommand* command) {
    if (!command) return;
    switch (mode) {
    case kCollect:
        getMacro(true)->add(command);
        return;
    case kExecuteAndCollect:
        // Only what ran belongs in the macro: its later undo and redo treat every sub-command
        // as done, and a command that failed changed nothing to take back.
        if (MCommand::execute(command)) {
            getMacro(true)->add(command);
            return;
        }
        break;
    case kExecuteOnly:
        MCommand::execute(command);
        break;
    default:
        break;
    }
    command->release();
}

int32 MCommandTarget::setMode(int32 newMode) {
    if (newMode == mode) return kResultOk;
    // An open macro must not mix commands that ran with commands that did not, because commit
    // treats them all alike. Executing-only adds nothing to it, so that mode is allowed, as is the
    // way back to the macro's own mode.
    if (macro && newMode != kExecuteOnly && newMode != macroMode) return kInvalidArgument;
    mode = newMode;
    return kResultOk;
}

void MCommandTarget::commit(FUnknown* document, const char16* title) {
    if (!macro) return;
    MMacroCommand* collected = macro;
    // Cleared before performing, so a command submitted meanwhile starts a macro of its own
    // instead of joining this one.
    macro = nullptr;
    MRoot* root = castToMRoot(document);
    // The macro's own mode says whether its commands ran already; the mode may have been
    // switched to executing-only since.
    if (!collected->isEmpty()) {
        if (macroMode == kCollect)
            MCommand::perform(collected, title, root);
        else if (macroMode == kExecuteAndCollect)
            MCommand::performAsDone(collected, title, root);
    }
    collected->release();
}
