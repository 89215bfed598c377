// `GTreeSelection`, the selection every tree viewer makes for itself: the `GTreeEntry`s of the
// viewer's tree that are selected, in the order they were added, held without references (the
// viewers take out entries that leave the tree).
//
// It stores entries, because rows, focus and repainting work on entries, but answers the generic
// editing layer in objects: `contains` accepts an entry's data object as well as the entry, and
// the object iterator (`newIterator`) hands out the data objects as the owner's informer maps
// them for selections (`GTreeInformer::getSelectionObject`), so that copy, drag and drop and the
// other generic edits see model objects. `newSelectionIterator` walks the entries themselves.
//
// While change notification is on an entry is listed once; callers that batch changes with it
// off add only entries they know to be unselected (an entry added twice then is listed twice,
// and removing it once leaves it selected). Main thread only.
#pragma once

#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/ui/tools/gselection.h"

class GTreeEntry;
class GTreeInformer;

// What a tree selection asks its owner (a tree viewer of the window side): the informer that maps
// entries' data objects to the objects the selection hands out. Holds no reference.
class IGTreeSelectionOwner {
public:
    virtual ~IGTreeSelectionOwner() = default;
    // Null when the owner has none.
    virtual GTreeInformer* getSelectionInformer() const = 0;
};

class GTreeSelection : public GSelection {
public:
    CMOBJECT_CLASS(GTreeSelection, GSelection)

    // owner: the viewer (not held); when it is an IGTreeSelectionOwner the object iterator asks
    // its informer.
    explicit GTreeSelection(CmObject* owner = nullptr);
    // The same owner and flags, the same entries in the same order; no references taken.
    GTreeSelection(const GTreeSelection& other);
    // Empties the list (nothing is released) without announcing anything.
    ~GTreeSelection() override;

    CmObject* clone() const override { return new GTreeSelection(*this); }

    // Appends entry (null and what is no GTreeEntry are refused). While notification is on an entry already
    // selected is refused; while it is off no such test is made.
    bool add(CmObject* entry) override;
    // Removes the iterator's current element (an iterator of this selection or of its entries).
    bool remove(CmIterator& iterator) override;
    // Removes the first occurrence of this very entry.
    bool remove(CmObject* entry) override;
    // Nothing is announced when the selection is empty already.
    void removeAll() override;
    using CmContainer::removeAll;
    // True when a selected entry is object itself or carries object as its data object.
    bool contains(CmObject* object) const override;
    // The selected objects (see the file comment); the caller deletes it.
    CmIterator* newIterator() const override;
    // The selected entries themselves, in order; the caller deletes it.
    CmIterator* newSelectionIterator() const override { return entries.newIterator(); }
    int32 getKind() const override { return kObjects; }

    // The entries in the order they were added.
    const CmLinkedList& getEntries() const { return entries; }
    GTreeEntry* getFirstEntry() const;
    // The informer of an owner that is an IGTreeSelectionOwner, or null.
    GTreeInformer* getOwnerInformer() const;

private:
    CmLinkedList entries;
};

// The object iterator of a `GTreeSelection`: each selected entry as the object it stands for.
class GTreeSelectionIterator : public CmIterator {
public:
    explicit GTreeSelectionIterator(const GTreeSelection* selection);
    ~GTreeSelectionIterator() override;
    GTreeSelectionIterator(const GTreeSelectionIterator&) = delete;
    GTreeSelectionIterator& operator=(const GTreeSelectionIterator&) = delete;

    bool isDone() const override { return inner->isDone(); }
    CmObject* next() override;
    CmObject* previous() override;
    // Null at the end.
    CmObject* current() const override;
    void first() override { inner->first(); }
    void last() override { inner->last(); }

    // The entry at the position, or null at the end.
    GTreeEntry* currentEntry() const;

private:
    const GTreeSelection* selection;
    CmIterator* inner;
};
