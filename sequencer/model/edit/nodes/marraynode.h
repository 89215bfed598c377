// `MArrayNode`, the data node that keeps its events in a sorted array with random access by
// index, for containers read by position far more often than edited (the tempo map), and its
// container `MEventArray`.
//
// `MEventArray` is an ordered pointer array of events, ascending by start (an event that starts
// with others goes after them), that also chains the same events in the same order through their
// own list links, so that an event reaches its neighbours without asking the array. The node holds
// one reference per event and releases them when it goes; stored order is trusted on load. Main
// thread only; reads by index take the root's reader lock for the single read, changes go through
// accessors.
#pragma once

#include "sequencer/base/containers/cmidlinkedlist.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/model/edit/nodes/mdatanode.h"

class MTransferMatrix;

class MEventArray : public CmOrderedArray {
public:
    CMOBJECT_CLASS(MEventArray, CmOrderedArray)

    MEventArray();
    // Same ownership mode as the source, then a clone of every source event.
    MEventArray(const MEventArray& other);
    // Owning; a clone of every event found in the container.
    explicit MEventArray(const CmContainer& other);
    MEventArray& operator=(const MEventArray&) = delete;
    ~MEventArray() override;

    // int32 count, then each event as an object. Loading never trusts the count for memory: it
    // reserves a bounded capacity and grows as events really arrive.
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    // The object list "Events".
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    CmObject* clone() const override { return new MEventArray(*this); }

    int32 count() const override { return entryCount; }
    // Inserts by start after the events that do not start later, and links it into the chain;
    // false for null, for an event already in a list, or when the array cannot grow.
    bool add(CmObject* object) override;
    bool removeAtIndex(int32 index) override;
    void removeAll() override;
    CmObject* at(int32 index) const override;
    bool containsIdentical(CmObject* object) const override;

    MEvent* eventAt(int32 index) const;
    // Appends at the end of the array and of the chain, without sorting (for stored order).
    bool append(MEvent* event);
    // The position of that very event, or -1: linear up to 3 entries, else a search by start over
    // the run of equal starts.
    int32 findEvent(MEvent* event) const;
    const CmIDLinkedList& getChain() const { return chain; }

private:
    // Appends while loading, growing by doubling as events arrive.
    bool appendForLoad(MEvent* event);

    CmIDLinkedList chain;
};

class MArrayNode : public MDataNode {
public:
    CMOBJECT_CLASS(MArrayNode, MDataNode)

    explicit MArrayNode(const char16* name = nullptr);
    // Copies the events through transfer when given, else as clones.
    MArrayNode(const MArrayNode& source, MTransferMatrix* transfer = nullptr);
    MArrayNode& operator=(const MArrayNode&) = delete;
    ~MArrayNode() override;

    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    CmObject* clone() const override { return new MArrayNode(*this); }

    int32 getEventCount() const override;
    MEvent* getEventAt(int32 index) override;
    MAccessor* newAccessor(int32 mode) override;
    bool removeEvent(MEvent* event) override;
    // Refuses null; the bookkeeping runs only for an event the array took.
    bool addEvent(MEvent* event) override;

    MEventArray& getEvents() { return events; }
    // The position of that very event, or -1.
    int32 findEvent(MEvent* event) const { return events.findEvent(event); }

private:
    // Releases every event (clearing the holding node of those it holds) and empties the array.
    void releaseEvents();
    // Every event gets this node as its holding node.
    void adoptEvents();

    MEventArray events;
};
