#include "sequencer/model/edit/commands/mmovecommand.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/model/edit/context/mactiveproject.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mdatanode.h"

#include <cmath>
#include <utility>

CMOBJECT_REGISTER(MMoveCommand, MCommand, 0)
CMOBJECT_REGISTER(MMoveInsideCommand, MCommand, 0)
CMOBJECT_REGISTER(MSimpleMoveCommand, MCommand, 0)
CMOBJECT_REGISTER(MShiftCommand, MCommand, 0)
CMOBJECT_REGISTER(MVerticalCommand, MCommand, 0)

namespace {

// Appends the node and the event, each when there is a container for it.
void appendObjects(CmContainer* nodes, CmContainer* objects, MDataNode* node, MEvent* event) {
    if (nodes && node) nodes->add(node);
    if (objects && event) objects->add(event);
}

} // namespace

// --- MMoveCommand ---

MMoveCommand::MMoveCommand(MEvent* event, MDataNode* sourceNode, MDataNode* destinationNode, double newStart,
                           int32 newPriority)
    : event(event), sourceNode(sourceNode), destinationNode(destinationNode), start(newStart),
      priority(newPriority) {}

bool MMoveCommand::doIt() {
    // A start that is not a number or infinite would break the node's order: refused.
    if (!event || !sourceNode || !destinationNode || !std::isfinite(start)) return false;
    // Destination first, source second; closed the other way round.
    MAccessor* destination = destinationNode->newAccessor(MDataNode::kWrite);
    MAccessor* source = sourceNode->newAccessor(MDataNode::kWrite);
    bool result = false;
    // The source hands its reference to the event over; the destination takes it.
    if (destination && source && source->remove(event)) {
        const double formerStart = event->getStart();
        const int32 formerPriority = event->getPriority();
        event->setStart(start);
        event->setPriority(priority);
        if (destination->insert(event)) {
            start = formerStart;
            priority = formerPriority;
            result = true;
        } else {
            event->setStart(formerStart);
            event->setPriority(formerPriority);
            source->insert(event);
        }
    }
    if (source) source->release();
    if (destination) destination->release();
    return result;
}

bool MMoveCommand::undoIt() {
    std::swap(sourceNode, destinationNode);
    const bool result = doIt();
    std::swap(sourceNode, destinationNode);
    return result;
}

void MMoveCommand::getObjects(CmContainer* nodes, CmContainer* objects) {
    if (nodes && destinationNode) nodes->add(destinationNode);
    appendObjects(nodes, objects, sourceNode, event);
}

bool MMoveCommand::merge(IActionTarget* other) {
    MMoveCommand* newer = castToMMoveCommand(other);
    if (!newer || newer == this || newer->event != event) return false;
    std::swap(destinationNode, newer->destinationNode);
    return true;
}

// --- MMoveInsideCommand ---

MMoveInsideCommand::MMoveInsideCommand(MEvent* event, MDataNode* node, double newStart, int32 newPriority,
                                       int32 newVertical)
    : MEventCommand(event, node), start(newStart), vertical(newVertical), priority(newPriority) {}

bool MMoveInsideCommand::doIt() {
    if (!event || !node || !std::isfinite(start)) return false;
    const double formerStart = event->getStart();
    const int32 formerVertical = vertical >= 0 ? event->getVertical() : -1;
    const int32 formerPriority = event->getPriority();

    // An event of the active project is disconnected while it changes. It is connected again on
    // every way out, also when the edit cannot be made or the node does not hold the event:
    // an event left deactivated in the active project would stay silent and unconnected.
    const bool deactivated = isInActiveProject(node);
    if (deactivated) event->deactivate();

    MAccessor* accessor = node->newAccessor(MDataNode::kWrite);
    if (!accessor) {
        if (deactivated) event->activate();
        return false;
    }
    node->setDirty(MDataNode::UpdateList);
    const bool removed = accessor->remove(event);
    event->setStart(start);
    if (vertical >= 0) event->setVertical(vertical);
    event->setPriority(priority);
    if (removed) accessor->insert(event);
    accessor->release();
    if (deactivated) event->activate();

    start = formerStart;
    priority = formerPriority;
    vertical = formerVertical;
    return true;
}

bool MMoveInsideCommand::merge(IActionTarget* other) {
    return isNewerOnSameEvent(castToMMoveInsideCommand(other));
}

// --- MSimpleMoveCommand ---

MSimpleMoveCommand::MSimpleMoveCommand(MEvent* event, MDataNode* node, double newStart)
    : MEventCommand(event, node), start(newStart) {}

bool MSimpleMoveCommand::doIt() {
    if (!event || !node || !std::isfinite(start)) return false;
    MAccessor* accessor = node->newAccessor(MDataNode::kWrite);
    if (!accessor) return false;
    node->setDirty(MDataNode::UpdateList);
    const double formerStart = event->getStart();
    // Only an event that really left the order is put back: one the node did not hold is never
    // inserted (the node would take a reference nobody gave it).
    const bool removed = accessor->remove(event);
    event->setStart(start);
    if (removed) accessor->insert(event);
    start = formerStart;
    accessor->release();
    return true;
}

bool MSimpleMoveCommand::merge(IActionTarget* other) {
    return isNewerOnSameEvent(castToMSimpleMoveCommand(other));
}

// --- MShiftCommand ---

MShiftCommand::MShiftCommand(MEvent* event, MDataNode* node, double newStart)
    : MEventCommand(event, node), start(newStart) {}

bool MShiftCommand::doIt() {
    if (!event || !node || !std::isfinite(start)) return false;
    // Held for the root's writer lock only: the event stays where it is in the order.
    MAccessor* accessor = node->newAccessor(MDataNode::kWrite);
    if (!accessor) return false;
    node->setDirty(MDataNode::UpdateList);
    const double formerStart = event->getStart();
    // The old and the new time range are both marked.
    node->eventChanged(event, true);
    event->setStart(start);
    node->eventChanged(event, true);
    node->notifyChanged(1);
    start = formerStart;
    accessor->release();
    return true;
}

// --- MVerticalCommand ---

MVerticalCommand::MVerticalCommand(MEvent* event, MDataNode* node, int32 newVertical)
    : MEventCommand(event, node), vertical(newVertical) {}

bool MVerticalCommand::doIt() {
    if (!event || !node) return false;
    const int32 formerVertical = event->getVertical();
    event->setVertical(vertical);
    node->eventChanged(event, true);
    vertical = formerVertical;
    node->notifyChanged(1);
    return true;
}

bool MVerticalCommand::merge(IActionTarget* other) {
    return isNewerOnSameEvent(castToMVerticalCommand(other));
}

// --- casts ---

MMoveCommand* castToMMoveCommand(FUnknown* unknown) {
    return static_cast<MMoveCommand*>(castToMCommand(unknown, "MMoveCommand"));
}

MMoveInsideCommand* castToMMoveInsideCommand(FUnknown* unknown) {
    return static_cast<MMoveInsideCommand*>(castToMCommand(unknown, "MMoveInsideCommand"));
}

MSimpleMoveCommand* castToMSimpleMoveCommand(FUnknown* unknown) {
    return static_cast<MSimpleMoveCommand*>(castToMCommand(unknown, "MSimpleMoveCommand"));
}

MVerticalCommand* castToMVerticalCommand(FUnknown* unknown) {
    return static_cast<MVerticalCommand*>(castToMCommand(unknown, "MVerticalCommand"));
}
