// `GSelection`, the set of objects a viewer has selected (events of an editor, entries of a tree,
// tracks, or a time range), and `GSelectionList`, the plain list a viewer makes unless it supplies
// a selection of its own. `PRangeSelection` is the project's time range.
//
// A selection is a container in ownership mode 0: it never holds references on what it lists.
// The objects live in the model, and whoever removes one from the model removes it from the
// selection first. A selection knows its owner (the viewer that made it, not held) and reports
// each change: while change notification is on (flag kNotify, the state of a new selection) every
// addition and removal announces message kChanged later, which the update handler delivers to the
// dependents and, through `onChangeDelivered`, to the owner's `notify` with the selection as
// sender. Switching notification back on announces kChanged once, at once, so that a batch made
// with it off is seen a single time. Main thread only.
#pragma once

#include "sequencer/base/containers/cmdlinkedlist.h"

#include <vector>

class GSelection : public CmContainer {
public:
    CMOBJECT_CLASS(GSelection, CmContainer)

    // The kinds `getKind` answers as a mask, compared with a tool's accepted kinds.
    enum Kind : int32 {
        kObjects = 1, // a set of individual objects
        kRange = 2    // an area (a time range over tracks)
    };
    enum Flags : int32 {
        kNotify = 0x1,    // additions and removals announce kChanged
        kDiscarded = 0x2, // the owning viewer is about to throw the selection away
        // Other bits are free for subclasses.
    };
    // The change message every selection announces.
    static constexpr int32 kChanged = 1;

    explicit GSelection(CmObject* owner = nullptr);
    // Count, mode, owner and flags.
    GSelection(const GSelection& other);
    GSelection& operator=(const GSelection&) = delete;
    // Drops its queued change notices: the update handler holds bare pointers.
    ~GSelection() override;

    CmObject* clone() const override = 0;

    // Calls the owner's notify with this selection as sender, when there is an owner.
    void onChangeDelivered(int32 message) override;

    bool add(CmObject* object) override = 0;
    // Removes the object at the iterator's position (an iterator of this selection).
    bool remove(CmIterator& iterator) override = 0;
    // Removes this very object.
    bool remove(CmObject* object) override = 0;
    // Selections are not indexed: always false.
    bool removeAtIndex(int32 index) override;
    void removeAll() override = 0;
    using CmContainer::removeAll;
    // By identity: the same pointer, not an equal object.
    virtual bool contains(CmObject* object) const = 0;
    // The container's equality test is the identity test here.
    bool containsEqual(CmObject* query) const override { return contains(query); }
    bool containsIdentical(CmObject* object) const override { return contains(object); }
    CmIterator* newIterator() const override = 0;

    // What viewers call to walk the selected objects; the caller deletes it.
    virtual CmIterator* newSelectionIterator() const { return newIterator(); }
    virtual int32 getKind() const = 0;
    // Switching on announces kChanged at once; switching off announces nothing. No change
    // when the state is already the asked one.
    virtual void setChangeNotification(bool on);
    // Sets kDiscarded; subclasses may do more first.
    virtual void markDiscarded();
    // Subclasses drop what they derived from their contents.
    virtual void clearCachedState() {}

    // The content becomes replacement, in its order, announced as one change when notification
    // is on.
    void replace(const std::vector<CmObject*>& replacement);

    CmObject* getOwner() const { return owner; }
    // The owner goes before it is destroyed: a viewer clears itself here.
    void setOwner(CmObject* newOwner) { owner = newOwner; }
    int32 getFlags() const { return flags; }
    bool isNotifying() const { return (flags & kNotify) != 0; }
    bool isDiscarded() const { return (flags & kDiscarded) != 0; }

protected:
    // Announces kChanged later while notification is on; subclasses call it after each change.
    void changed();

    CmObject* owner = nullptr;
    int32 flags = kNotify;
};

// The plain selection: the objects in insertion order, each at most once.
class GSelectionList : public GSelection {
public:
    CMOBJECT_CLASS(GSelectionList, GSelection)

    explicit GSelectionList(CmObject* owner = nullptr);
    // The same owner, flags and objects in the same order; no references taken.
    GSelectionList(const GSelectionList& other);
    ~GSelectionList() override;

    CmObject* clone() const override { return new GSelectionList(*this); }

    // False for an object already selected (nothing changes) or none.
    bool add(CmObject* object) override;
    bool remove(CmIterator& iterator) override;
    bool remove(CmObject* object) override;
    // Announces a change even when the list was empty.
    void removeAll() override;
    using CmContainer::removeAll;
    bool contains(CmObject* object) const override { return objects.containsIdentical(object); }
    CmObject* at(int32 index) const override { return objects.at(index); }
    CmIterator* newIterator() const override { return objects.newIterator(); }
    int32 getKind() const override { return kObjects; }

    CmObject* getFirst() const { return objects.getFirst(); }

private:
    CmDLinkedList objects;
};

// A time range of the project (seconds) chosen in a viewer. It may list the objects it covers as
// well.
class PRangeSelection : public GSelectionList {
public:
    CMOBJECT_CLASS(PRangeSelection, GSelectionList)

    explicit PRangeSelection(double start = 0.0, double end = 0.0, CmObject* owner = nullptr);
    PRangeSelection(const PRangeSelection& other) = default;

    CmObject* clone() const override { return new PRangeSelection(*this); }
    int32 getKind() const override { return kRange; }

    double getStart() const { return start; }
    double getEnd() const { return end; }
    // The two ends in ascending order.
    void setRange(double a, double b);

private:
    double start;
    double end;
};
