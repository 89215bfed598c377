/*
 * Keeps a node's events twice in the same order: as array slots sorted by start, and as a chain
 * through the events' own links. Adding, appending and removing in MEventArray change both sides
 * together, the chain first. MArrayNode sends edits through a write accessor, which does the
 * node's bookkeeping, while loading, restoring and copying append directly in stored order and set
 * the holding node afterwards. A freshly read or cloned event brings one reference, which the
 * array takes over or, in sharing mode, replaces with its own.
 */
#include "sequencer/model/edit/nodes/marraynode.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/model/edit/events/meventstorage.h"
#include "sequencer/model/edit/nodes/marrayaccessor.h"

#include <memory>

CMOBJECT_REGISTER(MEventArray, CmOrderedArray, 0)
CMOBJECT_REGISTER(MArrayNode, MDataNode, 0)

namespace {

// What a load reserves before the events arrive; the stored count never sizes memory.
constexpr int32 kLoadReserve = 256;

} // namespace

// MEventArray

MEventArray::MEventArray() : CmOrderedArray(0, 10) {}

MEventArray::MEventArray(const MEventArray& other) : CmOrderedArray(0, other.getDelta()) {
    // The mode has to be set before the loop, since it decides whether each clone's own reference
    // is given up after the append.
    ownership = other.ownership;
    for (int32 i = 0; i < other.entryCount; i++) {
        CmObject* copy = other.entries[i]->clone();
        MEvent* event = castToMEvent(copy);
        // The clone's reference is the one this array holds; sharing adds its own.
        if (!event || !append(event)) {
            if (copy) copy->release();
        } else if (ownership == kSharing) {
            copy->release();
        }
    }
}

// Any container may be the source, so its events go through add and come out sorted by start.
// next() has already moved on when the cast fails, so skipping a foreign object cannot stall the
// loop.
MEventArray::MEventArray(const CmContainer& other) : CmOrderedArray(0, 10) {
    ownership = kOwning;
    std::unique_ptr<CmIterator> it(other.newIterator());
    while (!it->isDone()) {
        MEvent* source = castToMEvent(it->next());
        if (!source) continue;
        CmObject* copy = source->clone();
        if (!add(copy)) copy->release();
    }
}

// A virtual call in a destructor runs this class's version, so the chain lets go of the events
// while the array still holds them.
MEventArray::~MEventArray() {
    removeAll();
}

// Room is made before anything is linked, so a failed growth leaves the chain and the entries as
// they were. With starts 0, 4, 4, 8 a new event at 4 gets position 3 and is linked before the
// event at 8.
bool MEventArray::add(CmObject* object) {
    MEvent* event = castToMEvent(object);
    // An event already in a list cannot join the chain.
    if (!event || event->getList() || !growForOne()) return false;
    const int32 position = findInsertPosition(event);
    if (position < 0) return false;
    bool linked = false;
    if (position == entryCount)
        linked = chain.append(event);
    else
        linked = chain.insertBefore(static_cast<MEvent*>(entries[position]), event);
    if (!linked) return false;
    insertSlot(position, event);
    return true;
}

bool MEventArray::append(MEvent* event) {
    if (!event || event->getList() || !growForOne()) return false;
    if (!chain.append(event)) return false;
    insertSlot(entryCount, event);
    return true;
}

bool MEventArray::appendForLoad(MEvent* event) {
    if (!event || event->getList()) return false;
    // Doubling while reading: the events that really arrive decide the size.
    if (entryCount == sizeField) {
        // An array without capacity goes to 256, then 512, 1024 and so on. The product is taken in
        // 64 bits, so doubling 1,073,741,824 gives 2,147,483,648 and is refused instead of
        // wrapping to a negative size.
        const int64 capacity = sizeField < kLoadReserve ? kLoadReserve : int64(sizeField) * 2;
        if (capacity > 0x7FFFFFFF || !resize(static_cast<int32>(capacity))) return false;
    }
    if (!chain.append(event)) return false;
    insertSlot(entryCount, event);
    return true;
}

bool MEventArray::removeAtIndex(int32 index) {
    MEvent* event = eventAt(index);
    if (!event) return false;
    // The event is unlinked before its slot goes, because dropping the slot can release the last
    // reference and the links live inside the event.
    chain.remove(static_cast<CmIDLink*>(event));
    return CmOrderedArray::removeAtIndex(index);
}

void MEventArray::removeAll() {
    chain.removeAll();
    CmOrderedArray::removeAll();
}

CmObject* MEventArray::at(int32 index) const {
    return index >= 0 && index < entryCount ? entries[index] : nullptr;
}

MEvent* MEventArray::eventAt(int32 index) const {
    return static_cast<MEvent*>(at(index));
}

bool MEventArray::containsIdentical(CmObject* object) const {
    return findEvent(castToMEvent(object)) >= 0;
}

int32 MEventArray::findEvent(MEvent* event) const {
    // The chain tells membership at once; the search below only finds the position.
    if (!event || !chain.isMember(event)) return -1;
    if (entryCount <= 3) {
        for (int32 i = 0; i < entryCount; i++)
            if (entries[i] == event) return i;
        return -1;
    }
    const double start = event->getStart();
    int32 low = 0;
    int32 high = entryCount - 1;
    while (low <= high) {
        const int32 mid = low + (high - low) / 2;
        // With starts 0, 4, 4, 4, 8 and the event in slot 1, the first mid is 2, whose start
        // matches; slots 2 and 3 are tried going up, then slot 1 going down.
        const double midStart = eventAt(mid)->getStart();
        if (midStart == start) {
            for (int32 i = mid; i < entryCount && eventAt(i)->getStart() == start; i++)
                if (entries[i] == event) return i;
            for (int32 i = mid - 1; i >= 0 && eventAt(i)->getStart() == start; i--)
                if (entries[i] == event) return i;
            break;
        }
        if (midStart < start)
            low = mid + 1;
        else
            high = mid - 1;
    }
    // A member the search by start does not meet (stored out of order, or a start that is not a
    // number): a walk still finds it.
    for (int32 i = 0; i < entryCount; i++)
        if (entries[i] == event) return i;
    return -1;
}

bool MEventArray::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeInt32(entryCount)) {
        archive.checkStream();
        return false;
    }
    bool result = true;
    for (int32 i = 0; i < entryCount && result; i++) result = archive.writeObject(entries[i], true);
    return result;
}

bool MEventArray::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) {
        archive.checkStream();
        return false;
    }
    int32 n = 0;
    // The count is read before the old events are dropped, so an unreadable count leaves the array
    // unchanged. With a capacity below 256, a count of 10 reserves 10 slots and a count of
    // 1,000,000 only 256.
    if (!readStoredEventCount(archive, *stream, n, CmArchive::kObjectError, "MEventArray")) return false;
    removeAll();
    // A small reserve instead of the stored count, which is only a promise.
    if (sizeField < kLoadReserve && n > 0) resize(n < kLoadReserve ? n : kLoadReserve);
    return loadStoredEvents(archive, n, [this](CmObject* object, MEvent* event) {
        // A back-reference to an event already taken adds nothing.
        if (!appendForLoad(event)) {
            object->release();
            return;
        }
        // The read reference is the entry's; sharing would add a second one.
        if (ownership == kSharing) object->release();
    });
}

bool MEventArray::storeAttributes(FAttributes& attributes) {
    for (int32 i = 0; i < entryCount; i++) attributes.addToObjectList(kStoredEventsList, entries[i], false);
    return true;
}

bool MEventArray::restoreAttributes(FAttributes& attributes) {
    return restoreStoredEvents(attributes, [this](CmObject* object, MEvent* event) {
        // An event that is already listed counts as handled, so a repeated entry is skipped with
        // true; only a refused append reports false.
        if (!event || event->getList()) {
            object->release();
            return true;
        }
        if (!append(event)) {
            object->release();
            return false;
        }
        if (ownership == kSharing) object->release();
        return true;
    });
}

// MArrayNode

MArrayNode::MArrayNode(const char16* name) : MDataNode(name) {}

MArrayNode::MArrayNode(const MArrayNode& source, MTransferMatrix*) : MDataNode(source) {
    // The transfer between projects belongs to the project layer; within the process the copy
    // is made of clones.
    for (int32 i = 0; i < source.events.count(); i++) {
        CmObject* copy = source.events.eventAt(i)->clone();
        MEvent* event = castToMEvent(copy);
        if (!event || !events.append(event)) {
            if (copy) copy->release();
            continue;
        }
        // Appending to the array does not touch the event's holding node, so each clone that was
        // taken gets it here.
        event->setParentNode(this);
    }
}

MArrayNode::~MArrayNode() {
    releaseEvents();
}

// The holding node is cleared while the array can still reach the events, and only where it is
// this node, so an event that lives on elsewhere keeps no pointer to a node that is gone. Owning
// mode makes the clearing release the node's references whatever mode was set; that mode is put
// back afterwards.
void MArrayNode::releaseEvents() {
    for (int32 i = 0; i < events.count(); i++)
        if (events.eventAt(i)->getParentNode() == this) events.eventAt(i)->setParentNode(nullptr);
    const int16 mode = events.getOwnership();
    events.setOwnership(CmContainer::kOwning);
    events.removeAll();
    events.setOwnership(mode);
}

void MArrayNode::adoptEvents() {
    for (int32 i = 0; i < events.count(); i++) events.eventAt(i)->setParentNode(this);
}

int32 MArrayNode::getEventCount() const {
    return events.count();
}

MEvent* MArrayNode::getEventAt(int32 index) {
    lockRoot(kReaderLock, true);
    MEvent* event = events.eventAt(index);
    lockRoot(kReaderLock, false);
    return event;
}

MAccessor* MArrayNode::newAccessor(int32 mode) {
    return new MArrayAccessor(this, mode);
}

bool MArrayNode::addEvent(MEvent* event) {
    MArrayAccessor writer(this, MArrayAccessor::kWrite);
    return writer.insert(event);
}

bool MArrayNode::removeEvent(MEvent* event) {
    MArrayAccessor writer(this, MArrayAccessor::kWrite);
    return writer.remove(event);
}

bool MArrayNode::save(CmArchive& archive) {
    if (!MDataNode::save(archive)) return false;
    events.save(archive);
    return archive.checkStream() == 0;
}

bool MArrayNode::load(CmArchive& archive) {
    if (!MDataNode::load(archive)) return false;
    // The node holds a reference to each event it has; a load replaces them.
    releaseEvents();
    // The array's own clearing would leave the holding nodes set, which is why releaseEvents ran
    // first. After a failed read the events that did arrive are still adopted.
    const bool loaded = events.load(archive);
    adoptEvents();
    return loaded && archive.checkStream() == 0;
}

bool MArrayNode::storeAttributes(FAttributes& attributes) {
    MDataNode::storeAttributes(attributes);
    return events.storeAttributes(attributes);
}

bool MArrayNode::restoreAttributes(FAttributes& attributes) {
    MDataNode::restoreAttributes(attributes);
    events.restoreAttributes(attributes);
    adoptEvents();
    return true;
}
