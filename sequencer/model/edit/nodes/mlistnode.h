// `MListNode`, the data node that keeps its events in a doubly linked list ordered by start, and
// `MListNodeVersion`, one alternative event list a node has parked under a name.
//
// Events are the links themselves: each list holds one reference per event without owning it
// while it lives and releases all of them when it goes. Events with equal starts are ordered by
// their stacking kind: kind 0 by priority (no two keep the same priority), kind 1 by vertical
// position, others in insertion order after the events already there. Lists longer than 200
// events keep a time index of every 200th event, rebuilt lazily by the next seek after a change,
// so that seeking starts near its target. A node can swap its events and name with a stored
// version. Main thread only; reads and changes go through accessors, which hold the root's lock.
#pragma once

#include "sequencer/base/containers/cmidlinkedlist.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/model/edit/nodes/mdatanode.h"

class MTransferMatrix;

// A parked event list with its name and number (the node's version count plus 1 when made). The
// version holds one reference per event and releases them when it goes; a clone holds copies of
// its own.
class MListNodeVersion : public CmObject {
public:
    CMOBJECT_CLASS(MListNodeVersion, CmObject)

    explicit MListNodeVersion(const char16* name = nullptr, int32 number = 0);
    MListNodeVersion(const MListNodeVersion& other);
    MListNodeVersion& operator=(const MListNodeVersion&) = delete;
    ~MListNodeVersion() override;

    CmObject* clone() const override { return new MListNodeVersion(*this); }

    CmIDLinkedList& getEvents() { return events; }
    String& getName() { return name; }
    const String& getName() const { return name; }
    int32 getNumber() const { return number; }

private:
    CmIDLinkedList events;
    String name;
    int32 number = 0;
};

class MListNode : public MDataNode {
public:
    CMOBJECT_CLASS(MListNode, MDataNode)

    // A list holds an index only from this many events on (the 1st, 201st, ... are anchors).
    static constexpr int32 kIndexStep = 200;

    // Empty lists; the node keeps a time index.
    explicit MListNode(const char16* name = nullptr);
    // Copies the events (through transfer when given, else as clones) and the versions.
    MListNode(const MListNode& source, MTransferMatrix* transfer = nullptr);
    MListNode& operator=(const MListNode&) = delete;
    ~MListNode() override;

    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    CmObject* clone() const override { return new MListNode(*this); }

    int32 getEventCount() const override;
    MEvent* getEventAt(int32 index) override;
    MAccessor* newAccessor(int32 mode) override;
    // Refuses null. Removing an event the node does not hold leaves the event's holding node alone.
    bool removeEvent(MEvent* event) override;
    bool addEvent(MEvent* event) override;
    void setRoot(MRoot* root) override;

    virtual int32 getVersionCount();
    virtual const char16* getVersionName(int32 index);
    virtual int32 addVersion(const char16* name, bool copyEvents, MTransferMatrix* transfer);
    virtual bool removeVersion(int32 index);
    // Swaps the node's events and name with those of the version.
    virtual bool activateVersion(int32 index);

    // Releases every event without bookkeeping or flags; the events lose this node as their
    // holding node and the time index is emptied with them.
    void releaseAllEvents();
    // Rebuilds the time index when a change made it stale (nothing while the primary user records).
    void rebuildIndex();

    CmIDLinkedList& getEvents() { return events; }
    // The anchors of the time index (not owned); empty while the list is short or the index stale.
    const CmArray& getTimeIndex() const { return timeIndex; }

protected:
    // The events' binary records behind their int32 count; when a record cannot be written the
    // count is put back to the records that were, so the reader stays in step.
    bool saveEvents(CmArchive& archive, FStream& stream);
    // Reads count event records after the count. The count is only a promise: records are read
    // one by one, each taking bytes of the stream, and the first one the stream cannot give ends
    // the load. A record of no event, or one that names an event already taken (a
    // back-reference), adds nothing.
    bool loadEvents(CmArchive& archive, int32 count);

private:
    CmIDLinkedList events;
    CmArray versions;
    CmArray timeIndex;
};
