// `MTrackList`, the data node that holds tracks in order: the project's top-level tracks, the
// child tracks of a folder track and (through the lane node) the lanes of a track. Unlike other
// list nodes it keeps its events in the order they were put in, not by start; it activates and
// deactivates its tracks with itself and stores them under "Tracks".
//
// `MTrackListAccessor` is its accessor: insertions append or link next to a given track, with the
// node's bookkeeping for an added event.
//
// Main thread only; reads and changes go through accessors, which hold the root's lock.
#pragma once

#include "sequencer/model/edit/nodes/mlistaccessor.h"
#include "sequencer/model/edit/nodes/mlistnode.h"

class MTrackList : public MListNode {
public:
    // The class members of a registered class, with a type test of its own (below).
    const char8* getClassName() const override { return "MTrackList"; }
    const MetaClass* getMetaClass() const override;
    static MetaClass metaClass;
    static FUnknown* newInstance();

    // An empty list (null: unnamed); node flag NodeTrackList set, no time index.
    explicit MTrackList(const char16* name = nullptr);
    // The list-node copy: a clone of each track, in order, with the new list as holding node.
    MTrackList(const MTrackList& other);
    MTrackList& operator=(const MTrackList&) = delete;
    ~MTrackList() override;

    // "MTrackList"; with bases also "MDataNode", "CmObject" and "FObject", never "MListNode".
    bool isTypeOf(const char8* name, bool checkBases = true) const override;
    bool isA(const char8* name) const override { return isTypeOf(name, false); }
    CmObject* clone() const override { return new MTrackList(*this); }

    // A new `MTrackListAccessor` in that mode.
    MAccessor* newAccessor(int32 mode) override;
    // The node, then every track in list order (activate) or from the last to the first
    // (deactivate), read through an accessor. True.
    virtual bool activate();
    virtual bool deactivate();
    // Through a write accessor: append at the end, and taking out.
    bool addEvent(MEvent* event) override;
    bool removeEvent(MEvent* event) override;

    // Nothing at all while the partial-store word has `CopyModeFlags::kOmitProjectFiles`; else the node part
    // and every track under the object list "Tracks" (not owned).
    bool storeAttributes(FAttributes& attributes) override;
    // The node part, then the events of "Tracks" in order; entries that are no `MEvent` (or that
    // another list holds) are released. True.
    bool restoreAttributes(FAttributes& attributes) override;
    // The node part, an int16 0, an int32 count and that many event records. The load refuses a
    // count the stream cannot hold; a record that cannot be read is skipped unless the stream
    // failed.
    bool save(CmArchive& archive) override;
    bool load(CmArchive& archive) override;
};

class MTrackListAccessor : public MListAccessor {
public:
    FOBJECT_TYPE(MTrackListAccessor, MListAccessor)

    MTrackListAccessor(MTrackList* list, int32 mode);

    CmObject* clone() const override;

    // Appends at the end (the list's order is its own, not by start), without bookkeeping.
    bool insertSorted(MEvent* event) override;
    // Appends with the bookkeeping of an added event; false for null or a track already in a list.
    bool append(MEvent* track);
    // Links the track after (before) reference, then the bookkeeping. False when either is null,
    // the list is empty, reference is not in this list or the track is in a list already.
    bool insertAfter(MEvent* reference, MEvent* track);
    bool insertBefore(MEvent* reference, MEvent* track);

    MTrackList* getTrackList() const;
};
