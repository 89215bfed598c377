// `MEventList`, a persistent list of events that keeps copies of them: the form in which a
// selection of events travels (clipboards, transfers) and is stored in an attribute tree or a
// binary archive like any other object.
//
// The events are chained through their own `CmIDLink` links and the list follows its ownership
// mode (cmcontainer.h); a new list has mode 0. Whatever the mode, every reference the list was
// handed by its own copying or reading (the copies it made, the events it read) is released
// when the list goes, exactly once, for the events still in it; an event taken out of the list
// (removeFirst, removeLast) takes that reference with it. Main thread only.
#pragma once

#include "sequencer/base/containers/cmidlinkedlist.h"

class CmArray;

class MEventList : public CmIDLinkedList {
public:
    CMOBJECT_CLASS(MEventList, CmIDLinkedList)

    // An empty list, ownership mode 0.
    MEventList();
    // Takes the source's ownership mode, then appends a clone of each source event in order.
    MEventList(const MEventList& other);
    MEventList& operator=(const MEventList&) = delete;
    ~MEventList() override;

    CmObject* clone() const override { return new MEventList(*this); }

    // Each event, in order, under the object list "Events" (not owned by the tree). True.
    bool storeAttributes(FAttributes& attributes) override;
    // Appends the objects of "Events" in order; entries that are no `MEvent` are released. True.
    bool restoreAttributes(FAttributes& attributes) override;
    // int32 count, then each event through the archive; the count is corrected in place when an
    // event fails to write. True when every event was written.
    bool save(CmArchive& archive) override;
    // Reads the count (refused when the stream cannot hold that many records), then the events.
    // A record that cannot be read is skipped, unless the archive reports a stream error or a
    // negative length: then false (the events read so far stay in the list).
    bool load(CmArchive& archive) override;

private:
    // Appends an event the caller holds one reference for; the list keeps that reference.
    bool adopt(CmIDLink* event);

    // The references handed to the list while its mode is 0 (owning array), null until one is.
    CmArray* held = nullptr;
};
