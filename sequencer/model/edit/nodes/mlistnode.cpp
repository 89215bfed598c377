/*
 * Keeps the events of a node in a linked list sorted by start, together with a sparse time index
 * over it and a set of parked versions, each with its own event list. Single additions and
 * removals go through a short-lived MListAccessor, which takes the lock and does the bookkeeping.
 * Cloning, loading and restoring append directly and set the parent node themselves, without
 * eventAdded and its update flags, so they rely on the source order being sorted already. Whatever
 * changes the list marks the index stale, and the next seek that needs it calls rebuildIndex.
 */
#include "sequencer/model/edit/nodes/mlistnode.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/model/edit/events/meventstorage.h"
#include "sequencer/model/edit/nodes/mlistaccessor.h"
#include "sequencer/model/project/mcopymodeflags.h"

CMOBJECT_REGISTER(MListNodeVersion, CmObject, 0)
CMOBJECT_REGISTER(MListNode, MDataNode, 0)

namespace {

MEvent* listNodeEventOf(CmIDLink* link) {
    return static_cast<MEvent*>(link);
}

// Releases every event of a list the caller holds one reference per event for.
void releaseEvents(CmIDLinkedList& events) {
    // Lists here do not release their events by themselves, so ownership is switched on just for
    // removeAll and then put back, leaving the list usable as before.
    const int16 mode = events.getOwnership();
    events.setOwnership(CmContainer::kOwning);
    events.removeAll();
    events.setOwnership(mode);
}

// Appends a clone of every event of source to target (which holds the clone's reference).
void cloneEvents(const CmIDLinkedList& source, CmIDLinkedList& target, MDataNode* holder) {
    for (CmIDLink* link = source.getHead(); link; link = link->getNext()) {
        CmObject* copy = link->clone();
        MEvent* event = castToMEvent(copy);
        // A successful append hands the clone's reference to the target. A clone that is no event
        // or is refused is released here, so the target may end up shorter than the source.
        if (!event || !target.append(event)) {
            if (copy) copy->release();
            continue;
        }
        event->setParentNode(holder);
    }
}

} // namespace

// MListNodeVersion

MListNodeVersion::MListNodeVersion(const char16* name, int32 number) : name(name), number(number) {}

// The list's copy clones every event, so each version releases only what it holds.
MListNodeVersion::MListNodeVersion(const MListNodeVersion& other)
    : CmObject(other), events(other.events), name(other.name), number(other.number) {}

MListNodeVersion::~MListNodeVersion() {
    releaseEvents(events);
}

// MListNode

MListNode::MListNode(const char16* name) : MDataNode(name) {
    // The flag is not among kCopiedNodeFlags, which is why the copy constructor has to take it
    // from its source separately.
    setNodeFlags(NodeIndexed, true);
    versions.setOwnership(CmContainer::kOwning);
}

MListNode::MListNode(const MListNode& source, MTransferMatrix*) : MDataNode(source) {
    // The transfer between projects belongs to the project layer; within the process the copy
    // is made of clones, which is what a transfer into the same project gives.
    setNodeFlags(NodeIndexed, source.hasNodeFlag(NodeIndexed));
    versions.setOwnership(CmContainer::kOwning);
    cloneEvents(source.events, events, this);
    for (int32 i = 0; i < source.versions.count(); i++) {
        auto* stored = static_cast<CmObject*>(source.versions.at(i));
        if (!stored->isTypeOf("MListNodeVersion")) continue;
        auto* version = static_cast<MListNodeVersion*>(stored);
        auto* copy = new MListNodeVersion(version->getName().text16(), version->getNumber());
        // Parked events have no holding node; only the events in the live list point at one.
        cloneEvents(version->getEvents(), copy->getEvents(), nullptr);
        if (!versions.add(copy)) copy->release();
    }
    // The anchors of the source name the source's events, so none are copied and the first seek
    // builds new ones.
    setNodeFlags(NodeIndexStale, true);
}

MListNode::~MListNode() {
    releaseAllEvents();
}

int32 MListNode::getEventCount() const {
    return events.count();
}

MEvent* MListNode::getEventAt(int32 index) {
    // The accessor holds the reader lock until the return and has no filter set, so index counts
    // all events.
    MListAccessor reader(this, MListAccessor::kRead);
    return reader.at(index);
}

MAccessor* MListNode::newAccessor(int32 mode) {
    return new MListAccessor(this, mode);
}

bool MListNode::addEvent(MEvent* event) {
    // A false result links nothing, and the caller still has its reference to the event.
    MListAccessor writer(this, MListAccessor::kWrite);
    return writer.insert(event);
}

bool MListNode::removeEvent(MEvent* event) {
    MListAccessor writer(this, MListAccessor::kWrite);
    return writer.remove(event);
}

void MListNode::releaseAllEvents() {
    // An event that outlives its release (a command still holds it) must not point back at the
    // node, and no anchor of the index may outlive the events it names.
    for (CmIDLink* link = events.getHead(); link; link = link->getNext())
        if (listNodeEventOf(link)->getParentNode() == this) listNodeEventOf(link)->setParentNode(nullptr);
    timeIndex.removeAll();
    releaseEvents(events);
}

void MListNode::setRoot(MRoot* newRoot) {
    if (newRoot == getRoot()) return;
    MDataNode::setRoot(newRoot);
    // The base reaches only the live events. Parked ones get the root here, because
    // activateVersion swaps them in without attaching them.
    for (int32 i = 0; i < versions.count(); i++) {
        auto* stored = static_cast<CmObject*>(versions.at(i));
        if (!stored->isTypeOf("MListNodeVersion")) continue;
        CmIDLinkedList& parked = static_cast<MListNodeVersion*>(stored)->getEvents();
        for (CmIDLink* link = parked.getHead(); link; link = link->getNext())
            listNodeEventOf(link)->setRoot(newRoot);
    }
}

void MListNode::rebuildIndex() {
    timeIndex.removeAll();
    MEvent* user = getPrimaryUser();
    // While recording, the index stays empty and the stale flag stays set, so every seek to a
    // positive time comes back here until the recording is over.
    if (user && user->isRecording()) return;
    setNodeFlags(NodeIndexStale, false);
    // The stale flag is already cleared, so a list that needs no index is not examined again until
    // it changes. Up to kIndexStep events would give one anchor at most, which seek cannot use.
    if (!hasNodeFlag(NodeIndexed) || events.count() <= kIndexStep) return;
    // Room for one anchor per started step: if the step were 4, 9 events would give anchors at
    // positions 0, 4 and 8, and 9 / 4 + 1 is 3.
    timeIndex.resize(events.count() / kIndexStep + 1);
    int32 counter = 0;
    for (CmIDLink* link = events.getHead(); link; link = link->getNext(), counter++)
        if (counter % kIndexStep == 0) timeIndex.add(link);
}

// Versions

int32 MListNode::getVersionCount() {
    return versions.count();
}

const char16* MListNode::getVersionName(int32 index) {
    auto* stored = static_cast<CmObject*>(versions.at(index));
    if (!stored || !stored->isTypeOf("MListNodeVersion")) return nullptr;
    return static_cast<MListNodeVersion*>(stored)->getName().text16();
}

int32 MListNode::addVersion(const char16* name, bool copyEvents, MTransferMatrix* transfer) {
    // The number counts from 1 while the result is an index from 0: the first version has number 1
    // and is returned as 0.
    auto* version = new MListNodeVersion(name, getVersionCount() + 1);
    // Without a transfer object the version starts empty; with one it receives copies of the
    // current events (the transfer between projects belongs to the project layer).
    if (copyEvents && transfer) cloneEvents(events, version->getEvents(), nullptr);
    if (!versions.add(version)) {
        version->release();
        return -1;
    }
    return versions.count() - 1;
}

bool MListNode::removeVersion(int32 index) {
    // The container owns its versions, so the removed one is released and its destructor releases
    // the parked events.
    return versions.removeAtIndex(index);
}

bool MListNode::activateVersion(int32 index) {
    auto* stored = static_cast<CmObject*>(versions.at(index));
    if (!stored || !stored->isTypeOf("MListNodeVersion")) return false;
    auto* version = static_cast<MListNodeVersion*>(stored);
    MListAccessor writer(this, MListAccessor::kWrite);
    // The outgoing events lose their parent before the swap, while this list still reaches them;
    // the incoming ones get it afterwards.
    for (CmIDLink* link = events.getHead(); link; link = link->getNext())
        listNodeEventOf(link)->setParentNode(nullptr);
    // The swap parks the live events in the version's slot. With the node named A and the version
    // B, the node becomes B and the slot A, so activating the same index again brings the first
    // state back. The slot keeps its number.
    events.swap(version->getEvents());
    // A copy is needed, because getName returns a reference to the name that setName is about to
    // replace.
    String previous(getName());
    setName(version->getName().text16());
    version->getName() = previous;
    for (CmIDLink* link = events.getHead(); link; link = link->getNext())
        listNodeEventOf(link)->setParentNode(this);
    // The anchors still name events that are now parked, so seek must rebuild before it uses them.
    setNodeFlags(NodeIndexStale, true);
    // No event passed through eventAdded or eventRemoved, so the flags for changed content and a
    // changed list are raised by hand.
    setDirty(UpdateContent | UpdateEvents | UpdateName | UpdateList);
    return true;
}

// Persistence

bool MListNode::storeAttributes(FAttributes& attributes) {
    const bool result = MDataNode::storeAttributes(attributes);
    // With kTransfer set in partialStore, only the attributes of the base are stored and the
    // events are left out.
    if ((CopyModeFlags::partialStore & CopyModeFlags::kTransfer) == 0)
        for (CmIDLink* link = events.getHead(); link; link = link->getNext())
            attributes.addToObjectList(kStoredEventsList, link, false);
    return result;
}

bool MListNode::restoreAttributes(FAttributes& attributes) {
    // The result of the base is not passed on: the events are taken even when the domain could not
    // be restored, and the method answers true.
    MDataNode::restoreAttributes(attributes);
    restoreStoredEvents(attributes, [this](CmObject* object, MEvent* event) {
        // An event named twice (or already held elsewhere) is taken once.
        if (!event || !events.append(event)) {
            object->release();
            return true;
        }
        event->setParentNode(this);
        return true;
    });
    setNodeFlags(NodeIndexStale, true);
    return true;
}

bool MListNode::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!MDataNode::save(archive) || !stream) return false;
    return saveEvents(archive, *stream);
}

bool MListNode::saveEvents(CmArchive& archive, FStream& stream) {
    // Remembered so that the count can be corrected once it is known how many events were written.
    const int64 countAt = stream.tell();
    if (!stream.writeInt32(events.count())) {
        archive.checkStream();
        return false;
    }
    int32 written = 0;
    // The break skips the increment: if the third of 5 events fails, written stays 2 and the count
    // in front is changed from 5 to 2.
    for (CmIDLink* link = events.getHead(); link; link = link->getNext(), written++)
        if (!archive.writeObject(link, true)) break;
    if (written != events.count()) {
        // The count in front tells the reader how many records really follow.
        const int64 end = stream.tell();
        stream.seek(countAt, FStream::kSeekSet);
        stream.writeInt32(written);
        // Returns to the end so that later data does not overwrite the records.
        stream.seek(end, FStream::kSeekSet);
    }
    return archive.checkStream() == 0;
}

bool MListNode::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!MDataNode::load(archive) || !stream) return false;
    setNodeFlags(NodeIndexStale, true);
    int32 n = 0;
    if (!readStoredEventCount(archive, *stream, n, CmArchive::kObjectError, "MListNode")) return false;
    return loadEvents(archive, n);
}

bool MListNode::loadEvents(CmArchive& archive, int32 count) {
    for (int32 i = 0; i < count; i++) {
        CmObject* object = archive.readObject("MEvent", true);
        if (!object) {
            // A stream error ends the load. After any other failure the status is reset and the
            // loop goes on, so one unreadable event does not cost the ones behind it.
            if (archive.checkStream() == CmArchive::kStreamError) return false;
            archive.resetStatus();
            continue;
        }
        MEvent* event = castToMEvent(object);
        // append takes over the reference that readObject returned; an object that is no event or
        // is refused is released, so the list may hold fewer than count events.
        if (!event || !events.append(event)) {
            object->release();
            continue;
        }
        event->setParentNode(this);
    }
    return archive.checkStream() == 0;
}
