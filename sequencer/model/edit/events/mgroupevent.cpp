#include "sequencer/model/edit/events/mgroupevent.h"

#include "sequencer/base/containers/tarray.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/model/edit/context/meditcontext.h"
#include "sequencer/model/edit/events/meventstorage.h"
#include "sequencer/model/edit/events/mvirtualgroupevent.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtracklist.h"

CMOBJECT_REGISTER(MGroupEvent, MPartEvent, 0)

namespace {

// The least a record of the binary archive takes: its int32 marker.
constexpr int64 kSmallestGroupRecord = 4;

// Sets or clears the member flag on every event of a group's node.
void markMembers(MVirtualGroupEvent* group, bool on) {
    MDataNode* node = group->getDataNode();
    if (!node) return;
    const int32 n = node->getEventCount();
    for (int32 i = 0; i < n; i++)
        if (MEvent* event = node->getEventAt(i)) event->setFlag(MEvent::kVirtualGroupMember, on);
}

// Every edit context that shows event takes the event's new extent.
void refreshEditContexts(MEvent* event) {
    MEditContext::rebindContextsOf(event);
}

} // namespace

MGroupEvent::MGroupEvent() = default;

MGroupEvent::MGroupEvent(const char16* name) {
    auto* list = new MTrackList(name);
    setContentNode(list);
    list->release();
}

MGroupEvent::MGroupEvent(const MGroupEvent& other) : MPartEvent(other), ownerRoot(other.ownerRoot) {
    for (CmIDLink* link = other.virtualGroups.getHead(); link; link = link->getNext()) {
        // A group is linked into one list only: the copy holds the same group through a copy of
        // its event that shares the group's node.
        CmObject* copy = link->clone();
        auto* group =
            copy && copy->isTypeOf("MVirtualGroupEvent") ? static_cast<MVirtualGroupEvent*>(copy) : nullptr;
        if (!group || !virtualGroups.append(group)) {
            if (copy) copy->release();
        }
    }
}

MGroupEvent::~MGroupEvent() {
    virtualGroups.setOwnership(CmContainer::kOwning);
    virtualGroups.removeAll();
}

void MGroupEvent::bindGroup(MVirtualGroupEvent* group) {
    MRoot* root = isTypeOf("MRoot") ? static_cast<MRoot*>(static_cast<MEvent*>(this)) : nullptr;
    group->setRoot(root);
}

MVirtualGroupEvent* MGroupEvent::newVirtualGroup(const char16* name) {
    auto* group = new MVirtualGroupEvent(name);
    if (!virtualGroups.append(group)) {
        group->release();
        return nullptr;
    }
    bindGroup(group);
    return group;
}

bool MGroupEvent::addVirtualGroup(MVirtualGroupEvent* group) {
    if (!group || virtualGroups.isMember(group) || group->getList()) return false;
    markMembers(group, true);
    bindGroup(group);
    return virtualGroups.append(group);
}

bool MGroupEvent::removeVirtualGroup(MVirtualGroupEvent* group) {
    if (!group || !virtualGroups.isMember(group)) return false;
    virtualGroups.remove(static_cast<CmIDLink*>(group));
    markMembers(group, false);
    return true;
}

MVirtualGroupEvent* MGroupEvent::findVirtualGroup(const MEvent* event) const {
    if (!event) return nullptr;
    for (CmIDLink* link = virtualGroups.getHead(); link; link = link->getNext()) {
        auto* group = static_cast<MVirtualGroupEvent*>(link);
        if (MVirtualGroup* node = group->getGroup(); node && node->contains(event)) return group;
    }
    return nullptr;
}

void MGroupEvent::collectTracks(MDataNode* node, TArray<MEvent*>& list, bool recurse) {
    if (!node) return;
    // One walk with the node's reader: asking for each track by index would walk a list node
    // from its head every time.
    MAccessor* reader = node->newAccessor(MAccessor::kRead);
    if (!reader) return;
    reader->first();
    while (MEvent* event = reader->next()) {
        if (!event->isTrack()) break;
        list.add(event);
        if (recurse) collectTracks(event->getDataNode(), list, true);
    }
    reader->release();
}

void MGroupEvent::collectTracks(TArray<MEvent*>& list, bool recurse) {
    collectTracks(getContentNode(), list, recurse);
}

void MGroupEvent::setLength(double value) {
    MPartEvent::setLength(value);
    refreshEditContexts(this);
    TArray<MEvent*> tracks;
    collectTracks(tracks, true);
    for (int32 i = 0; i < tracks.total(); i++) {
        tracks.at(i)->setLength(value);
        refreshEditContexts(tracks.at(i));
    }
}

bool MGroupEvent::save(CmArchive& archive) {
    if (!MPartEvent::save(archive)) return false;
    return virtualGroups.save(archive);
}

bool MGroupEvent::load(CmArchive& archive) {
    if (!MPartEvent::load(archive)) return false;
    MAccessor* accessor = newAccessor(MAccessor::kUnlocked);
    if (!accessor) return false;
    accessor->last();
    accessor->release();

    // The group list's own form: int16 ownership, int32 count, the records.
    FStream* stream = archive.getStream();
    if (!stream) return false;
    int16 ownership = 0;
    int32 n = 0;
    if (!readStoredListHeader(archive, *stream, ownership, n, CmArchive::kNegativeLength, "MGroupEvent"))
        return false;
    if (!storedCountFits(*stream, n, kSmallestGroupRecord)) {
        archive.setError(CmArchive::kStreamError, "MGroupEvent");
        return false;
    }
    // A group event read from a binary archive keeps no virtual groups: each one read is taken
    // in and out again, so that its members lose the member flag, and released.
    const bool groupsRead = loadStoredObjects(archive, n, "MVirtualGroupEvent", [this](CmObject* object) {
        auto* group = static_cast<MVirtualGroupEvent*>(object);
        if (addVirtualGroup(group)) {
            removeVirtualGroup(group);
        }
        group->release();
    });
    return groupsRead && archive.checkStream() == 0;
}
