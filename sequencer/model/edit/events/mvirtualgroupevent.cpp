#include "sequencer/model/edit/events/mvirtualgroupevent.h"

#include "sequencer/base/objects/metaclass.h"

CMOBJECT_REGISTER(MVirtualGroup, MDataNode, 0)
CMOBJECT_REGISTER(MVirtualGroupEvent, MEvent, 0)

// MVirtualGroup

MVirtualGroup::MVirtualGroup(const char16* name) : MDataNode(name) {
    members.setOwnership(CmContainer::kSharing);
}

MVirtualGroup::MVirtualGroup(const MVirtualGroup& other) : MDataNode(other) {
    members.setOwnership(CmContainer::kSharing);
    for (int32 i = 0; i < other.members.count(); i++) members.add(other.members.at(i));
}

MVirtualGroup::~MVirtualGroup() {
    members.removeAll();
}

int32 MVirtualGroup::getEventCount() const {
    return members.count();
}

MEvent* MVirtualGroup::getEventAt(int32 index) {
    return castToMEvent(members.at(index));
}

bool MVirtualGroup::addEvent(MEvent* event) {
    if (!event || (event->getFlags() & MEvent::kVirtualGroupMember) != 0) return false;
    if (!members.add(event)) return false;
    event->setFlag(MEvent::kVirtualGroupMember, true);
    return true;
}

bool MVirtualGroup::removeEvent(MEvent* event) {
    if (!contains(event)) return false;
    // The list's reference goes last, after the flag is cleared.
    event->addRef();
    members.remove(static_cast<CmObject*>(event));
    event->setFlag(MEvent::kVirtualGroupMember, false);
    event->release();
    return true;
}

bool MVirtualGroup::contains(const MEvent* event) const {
    return event && members.containsIdentical(const_cast<MEvent*>(event));
}

// MVirtualGroupEvent

MVirtualGroupEvent::MVirtualGroupEvent(const char16* name) : group(new MVirtualGroup(name)) {
    group->addUser(this);
}

MVirtualGroupEvent::MVirtualGroupEvent(const MVirtualGroupEvent& other) : MEvent(other), group(other.group) {
    if (group) {
        group->addRef();
        group->addUser(this);
    }
}

MVirtualGroupEvent::~MVirtualGroupEvent() {
    setDataNode(nullptr);
}

bool MVirtualGroupEvent::setDataNode(MDataNode* node) {
    if (node && !node->isTypeOf("MVirtualGroup")) return false;
    auto* next = static_cast<MVirtualGroup*>(node);
    if (next == group) return true;
    if (next) {
        next->addRef();
        next->addUser(this);
    }
    if (group) {
        group->removeUser(this);
        group->release();
    }
    group = next;
    return true;
}

MDataNode* MVirtualGroupEvent::getDataNode() const {
    return group;
}
