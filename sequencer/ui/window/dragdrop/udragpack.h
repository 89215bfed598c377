// The drag pack and the list of the items it drags.
//
// `DragItemList` is a singly linked list of object references: it holds one reference to each
// item and answers its default item (null in a new list) wherever it has no item to answer.
// `DragItemIterator` walks it; the list hands out iterators that the caller deletes.
//
// `UDragPack` is one drag: what is dragged (an `IDataSource`), the view it comes from, the view
// under the mouse that is asked to take it (the target), the drop feedback, the constraint of the
// movement to one axis, the copy-or-move decision and the auto-scrolling of scroll views under
// the mouse. A view that starts a drag makes a pack (usually a local object) and calls
// `startDrag`; the platform's drag loop (doDragDrop, oledropsource.h) calls `dragEnter`,
// `dragOver`, `dragLeave` and `drop` on the current pack while the mouse is over our windows, and
// the pack turns them into the four drag calls of the views under the mouse. Data dragged in from
// another program gets a pack of its own (flag kExternal, always a copy) for as long as the mouse
// is over the program.
//
// There is at most one current pack: every constructed pack becomes it, and the destructor of any
// pack clears it. Global drag observers (`IDragObserver`) hear when a drag enters and leaves one
// of our windows, and when its data changes meanwhile.
//
// Main thread only. An iterator must not outlive its list, and removing the node an iterator
// stands on through another way than `removeAtIterator` leaves that iterator dangling.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/values/frect.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/window/scroll/uscroller.h"

class DragItemIterator;
class IDataSource;
class UBitmap;
class UDragPack;
class UView;
class UWindow;

// What a target shows while a drag is over it (an outline, an insertion mark). The pack owns it:
// it is deleted when replaced and when the target is left.
class UDragFeedback {
public:
    virtual ~UDragFeedback() = default;
    virtual void show(UDragPack* pack, UView* target) = 0;
    virtual void hide(UDragPack* pack, UView* target) = 0;
    // where: screen coordinates.
    virtual void move(UDragPack* pack, UView* target, const UPoint& where) = 0;
    // True: hidden while auto-scrolling moves the content, shown again after each step.
    virtual bool hideWhileScrolling() = 0;
};

// Which modifier keys ask for a copy and which hold the movement to an axis; the view that starts
// a drag makes one from its own key bindings. Without one, Alt copies and Control constrains. The
// pack owns it.
class UDragModifierFilter {
public:
    virtual ~UDragModifierFilter() = default;
    virtual bool isCopy(int32 modifiers) = 0;
    virtual bool isConstrain(int32 modifiers) = 0;
};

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

    // Flags of the ordinary constructors.
    enum StartFlags : int32 {
        kAllowVertical = 0x1,   // the movement may be held to the vertical axis
        kAllowHorizontal = 0x2, // ... to the horizontal axis
        kHoldAlways = 0x4,      // the axis is held without the constrain modifier
        kAllowCopy = 0x8,       // the copy modifier makes the drop a copy
    };

    // The pack's flags; drop targets read them (kHeldVertical and kHeldHorizontal to hold what
    // they move to the chosen axis).
    enum Flags : uint32 {
        kExternal = 0x1,          // data that entered from another program
        kMayHoldVertical = 0x2,   // from kAllowVertical
        kHeldVertical = 0x4,      // the point keeps the start's x
        kMayHoldHorizontal = 0x8, // from kAllowHorizontal
        kHeldHorizontal = 0x10,   // the point keeps the start's y
        kAccepted = 0x20,         // the target accepts the drag at the current point
        kFeedbackShown = 0x40,
        kCopyByModifier = 0x80,       // from kAllowCopy
        kHoldWithoutModifier = 0x100, // from kHoldAlways
        kCopy = 0x200,                // the drop is a copy, not a move
        kStarted = 0x800,             // the observers were told that the drag started
    };

    // Drop results: what the target's onDrop did.
    enum DropResult : int32 { kNothingDropped = 0, kMoved = 1, kCopied = 2 };

    // The scroller's edge margin of a new pack, of an ordinary drag once it is set up, and the
    // answer a target gives to "AllowDragConstrain" to let the pack hold the axis over it.
    static constexpr int32 kScrollMargin = 20;
    static constexpr int32 kStartedScrollMargin = 25;
    static constexpr const char8* kAllowDragConstrain = "AllowDragConstrain";
    static constexpr const char8* kDragPackAttribute = "DragPack";

    // A drag of one program object (none: the pack has no data) from source.
    UDragPack(FObject* object, UView* source, int32 startFlags);
    // The same with ready data, whose reference the pack takes over.
    UDragPack(IDataSource* data, UView* source, int32 startFlags);
    // Data from another program (reference taken over): no source, kExternal, no start set-up.
    explicit UDragPack(IDataSource* data);
    // Shares the data (with a reference of its own) and copies the reference object, the
    // rectangle, the points, the source, the flags, the drop result and the scroller; the copy has
    // no target, window, feedback or filter. It becomes the current pack, as every pack does.
    UDragPack(const UDragPack& other);
    UDragPack& operator=(const UDragPack&) = delete;
    // Stops observing the target, releases the data, deletes the feedback and the filter; no
    // current pack afterwards.
    ~UDragPack() override;

    CmObject* clone() const override { return new UDragPack(*this); }

    // The pack of the drag under way, or null.
    static UDragPack* getCurrent();
    // A new, empty memory data source (one reference for the caller) to fill and hand to the
    // second constructor.
    static IDataSource* makeDataSource();

    // Runs the platform drag; answers kNothingDropped, kMoved or kCopied. 0 at once without data
    // or without a source view. dragImage and imageOffset may be null.
    int32 startDrag(UBitmap* dragImage, const UPoint* imageOffset);

    // The platform drop target's calls while a drag is over window. dragEnter takes over a
    // reference to data and answers the current pack (a new one for outside data). Points are in
    // screen coordinates; modifiers -1 reads them from the platform. loop: auto-scroll for as long
    // as the mouse stands still with a button held. dragLeave answers the pack's remaining
    // reference count (a pack made for outside data is gone at 0); drop ends with dragLeave and
    // answers the target's drop result.
    static UDragPack* dragEnter(IDataSource* data, UWindow* window);
    void dragOver(const UPoint& point, int32 modifiers, bool loop);
    int32 dragLeave(const UPoint& point);
    int32 drop(const UPoint& point, int32 modifiers);

    // Takes over the caller's reference; see the observers' dragPackChanged.
    void setData(IDataSource* newData);
    IDataSource* getData() const { return data; }

    int32 getObjectCount() const;
    // The data's object at index (not owned by the caller); with a class name only when the
    // object passes the type test with bases; null otherwise.
    FObject* getDragObject(int32 index, const char8* className = nullptr) const;
    // The data's object at index as className: itself with a reference added, or what the
    // converters make of it; the caller owns the result. Null without such an object.
    FObject* getConvertedObject(int32 index, const char8* className) const;
    // The first of the data's objects that is this very object, else null.
    FObject* findItem(FObject* item) const;
    // How many of the data's objects are this very object.
    int32 countItem(FObject* item) const;

    bool isSource(const UView* view) const { return view && view == source; }
    UView* getSource() const { return source; }
    UView* getTarget() const { return target; }
    UWindow* getWindow() const { return window; }
    bool isExternal() const { return (flags & kExternal) != 0; }
    bool isAccepted() const { return (flags & kAccepted) != 0; }
    bool isCopy() const { return (flags & kCopy) != 0; }
    int32 getDropResult() const { return dropResult; }
    void setDropResult(int32 result) { dropResult = result; }
    void getLastPoint(UPoint& out) const { out = lastPoint; }
    const UPoint& getStartPoint() const { return startPoint; }
    const UPoint& getSourceStartPoint() const { return sourceStartPoint; }

    // The dragged item's rectangle in the source's coordinates; (0, 0, 20, 20) until set.
    const FRect& getDragRect() const { return dragRect; }
    void setDragRect(const FRect& rect) { dragRect = rect; }
    uint32 getFlags() const { return flags; }
    void setFlags(uint32 newFlags) { flags = newFlags; }
    UScroller& getScroller() { return scroller; }
    const UScroller& getScroller() const { return scroller; }

    // Hides a shown old feedback, deletes it and shows the new one in its place.
    void setFeedback(UDragFeedback* newFeedback);
    // Hides and deletes the feedback.
    void clearFeedback();
    UDragFeedback* getFeedback() const { return feedback; }
    // Deletes the old filter.
    void setModifierFilter(UDragModifierFilter* filter);

    // Only with kCopyByModifier: the filter's answer, else Alt.
    bool isCopyModifier(int32 modifiers) const;
    // The filter's answer, else Control.
    bool isConstrainModifier(int32 modifiers) const;

    // Global drag observers: a reference is held while registered.
    static void addObserver(IDragObserver* observer);
    static void removeObserver(IDragObserver* observer);
    static int32 countObservers();

    // The target going away (2) is forgotten.
    void update(FUnknown* changed, int32 message) override;

    // Set by the drag source for the drop targets to read; the pack holds no reference.
    FObject* referenceObject = nullptr;

private:
    void startSetUp(int32 startFlags);
    void becomeCurrent();
    void readModifiers(int32 modifiers);
    void setTarget(UView* view);
    void forgetTarget();
    void showFeedback();
    void hideFeedback();
    void setAccepted(bool accepted);
    // Over the target: the axis, the acceptance, the feedback and the auto-scrolling.
    void overTarget(UPoint point, bool loop);
    // False when the axis flags stay as they are; true when an axis is to be chosen if none is.
    bool holdAxis(int32 modifiers);
    void autoScroll(const UPoint& point, bool loop);
    void findTarget(const UPoint& point);
    void updateCopyState();
    static UWindow* windowOf(UView* view);

    IDataSource* data = nullptr;
    int32 lastModifiers = 0;
    UDragFeedback* feedback = nullptr;
    UDragModifierFilter* modifierFilter = nullptr;
    FRect dragRect{0, 0, 20, 20};
    UPoint lastPoint;
    UPoint startPoint;
    UPoint sourceStartPoint;
    UView* target = nullptr;
    UView* source = nullptr;
    UWindow* window = nullptr;
    UScroller scroller{kScrollMargin};
    uint32 flags = 0;
    int32 dropResult = 0;
};
