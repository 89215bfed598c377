#include "sequencer/model/edit/events/mvirtualgroupevent.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/events/meventfilter.h"
#include "sequencer/model/edit/events/meventstorage.h"
#include "sequencer/model/project/iroot.h"
#include "sequencer/model/project/mroot.h"

#include <memory>
#include <unordered_map>
#include <vector>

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

// The least a member record of the binary form takes: its int32 marker or back-reference.
constexpr int64 kSmallestMemberRecord = 4;

// True when no group lists the event any more.
bool unlistFromGroup(const CmObject* event) {
    auto& listings = groupListings();
    auto found = listings.find(event);
    if (found == listings.end()) return true;
    if (--found->second > 0) return false;
    listings.erase(found);
    return true;
}

// The group's members in their order, taken before the caller acts on them: a member's
// selection hook may not change the list while it is walked.
std::vector<MEvent*> groupMembersOf(const MVirtualGroup* group) {
    std::vector<MEvent*> members;
    for (const CmLink* link = group->getMembers().getHead(); link; link = link->next)
        if (MEvent* member = castToMEvent(link->object)) members.push_back(member);
    return members;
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
    // The flags stay: a group taken out of its project has cleared them already, and one that
    // goes with a closing project leaves members that go with it.
    for (const CmLink* link = members.getHead(); link; link = link->next) unlistFromGroup(link->object);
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

MAccessor* MVirtualGroup::newAccessor(int32 mode) {
    return new MVNodeAccessor(this, mode);
}

bool MVirtualGroup::storeAttributes(FAttributes& attributes) {
    const bool done = MDataNode::storeAttributes(attributes);
    for (const CmLink* link = members.getHead(); link; link = link->next)
        attributes.addToObjectList(kMembersKey, link->object, false);
    return done;
}

bool MVirtualGroup::restoreAttributes(FAttributes& attributes) {
    const bool done = MDataNode::restoreAttributes(attributes);
    const int32 n = attributes.getListCount(kMembersKey);
    attributes.rewindList(kMembersKey);
    for (int32 i = 0; i < n; i++) {
        CmObject* object = attributes.getNextFromObjectList(kMembersKey);
        if (!object) continue;
        // The group keeps a reference of its own on what it takes in. An entry that could hold
        // this group's event (a track, a group event, an event with a list of events of its own;
        // a medium's list holds no events) is passed over: a stored list naming it would close a
        // loop of members and references.
        MEvent* event = castToMEvent(object);
        MDataNode* node = event ? event->getDataNode() : nullptr;
        const bool holdsEvents =
            node && (node->isTypeOf("MVirtualGroup") ||
                     (node->isTypeOf("MListNode") && !node->isTypeOf("PMediaDescriptor")));
        if (event && !event->isTrack() && !castToMVirtualGroupEvent(event) && !holdsEvents) addEvent(event);
        object->release();
    }
    return done;
}

bool MVirtualGroup::save(CmArchive& archive) {
    if (!MDataNode::save(archive)) return false;
    FStream* stream = archive.getStream();
    if (!stream) return false;
    if (!stream->writeInt16(int16(CmContainer::kSharing)) || !stream->writeInt32(members.count())) {
        archive.checkStream();
        return false;
    }
    for (const CmLink* link = members.getHead(); link; link = link->next)
        if (!archive.writeObject(link->object, true)) return false;
    return archive.checkStream() == 0;
}

bool MVirtualGroup::load(CmArchive& archive) {
    if (!MDataNode::load(archive)) return false;
    FStream* stream = archive.getStream();
    if (!stream) return false;
    // The stored ownership is not taken: members are always referenced, never held. A count
    // that cannot be right fails this object only: the record around it is framed by its own
    // length, so whoever reads a list of groups goes on with the next one.
    int16 ownership = 0;
    int32 n = 0;
    if (!readStoredListHeader(archive, *stream, ownership, n, CmArchive::kObjectError, "MVirtualGroup"))
        return false;
    if (!storedCountFits(*stream, n, kSmallestMemberRecord)) {
        archive.setError(CmArchive::kObjectError, "MVirtualGroup");
        return false;
    }
    for (int32 i = 0; i < n; i++) {
        CmObject* object = archive.readObject("MEvent", true);
        if (!object) {
            archive.setError(CmArchive::kObjectError, "MVirtualGroup");
            return false;
        }
        // A record naming a member of a group (this one included) is read and let go.
        addEvent(castToMEvent(object));
        object->release();
    }
    return archive.checkStream() == 0;
}

// MVNodeAccessor

MVNodeAccessor::MVNodeAccessor(MVirtualGroup* group, int32 mode) : MAccessor(group, mode), group(group) {
    first();
}

CmObject* MVNodeAccessor::clone() const {
    auto* copy = new MVNodeAccessor(group, mode);
    copy->filter = filter;
    copy->cursor = cursor;
    return copy;
}

MEvent* MVNodeAccessor::following(MEvent* event) const {
    if (!group || !event) return nullptr;
    const CmLink* link = group->getMembers().getHead();
    while (link && link->object != event) link = link->next;
    for (link = link ? link->next : nullptr; link; link = link->next) {
        MEvent* candidate = castToMEvent(link->object);
        if (candidate && accepts(candidate)) return candidate;
    }
    return nullptr;
}

MEvent* MVNodeAccessor::preceding(MEvent* event) const {
    if (!group || !event) return nullptr;
    MEvent* found = nullptr;
    for (const CmLink* link = group->getMembers().getHead(); link && link->object != event;
         link = link->next) {
        MEvent* candidate = castToMEvent(link->object);
        if (candidate && accepts(candidate)) found = candidate;
    }
    return found;
}

MEvent* MVNodeAccessor::next() {
    MEvent* event = cursor;
    cursor = following(event);
    return event;
}

MEvent* MVNodeAccessor::prev() {
    MEvent* event = cursor;
    cursor = preceding(event);
    return event;
}

void MVNodeAccessor::setCurrent(MEvent* event) {
    cursor = group && group->contains(event) ? event : nullptr;
}

void MVNodeAccessor::first() {
    cursor = nullptr;
    if (!group) return;
    for (const CmLink* link = group->getMembers().getHead(); link; link = link->next) {
        MEvent* candidate = castToMEvent(link->object);
        if (candidate && accepts(candidate)) {
            cursor = candidate;
            return;
        }
    }
}

void MVNodeAccessor::last() {
    cursor = nullptr;
    if (!group) return;
    for (const CmLink* link = group->getMembers().getHead(); link; link = link->next) {
        MEvent* candidate = castToMEvent(link->object);
        if (candidate && accepts(candidate)) cursor = candidate;
    }
}

bool MVNodeAccessor::remove(MEvent* event) {
    if (!group || !group->contains(event)) return false;
    // The cursor never stays on a member that left.
    if (cursor == event) cursor = following(event);
    return group->removeEvent(event);
}

bool MVNodeAccessor::removeCurrent() {
    MEvent* event = cursor;
    return event && remove(event);
}

bool MVNodeAccessor::insert(MEvent* event) {
    return group && group->addEvent(event);
}

bool MVNodeAccessor::contains(MEvent* event) {
    if (!event || !(event->getFlags() & MEvent::kVirtualGroupMember)) return false;
    return group && group->contains(event);
}

int32 MVNodeAccessor::indexOf(MEvent* event) {
    if (!contains(event)) return -1;
    int32 position = 0;
    for (const CmLink* link = group->getMembers().getHead(); link; link = link->next) {
        MEvent* candidate = castToMEvent(link->object);
        if (!candidate || !accepts(candidate)) continue;
        if (candidate == event) return position;
        position++;
    }
    return -1;
}

MEvent* MVNodeAccessor::at(int32 position) {
    if (!group || position < 0) return nullptr;
    for (const CmLink* link = group->getMembers().getHead(); link; link = link->next) {
        MEvent* candidate = castToMEvent(link->object);
        if (!candidate || !accepts(candidate)) continue;
        if (position-- == 0) return candidate;
    }
    return nullptr;
}

int32 MVNodeAccessor::count() {
    if (!group) return 0;
    if (!filter) return group->getMembers().count();
    int32 n = 0;
    for (const CmLink* link = group->getMembers().getHead(); link; link = link->next) {
        MEvent* candidate = castToMEvent(link->object);
        if (candidate && accepts(candidate)) n++;
    }
    return n;
}

bool MVNodeAccessor::removeAll() {
    if (!group) return false;
    // Collected first: letting a member go unlinks it from the list being walked.
    std::vector<MEvent*> leaving;
    for (const CmLink* link = group->getMembers().getHead(); link; link = link->next) {
        MEvent* candidate = castToMEvent(link->object);
        if (candidate && accepts(candidate)) leaving.push_back(candidate);
    }
    for (MEvent* event : leaving) remove(event);
    return true;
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

namespace {

// A group event's group, made new (empty, unnamed) when it has none.
MVirtualGroup& ensureGroup(MVirtualGroupEvent& event) {
    if (!event.getGroup()) {
        auto* made = new MVirtualGroup;
        event.setDataNode(made);
        made->release();
    }
    return *event.getGroup();
}

} // namespace

bool MVirtualGroupEvent::save(CmArchive& archive) {
    if (!ensureGroup(*this).save(archive)) return false;
    return archive.checkStream() == 0;
}

bool MVirtualGroupEvent::load(CmArchive& archive) {
    return ensureGroup(*this).load(archive);
}

bool MVirtualGroupEvent::restoreNode(FAttributes& attributes) {
    MEvent::restoreNode(attributes);
    ensureGroup(*this);
    return true;
}

MEvent* MVirtualGroupEvent::duplicate(int32 mode) {
    if (mode != 1) return MEvent::duplicate(mode);
    // A clone copies the attributes and the storable flags; it then takes a group of its own.
    auto* copy = new MVirtualGroupEvent(*this);
    auto* fresh = new MVirtualGroup(group ? group->getName().text16() : nullptr);
    copy->setDataNode(fresh);
    fresh->release();
    return copy;
}

void MVirtualGroupEvent::setSelected(bool on) {
    MEvent::setSelected(on);
    if (!group) return;
    for (MEvent* member : groupMembersOf(group)) member->setSelected(on);
}

void MVirtualGroupEvent::selectThroughMembers(bool on) {
    MEvent::setSelected(on);
    if (!group) return;
    MRoot* root = getRoot();
    for (MEvent* member : groupMembersOf(group)) {
        if (member->isSelected() == on) continue;
        // Held for the pass: the member's own setter could otherwise let it go.
        member->addRef();
        const bool marked = (member->getFlags() & MEvent::kVirtualGroupMember) != 0;
        member->setFlag(MEvent::kVirtualGroupMember, false);
        MContext* context = root ? root->getRootInterface()->getContext(member->getEventObject()) : nullptr;
        member->getEventObject()->setSelected(context, on);
        if (context) context->release();
        member->setFlag(MEvent::kVirtualGroupMember, marked);
        member->release();
    }
}

MVirtualGroupEvent* castToMVirtualGroupEvent(MEvent* event) {
    return event && event->isTypeOf("MVirtualGroupEvent") ? static_cast<MVirtualGroupEvent*>(event) : nullptr;
}

int32 collectVirtualGroupCopies(CmContainer& destination, const CmContainer& source) {
    int32 appended = 0;
    std::unique_ptr<CmIterator> it(source.newIterator());
    while (it && !it->isDone()) {
        auto* group = castToMVirtualGroupEvent(castToMEvent(it->next()));
        if (!group) continue;
        MEvent* copy = group->duplicate(2);
        if (castToMVirtualGroupEvent(copy) && destination.add(copy)) {
            appended++;
        } else if (copy) {
            copy->release();
        }
    }
    return appended;
}
