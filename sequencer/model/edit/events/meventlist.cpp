#include "sequencer/model/edit/events/meventlist.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/model/edit/events/meventstorage.h"

CMOBJECT_REGISTER(MEventList, CmIDLinkedList, 0)

namespace {

// The least a record of the binary archive takes: its int32 marker (a back-reference is no more).
constexpr int64 kSmallestEventListRecord = 4;

} // namespace

MEventList::MEventList() = default;

MEventList::MEventList(const MEventList& other) : CmIDLinkedList() {
    setOwnership(other.getOwnership());
    for (CmIDLink* link = other.getHead(); link; link = link->getNext()) {
        CmObject* copy = link->clone();
        MEvent* event = castToMEvent(copy);
        if (!event || !adopt(event)) {
            if (copy) copy->release();
        }
    }
}

MEventList::~MEventList() {
    // A reference taken while the mode was 0 is released here only for an event still in the
    // list under mode 0: an event taken out (removeFirst hands the reference over) carries it
    // with it, and under any other mode removeAll releases the events the mode says.
    if (held) {
        const bool keeping = getOwnership() == kNotOwning;
        for (int32 i = held->count() - 1; i >= 0; i--)
            if (!keeping || !isMember(static_cast<CmIDLink*>(held->at(i)))) held->removeAtIndex(i);
    }
    removeAll();
    if (held) {
        for (int32 i = 0; i < held->count(); i++) held->at(i)->release();
        held->removeAll();
        delete held;
    }
}

bool MEventList::adopt(CmIDLink* event) {
    if (!append(event)) return false;
    switch (getOwnership()) {
    case kOwning:
        break;
    case kSharing:
        // The append took a reference of its own.
        event->release();
        break;
    default:
        if (!held) held = new CmArray;
        held->setOwnership(kNotOwning);
        held->add(event);
        break;
    }
    return true;
}

bool MEventList::storeAttributes(FAttributes& attributes) {
    for (CmIDLink* link = getHead(); link; link = link->getNext())
        attributes.addToObjectList(kStoredEventsList, link, false);
    return true;
}

bool MEventList::restoreAttributes(FAttributes& attributes) {
    restoreStoredEvents(attributes, [this](CmObject* object, MEvent* event) {
        // An entry that is no event, or one named twice, is not taken.
        if (!event || !adopt(event)) object->release();
        return true;
    });
    return true;
}

bool MEventList::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    const int32 n = count();
    const int64 countAt = stream->tell();
    if (!stream->writeInt32(n)) {
        archive.checkStream();
        return false;
    }
    int32 handled = 0;
    bool ok = true;
    for (CmIDLink* link = getHead(); link; link = link->getNext()) {
        handled++;
        if (!archive.writeObject(link, true)) {
            ok = false;
            break;
        }
    }
    if (handled != n) {
        const int64 end = stream->tell();
        stream->seek(countAt, FStream::kSeekSet);
        stream->writeInt32(handled);
        stream->seek(end, FStream::kSeekSet);
    }
    return ok;
}

bool MEventList::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    int32 n = 0;
    if (!readStoredEventCount(archive, *stream, n, CmArchive::kNegativeLength, "MEventList")) return false;
    // Every record takes bytes of the stream: a count the rest of the stream cannot hold is forged.
    const int64 remaining = stream->remainingBytes();
    if (remaining >= 0 && int64(n) > remaining / kSmallestEventListRecord) {
        archive.setError(CmArchive::kStreamError, "MEventList");
        return false;
    }
    return loadStoredEvents(archive, n, [this](CmObject* object, MEvent* event) {
        // A back-reference to an event already taken adds nothing.
        if (!event || !adopt(event)) object->release();
    });
}
