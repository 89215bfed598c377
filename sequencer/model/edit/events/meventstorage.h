// The reading steps that the stored event collections share (the event list, the event array of
// array nodes and the list node): the object list "Events" of the attribute form, and the int32
// count and the event records of the binary form. Each collection decides what it takes of what
// is read. It brings the archive, the attribute tree, the stream and the event with it, which is
// all a collection's stored forms use. Main thread only.
#pragma once

#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/model/edit/events/mevent.h"

// The object list under which a collection stores its events in the attribute form.
inline constexpr const char8* kStoredEventsList = "Events";

// Hands each object of the list "Events", in order, to take(object, event), event being the object
// as an `MEvent` or null; an empty entry is passed over. The object's reference goes with it. take
// answers false to end the walk, and then so does this.
template <typename Take> bool restoreStoredEvents(FAttributes& attributes, Take take) {
    const int32 n = attributes.getListCount(kStoredEventsList);
    attributes.rewindList(kStoredEventsList);
    for (int32 i = 0; i < n; i++) {
        CmObject* object = attributes.getNextFromObjectList(kStoredEventsList);
        if (!object) continue;
        if (!take(object, castToMEvent(object))) return false;
    }
    return true;
}

// Reads the count that leads the event records. False when the stream fails (the archive takes
// the stream's state) or when the count is negative (the archive takes error under name).
inline bool readStoredEventCount(CmArchive& archive, FStream& stream, int32& count, int32 error,
                                 const char8* name) {
    count = 0;
    if (!stream.readInt32(count)) {
        archive.checkStream();
        return false;
    }
    if (count < 0) {
        archive.setError(error, name);
        return false;
    }
    return true;
}

// Reads the header of a stored object list: the int16 ownership, then the count as
// `readStoredEventCount` reads it (with its answers).
inline bool readStoredListHeader(CmArchive& archive, FStream& stream, int16& ownership, int32& count,
                                 int32 error, const char8* name) {
    ownership = 0;
    count = 0;
    if (!stream.readInt16(ownership)) {
        archive.checkStream();
        return false;
    }
    return readStoredEventCount(archive, stream, count, error, name);
}

// True when count records of at least smallestRecord bytes each fit in what is left of the
// stream, or when the stream does not know how much is left: a stored count is no amount to
// allocate or loop by before it is checked against the data.
inline bool storedCountFits(FStream& stream, int32 count, int64 smallestRecord) {
    const int64 remaining = stream.remainingBytes();
    return remaining < 0 || int64(count) <= remaining / smallestRecord;
}

// Reads count records of objects of the class and hands each object read to take(object); its
// reference goes with it. A record that cannot be read is skipped and the archive's status reset,
// unless the archive reports a stream error or a negative length: a failed stream, or a record
// whose length cannot be trusted, leaves no way to the next record, so the reading fails instead
// of going on out of step (false; what was handed over stays taken).
template <typename Take>
bool loadStoredObjects(CmArchive& archive, int32 count, const char8* className, Take take) {
    for (int32 i = 0; i < count; i++) {
        CmObject* object = archive.readObject(className, true);
        if (!object) {
            const int32 status = archive.checkStream();
            if (status == CmArchive::kStreamError || status == CmArchive::kNegativeLength) return false;
            archive.resetStatus();
            continue;
        }
        take(object);
    }
    return true;
}

// Reads count event records as `loadStoredObjects` does and hands each object read to
// take(object, event) as `restoreStoredEvents` does.
template <typename Take> bool loadStoredEvents(CmArchive& archive, int32 count, Take take) {
    return loadStoredObjects(archive, count, "MEvent",
                             [&take](CmObject* object) { take(object, castToMEvent(object)); });
}
