#include "sequencer/model/edit/commands/mpropertycommands.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/project/mtrack.h"
#include "sequencer/model/project/mtrackevent.h"

CMOBJECT_REGISTER(MColorCommand, MCommand, 0)
CMOBJECT_REGISTER(MEditLockCommand, MCommand, 0)
CMOBJECT_REGISTER(MMuteCommand, MCommand, 0)
CMOBJECT_REGISTER(MPriorityCommand, MCommand, 0)
CMOBJECT_REGISTER(MRenameCommand, MCommand, 0)
CMOBJECT_REGISTER(MEventDomainCommand, MCommand, 0)
CMOBJECT_REGISTER(MNodeDomainCommand, MCommand, 0)
CMOBJECT_REGISTER(MSetNodeCommand, MCommand, 0)

namespace {

void addPropertyObjects(CmContainer* nodes, MDataNode* node, CmContainer* objects, MEvent* event) {
    if (nodes && node) nodes->add(node);
    if (objects && event) objects->add(event);
}

void releaseAccessor(MAccessor* accessor) {
    if (accessor) accessor->release();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// MColorCommand

MColorCommand::MColorCommand(MEvent* event, uint32 color, MDataNode* node)
    : MEventCommand(event, node), colorIndex(-1), color(color) {}

MColorCommand::MColorCommand(MEvent* event, int32 colorIndex, MDataNode* node)
    : MEventCommand(event, node), colorIndex(colorIndex), color(0) {
    setFlag(ColorIndexed, true);
    setFlag(ColorNone, colorIndex < 0);
}

bool MColorCommand::doIt() {
    if (!event) return false;
    if (!node) node = event->getParentNode();
    // The colour is applied also without an accessor: it needs no lock of its own.
    MAccessor* accessor = nullptr;
    if (node) {
        node->eventChanged(event, false);
        accessor = node->newAccessor(hasFlag(ColorDirect) ? MDataNode::kUnlocked : MDataNode::kWrite);
    }
    if (MDataNode* content = event->getDataNode()) content->setDirtyDeep(MDataNode::UpdateEvents);

    int32 oldIndex = -1;
    const bool hadIndex = event->getColorIndex(&oldIndex);
    if (!hadIndex) oldIndex = -1;
    int32 oldColor = 0;
    const bool hadColor = event->getColor(&oldColor);
    if (!hadColor) oldColor = 0;

    if (hasFlag(ColorNone)) {
        event->removeColorIndex();
        event->removeColor();
    } else if (hasFlag(ColorIndexed)) {
        event->setColorIndex(colorIndex);
    } else {
        event->setColor(static_cast<int32>(color));
    }

    // An index wins over a value that was kept beside it: the event has one of them afterwards.
    colorIndex = oldIndex;
    color = static_cast<uint32>(oldColor);
    setFlag(ColorIndexed, hadIndex);
    setFlag(ColorNone, !hadIndex && !hadColor);
    releaseAccessor(accessor);
    return true;
}

bool MColorCommand::merge(IActionTarget* other) {
    return isNewerOnSameEvent(castToMColorCommand(other));
}

// ---------------------------------------------------------------------------------------------
// MEditLockCommand

MEditLockCommand::MEditLockCommand(MEvent* event, MDataNode* node, int16 lockMask)
    : MEventCommand(event, node), lockMask(static_cast<int16>(lockMask & kAllLocks)) {}

bool MEditLockCommand::doIt() {
    if (!event || !node) return false;
    MAccessor* accessor = node->newAccessor(MDataNode::kWrite);
    if (!accessor) return false;
    const int16 current = static_cast<int16>(event->getEditLock());
    if (current == lockMask) {
        setState(kActionVoid);
    } else {
        node->eventChanged(event, false);
        event->setFlag(MEvent::kPositionLock, (lockMask & kPositionLock) != 0);
        event->setFlag(MEvent::kSizeLock, (lockMask & kSizeLock) != 0);
        event->setFlag(MEvent::kFullEditLock, (lockMask & kFullEditLock) != 0);
        lockMask = current;
    }
    accessor->release();
    return true;
}

// ---------------------------------------------------------------------------------------------
// MMuteCommand

MMuteCommand::MMuteCommand(MEvent* event, MDataNode* node, bool muted)
    : MEventCommand(event, node), muted(muted) {}

bool MMuteCommand::doIt() {
    if (!event || !node) return false;
    MAccessor* accessor = node->newAccessor(MDataNode::kWrite);
    if (!accessor) return false;
    node->eventChanged(event, true);
    // The state to give back is the event's own, not the opposite of the one applied.
    const bool previous = event->isMuted();
    event->setMuted(muted);
    muted = previous;
    accessor->release();
    return true;
}

// ---------------------------------------------------------------------------------------------
// MPriorityCommand

MPriorityCommand::MPriorityCommand(MEvent* event, MDataNode* node, int32 priority)
    : MEventCommand(event, node), priority(priority) {}

bool MPriorityCommand::doIt() {
    if (!event) return false;
    const int32 previous = event->getPriority();
    event->setPriority(priority);
    if (node) node->eventChanged(event, true);
    priority = previous;
    if (node) node->notifyChanged(1);
    return true;
}

bool MPriorityCommand::merge(IActionTarget* other) {
    return isNewerOnSameEvent(castToMPriorityCommand(other));
}

// ---------------------------------------------------------------------------------------------
// MRenameCommand

MRenameCommand::MRenameCommand(MEvent* event, const char16* name, MDataNode* node)
    : MEventCommand(event, node), name(name ? name : u"") {}

MRenameCommand::MRenameCommand(const MRenameCommand& other) : MEventCommand(other), name(other.name) {}

bool MRenameCommand::doIt() {
    if (!event) return false;
    // An event with a content node keeps its name there, and the node reports the change.
    MAccessor* accessor = nullptr;
    if (!event->getDataNode() && node) {
        node->eventChanged(event, false);
        accessor = node->newAccessor(MDataNode::kWrite);
    }
    const char16* current = event->getName();
    String previous(current ? current : u"");
    event->setName(name.text16());
    name = previous;
    releaseAccessor(accessor);
    return true;
}

// ---------------------------------------------------------------------------------------------
// MEventDomainCommand

MEventDomainCommand::MEventDomainCommand(MEvent* event, const TTimeDomain& domain)
    : event(event), domain(domain) {}

bool MEventDomainCommand::doIt() {
    if (!event) return false;
    TTimeDomain previous(event->getTimeDomain());
    event->setTimeDomain(domain);
    domain = previous;
    return true;
}

void MEventDomainCommand::getObjects(CmContainer*, CmContainer* objects) {
    addPropertyObjects(nullptr, nullptr, objects, event);
}

// ---------------------------------------------------------------------------------------------
// MNodeDomainCommand

MNodeDomainCommand::MNodeDomainCommand(MDataNode* node, const TTimeDomain& domain)
    : node(node), domain(domain) {}

bool MNodeDomainCommand::doIt() {
    if (!node) return false;
    TTimeDomain previous(node->getTimeDomain());
    node->setTimeDomain(domain);
    node->setDirty(MDataNode::UpdateDomain);
    domain = previous;
    node->notifyChanged(1);

    // The connections of the tracks that show the node convert what they keep in its units.
    notifyTrackConnections();
    return true;
}

void MNodeDomainCommand::notifyTrackConnections() {
    FMessage* message = new FMessage(kDomainChanged);
    for (CmLinkedListIterator it(&node->getUsers()); !it.isDone();) {
        MEvent* user = castToMEvent(it.next());
        if (!user || !user->isTrack()) continue;
        MTrack* track = static_cast<MTrackEvent*>(user)->getTrack();
        if (track && track->isActive()) track->handleMessage(message);
    }
    message->release();
}

void MNodeDomainCommand::getObjects(CmContainer* nodes, CmContainer*) {
    addPropertyObjects(nodes, node, nullptr, nullptr);
}

// ---------------------------------------------------------------------------------------------
// MSetNodeCommand

MSetNodeCommand::MSetNodeCommand(MEvent* event, MDataNode* parentNode, MDataNode* contentNode)
    : event(event), parentNode(parentNode), contentNode(contentNode) {
    if (contentNode) contentNode->addRef();
}

MSetNodeCommand::MSetNodeCommand(const MSetNodeCommand& other)
    : MCommand(other), event(other.event), parentNode(other.parentNode), contentNode(other.contentNode) {
    if (contentNode) contentNode->addRef();
}

MSetNodeCommand::~MSetNodeCommand() {
    if (contentNode) contentNode->release();
}

bool MSetNodeCommand::doIt() {
    if (!event) return false;
    MAccessor* accessor = nullptr;
    if (parentNode) {
        accessor = parentNode->newAccessor(MDataNode::kWrite);
        if (!accessor) return false;
        parentNode->eventChanged(event, true);
    }
    MDataNode* current = event->getDataNode();
    if (current) {
        current->addRef();
        current->instancesChanged();
    }
    // An event that does not take the node keeps the one it has: nothing was exchanged.
    if (!event->setDataNode(contentNode) || event->getDataNode() != contentNode) {
        if (current) current->release();
        releaseAccessor(accessor);
        return false;
    }
    // A node brought in from another project joins the event's project.
    if (getState() == kActionNew && current && contentNode && current->getRoot() != contentNode->getRoot())
        event->setRoot(current->getRoot());
    if (contentNode) {
        contentNode->setDirty(MDataNode::UpdateContent | MDataNode::UpdateEvents);
        contentNode->instancesChanged();
        contentNode->release();
    }
    contentNode = current;
    releaseAccessor(accessor);
    return true;
}

void MSetNodeCommand::getObjects(CmContainer* nodes, CmContainer* objects) {
    // The node the event does not use is changed by an exchange as well.
    addPropertyObjects(nodes, parentNode, objects, event);
    if (nodes && contentNode) nodes->add(contentNode);
}

MColorCommand* castToMColorCommand(FUnknown* unknown) {
    return static_cast<MColorCommand*>(castToMCommand(unknown, "MColorCommand"));
}

MPriorityCommand* castToMPriorityCommand(FUnknown* unknown) {
    return static_cast<MPriorityCommand*>(castToMCommand(unknown, "MPriorityCommand"));
}
