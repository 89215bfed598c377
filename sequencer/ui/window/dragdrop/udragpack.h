// The drag pack and the list of the items it drags.
//
// `DragItemList` is a singly linked list of object references: it holds one reference to each
// item and answers its default item (null in a new list) wherever it has no item to answer.
// `DragItemIterator` walks it; the list hands out iterators that the caller deletes.
//
// `UDragPack` is one drag: the items dragged, the reference object the drag source names, the
// dragged item's rectangle, the drag flags and the auto-scroller. This is the part of the pack
// that its copies and the drop targets rely on; the drag loop itself is built with the platform's
// drag and drop.
//
// Main thread only. An iterator must not outlive its list, and removing the node an iterator
// stands on through another way than `removeAtIterator` leaves that iterator dangling.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/values/frect.h"
#include "sequencer/ui/window/scroll/uscroller.h"

class DragItemIterator;
class UDragPack;

// Told about every drag, not only those over itself: a global drag observer. Each answer is
// ignored by the pack.
class IDragObserver : public FUnknown {
public:
    // {88C4B04F-3877-44AC-99B3-81296EA86528}
    static constexpr TUID iid = makeTUID(0x88C4B04F, 0x387744AC, 0x99B38129, 0x6EA86528);

    virtual int32 dragStarted(UDragPack* pack) = 0;
    virtual int32 dragFinished(UDragPack* pack) = 0;
    virtual int32 dragPackChanged(UDragPack* pack) = 0;

protected:
    ~IDragObserver() = default;
};

class DragItemList {
public:
    DragItemList() = default;
    // Copies the items in order, each with a reference of its own, and the default item.
    DragItemList(const DragItemList& other);
    DragItemList& operator=(const DragItemList&) = delete;
    virtual ~DragItemList();

    // A new empty list of the same kind (default item null); the caller deletes it.
    virtual DragItemList* createEmpty() const;
    virtual int32 count() const;
    // Removes the iterator's current item; the iterator moves on to the following one.
    virtual void removeAtIterator(DragItemIterator& iterator);
    // Removes the first node holding this very object; false when there is none.
    virtual bool remove(FObject* item);
    // False for an index outside 0 .. count - 1.
    virtual bool removeAt(int32 index);
    virtual void removeAll();
    // The item after the first node holding item; the default item when item is missing or last.
    virtual FObject* itemAfter(FObject* item) const;
    // The number of nodes holding this very object.
    virtual int32 occurrences(FObject* item) const;
    // A new iterator at the head; the caller deletes it.
    virtual DragItemIterator* newIterator() const;

    // Appends or prepends item (a reference is taken); null items are refused.
    bool append(FObject* item);
    bool prepend(FObject* item);
    // The removed first (last) item with the list's reference handed to the caller, or the
    // default item with a reference added when the list is empty (null when there is none).
    FObject* popFront();
    FObject* popBack();

    FObject* getDefaultItem() const { return defaultItem; }
    // The list keeps a reference to the default item.
    void setDefaultItem(FObject* item);
    // The item at index, or the default item outside the range.
    FObject* at(int32 index) const;

private:
    friend class DragItemIterator;

    struct Node {
        Node* next;
        FObject* item;
    };

    // Unlinks node (whose predecessor is before, or null for the head), releases its item and
    // frees it.
    void unlink(Node* before, Node* node);

    FObject* defaultItem = nullptr;
    int32 nodeCount = 0;
    Node* head = nullptr;
    Node* tail = nullptr;
};

class DragItemIterator {
public:
    explicit DragItemIterator(const DragItemList& list);

    bool isDone() const { return current == nullptr; }
    // The current item, then moves to the following one; the default item at the end.
    FObject* next();
    // The current item, then moves to the one before it; the default item without a current one.
    FObject* previous();

private:
    friend class DragItemList;

    const DragItemList* list;
    const DragItemList::Node* current;
};

class UDragPack : public CmObject {
public:
    FOBJECT_TYPE(UDragPack, CmObject)

    // Drag flags that drop targets read.
    enum Flags : uint32 {
        kExternal = 0x1,
        kHeldVertical = 0x4,
        kHeldHorizontal = 0x10,
        kAccepted = 0x20,
        kCopy = 0x200,
    };

    // The scroller's edge margin of a new pack.
    static constexpr int32 kScrollMargin = 20;

    UDragPack();
    // Copies the items (each with its own reference), the reference object, the drag rectangle,
    // the flags, the drop result and the scroller.
    UDragPack(const UDragPack& other);
    UDragPack& operator=(const UDragPack&) = delete;
    ~UDragPack() override;

    CmObject* clone() const override { return new UDragPack(*this); }

    // The dragged items; the pack keeps a reference to each.
    DragItemList& getItems() { return items; }
    const DragItemList& getItems() const { return items; }
    bool addItem(FObject* item) { return items.append(item); }
    // The first item that is this very object, else the list's default item.
    FObject* findItem(FObject* item) const;
    // How many items are this very object.
    int32 countItem(FObject* item) const;
    int32 getObjectCount() const { return items.count(); }
    // The item at index (not owned by the caller); with a class name only when the item passes
    // the type test with bases; null otherwise.
    FObject* getDragObject(int32 index, const char8* className = nullptr) const;

    const FRect& getDragRect() const { return dragRect; }
    void setDragRect(const FRect& rect) { dragRect = rect; }
    uint32 getFlags() const { return flags; }
    void setFlags(uint32 newFlags) { flags = newFlags; }
    bool isExternal() const { return (flags & kExternal) != 0; }
    bool isAccepted() const { return (flags & kAccepted) != 0; }
    int32 getDropResult() const { return dropResult; }
    void setDropResult(int32 result) { dropResult = result; }
    UScroller& getScroller() { return scroller; }
    const UScroller& getScroller() const { return scroller; }

    // Set by the drag source for the drop targets to read; the pack holds no reference.
    FObject* referenceObject = nullptr;

private:
    DragItemList items;
    FRect dragRect{0, 0, 20, 20};
    UScroller scroller{kScrollMargin};
    uint32 flags = 0;
    int32 dropResult = 0;
};
