/*
 * Keeps tracks in the order they were put in, with no sorting by position, and saves and restores
 * that order. Adding and removing go through a short-lived write accessor, while restoring from
 * attributes appends to the event list directly. There are two storage forms: attributes with a
 * "Tracks" object list, and a binary record whose fields must be read in the order they were
 * written.
 */
#include "sequencer/model/project/mtracklist.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/project/mcopymodeflags.h"

// Registered with the data node as parent class: a track list is no list node to the outside.
FUnknown* MTrackList::newInstance() {
    // The cast settles through which base the object is converted to FUnknown.
    return static_cast<FObject*>(new MTrackList);
}
MetaClass MTrackList::metaClass("MTrackList", &MTrackList::newInstance, nullptr, &MDataNode::metaClass, 0);
const MetaClass* MTrackList::getMetaClass() const {
    return &MTrackList::metaClass;
}

namespace {

// The least a record of the binary archive takes: its int32 marker.
constexpr int64 kSmallestTrackListRecord = 4;

} // namespace

// MTrackList

MTrackList::MTrackList(const char16* name) : MListNode(name) {
    setNodeFlags(NodeTrackList, true);
    setNodeFlags(NodeIndexed, false);
}

// The two flags are set again after the base copy, so a copy has them whatever the source's flags
// were.
MTrackList::MTrackList(const MTrackList& other) : MListNode(other) {
    setNodeFlags(NodeTrackList, true);
    setNodeFlags(NodeIndexed, false);
}

MTrackList::~MTrackList() = default;

// Answers by name and leaves out the C++ base: "MListNode" gives false even with checkBases, while
// "MDataNode" gives true.
bool MTrackList::isTypeOf(const char8* name, bool checkBases) const {
    if (!name) return false;
    if (classNameIs(name, "MTrackList")) return true;
    if (!checkBases) return false;
    return classNameIs(name, "MDataNode") || classNameIs(name, "CmObject") || classNameIs(name, "FObject");
}

MAccessor* MTrackList::newAccessor(int32 mode) {
    return new MTrackListAccessor(this, mode);
}

bool MTrackList::activate() {
    MTrackListAccessor reader(this, MAccessor::kRead);
    for (MEvent* track = reader.next(); track; track = reader.next()) track->activate();
    return true;
}

// Goes through the tracks from the end, the reverse of activate.
bool MTrackList::deactivate() {
    MTrackListAccessor reader(this, MAccessor::kRead);
    reader.last();
    for (MEvent* track = reader.prev(); track; track = reader.prev()) track->deactivate();
    return true;
}

bool MTrackList::addEvent(MEvent* event) {
    MTrackListAccessor writer(this, MAccessor::kWrite);
    return writer.append(event);
}

bool MTrackList::removeEvent(MEvent* event) {
    MTrackListAccessor writer(this, MAccessor::kWrite);
    return writer.remove(event);
}

bool MTrackList::storeAttributes(FAttributes& attributes) {
    // With this flag set nothing is written, not even the base class's data, and the call still
    // counts as a success.
    if ((CopyModeFlags::partialStore & CopyModeFlags::kOmitProjectFiles) != 0) return true;
    const bool result = MDataNode::storeAttributes(attributes);
    for (CmIDLink* link = getEvents().getHead(); link; link = link->getNext())
        attributes.addToObjectList("Tracks", link, false);
    return result;
}

// Appends in stored order, so the list comes back as storeAttributes wrote it. The accessor is
// bypassed and eventAdded is not called here, hence the parent is set by hand.
bool MTrackList::restoreAttributes(FAttributes& attributes) {
    MDataNode::restoreAttributes(attributes);
    const int32 n = attributes.getListCount("Tracks");
    attributes.rewindList("Tracks");
    for (int32 i = 0; i < n; i++) {
        CmObject* object = attributes.getNextFromObjectList("Tracks");
        if (!object) continue;
        MEvent* event = castToMEvent(object);
        // Only events are taken, each once.
        if (!event || !getEvents().append(event)) {
            // An object that is no event, or that the list refuses, is released here because
            // nothing else takes it over.
            object->release();
            continue;
        }
        event->setParentNode(this);
    }
    return true;
}

bool MTrackList::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!MDataNode::save(archive) || !stream) return false;
    // This int16 sits between the base data and the events; load reads it back and ignores its
    // value, so dropping it would shift everything after it.
    if (!stream->writeInt16(0)) {
        archive.checkStream();
        return false;
    }
    return saveEvents(archive, *stream);
}

bool MTrackList::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!MDataNode::load(archive) || !stream) return false;
    int16 reserved = 0;
    int32 n = 0;
    // The count belongs to the part that saveEvents writes, but it is read here so that it can be
    // checked before loadEvents uses it.
    if (!stream->readInt16(reserved) || !stream->readInt32(n)) {
        archive.checkStream();
        return false;
    }
    if (n < 0) {
        archive.setError(CmArchive::kNegativeLength, "MTrackList");
        return false;
    }
    // Every record takes bytes of the stream: a count the rest of the stream cannot hold is forged.
    const int64 remaining = stream->remainingBytes();
    // With 43 bytes left, 43 / 4 allows 10 records, so a count of 11 is an error. A negative
    // remainder skips the test.
    if (remaining >= 0 && int64(n) > remaining / kSmallestTrackListRecord) {
        archive.setError(CmArchive::kStreamError, "MTrackList");
        return false;
    }
    return loadEvents(archive, n);
}

// MTrackListAccessor

MTrackListAccessor::MTrackListAccessor(MTrackList* list, int32 mode) : MListAccessor(list, mode) {}

// The copy works on the same list with the same mode, filter and current event; the const_cast is
// needed because current() is not const.
CmObject* MTrackListAccessor::clone() const {
    auto* copy = new MTrackListAccessor(getTrackList(), mode);
    copy->setFilter(filter);
    copy->setCurrent(const_cast<MTrackListAccessor*>(this)->current());
    return copy;
}

MTrackList* MTrackListAccessor::getTrackList() const {
    return static_cast<MTrackList*>(getNode());
}

// Despite the name, the event goes to the end wherever it lies in time. An event that is already
// in a list is refused, and the list node is not notified here.
bool MTrackListAccessor::insertSorted(MEvent* event) {
    MListNode* list = getNode();
    if (!list || !event || event->getList()) return false;
    return list->getEvents().append(event);
}

bool MTrackListAccessor::append(MEvent* track) {
    return insert(track);
}

// In a list A, C, inserting B after A gives A, B, C. An empty list is refused, as it cannot hold
// the reference, and so is a track that is still in a list.
bool MTrackListAccessor::insertAfter(MEvent* reference, MEvent* track) {
    MListNode* list = getNode();
    if (!list || !reference || !track || track->getList() || list->getEvents().isEmpty()) return false;
    if (!list->getEvents().insertAfter(reference, track)) return false;
    // The node hears of the track only once it is linked; a failed insertion leaves without
    // notice.
    list->eventAdded(track);
    return true;
}

// Same conditions and notification as insertAfter, on the other side of the reference: B before C
// in A, C also gives A, B, C.
bool MTrackListAccessor::insertBefore(MEvent* reference, MEvent* track) {
    MListNode* list = getNode();
    if (!list || !reference || !track || track->getList() || list->getEvents().isEmpty()) return false;
    if (!list->getEvents().insertBefore(reference, track)) return false;
    list->eventAdded(track);
    return true;
}
