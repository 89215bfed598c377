// The tracks of a transfer (mtransfermatrix.h): `MTransferTrack`, the material copied out of one
// track, `MTransferFolder`, a transfer track that also holds the transfers of a folder's child
// tracks, and `MTransferAutoTrack`, the automation material of a track.
//
// A transfer track keeps its events (in the order the copy adds them, by start; they are in no
// project node and carry times relative to the copied range's start), its automation entries,
// optionally a prototype (an empty copy of the source track that the paste side can insert when
// the destination lacks a track of the kind), and what the paste side needs to know of its source:
// the source track (only compared, never used), its class name, the class name of its parent
// track when the source is a lane track, its name, its index and the time domain of its context.
//
// The transfer operations: merge (material of several copies landing on one destination),
// shift (moving the material by seconds or quarter notes), prepare for insertion (dropping
// the copy-source marks) and the folder test. A folder applies them to its children.
//
// Transfer tracks are links of a singly linked list, so that a transfer of several tracks can
// chain them. Main thread only.
#pragma once

#include "sequencer/base/containers/cmilinkedlist.h"
#include "sequencer/base/strings/fstring.h"

class MContext;
class MEvent;
class MEventList;
class MTrackEvent;
class TTimeDomain;

// The automation material an `MTransferAutoTrack` carries. The automation model decides what
// merging, shifting and preparing do; a transfer only calls them.
class MTransferAutoData : public CmObject {
public:
    // Takes over the material of other (both of one automation kind).
    virtual void mergeTransfer(MTransferAutoData* other) = 0;
    // Moves the material by seconds or, for musical material, by quarter notes.
    virtual void shiftTransfer(double seconds, double quarterNotes) = 0;
    // Readies the material before it is inserted into a project.
    virtual void prepareTransfer() = 0;
};

class MTransferAutoTrack : public CmILink {
public:
    CMOBJECT_CLASS(MTransferAutoTrack, CmILink)

    // No target, value -1, no data, tag 0, no name.
    MTransferAutoTrack() = default;
    // The copy references the same data.
    MTransferAutoTrack(const MTransferAutoTrack& other);
    MTransferAutoTrack& operator=(const MTransferAutoTrack&) = delete;
    ~MTransferAutoTrack() override;

    CmObject* clone() const override { return new MTransferAutoTrack(*this); }

    // The automated object the material belongs to (not held).
    FObject* getTarget() const { return target; }
    void setTarget(FObject* object) { target = object; }
    double getValue() const { return value; }
    void setValue(double v) { value = v; }
    // The material (counted): a reference is added; the old one released.
    MTransferAutoData* getData() const { return data; }
    void setData(MTransferAutoData* material);
    int32 getTag() const { return tag; }
    void setTag(int32 t) { tag = t; }
    const String& getName() const { return name; }
    void setName(const char16* text) { name = text; }

private:
    FObject* target = nullptr;
    double value = -1.0;
    MTransferAutoData* data = nullptr;
    int32 tag = 0;
    String name;
};

class MTransferTrack : public CmILink {
public:
    CMOBJECT_CLASS(MTransferTrack, CmILink)

    // An empty transfer without source, in seconds.
    MTransferTrack();
    // A transfer for the context's object (its track when the object is none): the class name,
    // name and identity of that track, the index as source index (destination index 0) and the
    // context's time domain. With makePrototype and a source that is a track, the prototype is
    // the track's empty copy (`duplicate (1)`) when that copy is a track. For a lane track the
    // parent class name is that of the track its lane belongs to.
    MTransferTrack(MContext* context, int32 index, bool makePrototype);
    // Every field, the prototype shared (a reference added), and a copy of every event and
    // automation entry.
    MTransferTrack(const MTransferTrack& other);
    MTransferTrack& operator=(const MTransferTrack&) = delete;
    ~MTransferTrack() override;

    CmObject* clone() const override { return new MTransferTrack(*this); }
    // A transfer with this one's fields (prototype shared) and no material: no events, no
    // automation entries and, for a folder, no children.
    virtual MTransferTrack* copyFields() const;

    // Takes over the material of other when it may land beside this one's: the same domain type
    // and period, and event starts that do not interleave. Other's events go behind this
    // one's events, or in front of them when they start earlier; each pair of automation entries
    // with data merges. False, with nothing moved, when the domains differ or the starts
    // interleave.
    virtual bool merge(MTransferTrack* other);
    // Readies the material for insertion: no event keeps its copy-source mark, and every
    // automation entry readies its data.
    virtual void prepareForInsert();
    // Moves every event by quarterNotes when the track counts in ticks, else by seconds
    // (through the track's domain), and every automation entry's data by both. True.
    virtual bool shift(double seconds, double quarterNotes);
    virtual bool isFolder() const { return false; }

    // Takes over the caller's reference; false for null or an event already in a list.
    bool add(MEvent* event);
    bool addEvent(MEvent* event) { return add(event); }
    // The events, owned by the transfer.
    MEventList& getEvents() const { return *events; }
    int32 countEvents() const;
    // The first event, or null.
    MEvent* getFirstEvent() const;
    // The automation entries, owned by the transfer.
    CmILinkedList& getAutoTracks() const { return *autoTracks; }
    // Takes over the caller's reference; false for null or an entry already in a list.
    bool addAutoTrack(MTransferAutoTrack* entry);

    // The empty copy of the source track, or null; no reference added.
    MTrackEvent* getPrototype() const { return prototype; }
    // References the new prototype and releases the old one.
    void setPrototype(MTrackEvent* track);

    MEvent* getSourceTrack() const { return sourceTrack; }
    // The registered class name of the source object, or null.
    const char8* getSourceClassName() const { return sourceClassName; }
    // The parent track's class name of a lane track; empty otherwise.
    const String& getParentClassName() const { return parentClassName; }
    const String& getName() const { return name; }
    void setName(const char16* text) { name = text; }
    int32 getSourceIndex() const { return sourceIndex; }
    void setSourceIndex(int32 index) { sourceIndex = index; }
    int32 getDestinationIndex() const { return destinationIndex; }
    void setDestinationIndex(int32 index) { destinationIndex = index; }
    const TTimeDomain& getTimeDomain() const;
    void setTimeDomain(const TTimeDomain& domain);

protected:
    // Gives copy this transfer's fields, the prototype shared.
    void copyFieldsInto(MTransferTrack& copy) const;

private:
    MEventList* events;
    CmILinkedList* autoTracks;
    MTrackEvent* prototype = nullptr;
    const char8* sourceClassName = nullptr;
    String parentClassName;
    String name;
    // Plain pointer: the source may go while the transfer lives; only compared, never used.
    MEvent* sourceTrack = nullptr;
    int32 sourceIndex = 0;
    int32 reserved = 0;
    int32 destinationIndex = 0;
    TTimeDomain* domain;
};

class MTransferFolder : public MTransferTrack {
public:
    CMOBJECT_CLASS(MTransferFolder, MTransferTrack)

    MTransferFolder();
    // As a transfer track, always with a prototype; no children.
    MTransferFolder(MContext* context, int32 index);
    // The transfer track part and a copy of every child.
    MTransferFolder(const MTransferFolder& other);
    MTransferFolder& operator=(const MTransferFolder&) = delete;
    ~MTransferFolder() override;

    CmObject* clone() const override { return new MTransferFolder(*this); }
    MTransferTrack* copyFields() const override;

    // Only another folder merges: each child takes over its counterpart, pairwise in order up
    // to the shorter list. True then.
    bool merge(MTransferTrack* other) override;
    // On every child, in order.
    void prepareForInsert() override;
    bool shift(double seconds, double quarterNotes) override;
    bool isFolder() const override { return true; }

    // Takes over the caller's reference; false for null or a track already in a list.
    bool addChild(MTransferTrack* child);
    CmILinkedList& getChildren() const { return *children; }
    int32 countChildren() const;

private:
    CmILinkedList* children;
};

// The transfer behind an object (null allowed), or null; no reference is added.
MTransferTrack* castToMTransferTrack(FObject* object);
MTransferFolder* castToMTransferFolder(FObject* object);
