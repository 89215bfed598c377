#include "sequencer/model/edit/commands/mstructurecommands.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/model/edit/context/mactiveproject.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mdatanode.h"

CMOBJECT_REGISTER(MInsertCommand, MCommand, 0)
CMOBJECT_REGISTER(MRemoveCommand, MCommand, 0)

MStructureCommand::MStructureCommand(const MStructureCommand& other)
    : MCommand(other), event(other.event), node(other.node), outside(other.outside) {
    if (event && outside && hasFlag(OwnsEvent)) event->addRef();
}

MStructureCommand::~MStructureCommand() {
    if (event && outside && hasFlag(OwnsEvent)) event->release();
}

bool MStructureCommand::putIn() {
    // An empty command refers to nothing; an event already in the node is not inserted twice.
    if (!event || !node || !outside) return false;
    MAccessor* accessor = node->newAccessor(MDataNode::kWrite);
    if (!accessor) return false;
    // The node takes over the command's reference.
    if (!accessor->insert(event)) {
        accessor->release();
        return false;
    }
    outside = false;
    event->refresh();
    accessor->release();
    if (!hasFlag(NoActivation) && inActiveProject()) event->activate();
    return true;
}

namespace {

// Whether node holds event, asked before the event is deactivated: an event the node plainly
// does not hold (not its parent, not among its events) was never made active through it and
// must not be activated on the way out. A node that gives no write accessor cannot be changed
// at all: the removal itself then fails as before.
bool structureNodeHolds(MDataNode* node, MEvent* event) {
    if (event->getParentNode() == node) return true;
    MAccessor* probe = node->newAccessor(MDataNode::kWrite);
    if (!probe) return true;
    const bool held = probe->contains(event);
    probe->release();
    return held;
}

} // namespace

bool MStructureCommand::takeOut(bool notHeldIsVoid) {
    if (!event || !node || outside) return false;
    if (!structureNodeHolds(node, event)) {
        if (!notHeldIsVoid) return false;
        // Nothing to remove and nothing to own; the event stays as it was, active or not.
        setState(kActionVoid);
        setFlag(OwnsEvent, false);
        return true;
    }
    const bool active = !hasFlag(NoActivation) && inActiveProject();
    if (active) event->deactivate();
    MAccessor* accessor = node->newAccessor(MDataNode::kWrite);
    // The event stays in the node: it is active again and stays the node's.
    if (!accessor) {
        if (active) event->activate();
        return false;
    }
    if (accessor->remove(event)) {
        // The node handed its reference to the command.
        outside = true;
        event->refresh();
        accessor->release();
        return true;
    }
    if (notHeldIsVoid) {
        // Not in the node: nothing to remove and nothing to own; the event stays as it was.
        setState(kActionVoid);
        setFlag(OwnsEvent, false);
        if (active) event->activate();
        accessor->release();
        return true;
    }
    accessor->release();
    if (active) event->activate();
    return false;
}

bool MStructureCommand::inActiveProject() const {
    return isInActiveProject(node);
}

void MStructureCommand::getObjects(CmContainer* nodes, CmContainer* objects) {
    if (nodes && node) nodes->add(node);
    if (objects && event) objects->add(event);
}

MInsertCommand* castToMInsertCommand(FUnknown* unknown) {
    return static_cast<MInsertCommand*>(castToMCommand(unknown, "MInsertCommand"));
}

MRemoveCommand* castToMRemoveCommand(FUnknown* unknown) {
    return static_cast<MRemoveCommand*>(castToMCommand(unknown, "MRemoveCommand"));
}
