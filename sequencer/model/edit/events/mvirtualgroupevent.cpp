#include "sequencer/model/edit/events/mvirtualgroupevent.h"

#include "sequencer/base/objects/metaclass.h"

#include <unordered_map>

CMOBJECT_REGISTER(MVirtualGroup, MDataNode, 0)
CMOBJECT_REGISTER(MVirtualGroupEvent, MEvent, 0)

namespace {

// How many group nodes list each event (a copy of a group lists its source's members too). The
// member flag belongs to all of them together: only the last one to let an event go clears it.
// Main thread only.
std::unordered_map<const CmObject*, int32>& groupListings() {
    static auto* listings = new std::unordered_map<const CmObject*, int32>;
    return *listings;
}

void listInGroup(const CmObject* event) {
    ++groupListings()[event];
}

// True when no group lists the event any more.
bool unlistFromGroup(const CmObject* event) {
    auto& listings = groupListings();
    auto found = listings.find(event);
    if (found == listings.end()) return true;
    if (--found->second > 0) return false;
    listings.erase(found);
    return true;
}

} // namespace

// MVirtualGroup

MVirtualGroup::MVirtualGroup(const char16* name) : MDataNode(name) {
    members.setOwnership(CmContainer::kSharing);
}

MVirtualGroup::MVirtualGroup(const MVirtualGroup& other) : MDataNode(other) {
    members.setOwnership(CmContainer::kSharing);
    for (int32 i = 0; i < other.members.count(); i++)
        if (members.add(other.members.at(i))) listInGroup(other.members.at(i));
}

MVirtualGroup::~MVirtualGroup() {
    // A member no other group lists is a member of no group any more.
    for (int32 i = 0; i < members.count(); i++) {
        CmObject* member = members.at(i);
        if (unlistFromGroup(member))
            if (MEvent* event = castToMEvent(member)) event->setFlag(MEvent::kVirtualGroupMember, false);
    }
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
    listInGroup(event);
    event->setFlag(MEvent::kVirtualGroupMember, true);
    return true;
}

bool MVirtualGroup::removeEvent(MEvent* event) {
    if (!contains(event)) return false;
    // The list's reference goes last, after the flag is cleared.
    event->addRef();
    members.remove(static_cast<CmObject*>(event));
    // A copy of this group that still lists the event keeps it a member.
    if (unlistFromGroup(event)) event->setFlag(MEvent::kVirtualGroupMember, false);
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
