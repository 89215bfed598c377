/*
 * Runs a drag from its start to the drop, and keeps the linked list of reference-counted items
 * with its iterator. A pack is made by the sender or by dragEnter; dragOver then finds the view
 * under the mouse, asks whether it accepts and shows feedback, and drop or dragLeave ends the
 * visit and gives back the reference dragEnter took. The flags carry the state between these
 * calls: started, accepted, copy, held axis and feedback shown. The current pack and the observer
 * list are shared by the whole process. Views may vanish during their own callbacks, so the target
 * is tested again after them.
 */
#include "sequencer/ui/window/dragdrop/udragpack.h"

#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/converters/converter.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/dragdrop/memorydatasource.h"
#include "sequencer/ui/window/dragdrop/udataconverter.h"
#include "sequencer/ui/window/windows/uoverlaywindow.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/events/iplatformeventhandler.h"
#include "sequencer/win/urect.h"
#include "sequencer/win/window/oledropsource.h"

#include <algorithm>
#include <new>
#include <vector>

// The items are shared, not cloned: append and setDefaultItem add a reference for this list.
DragItemList::DragItemList(const DragItemList& other) {
    for (const Node* node = other.head; node; node = node->next) append(node->item);
    setDefaultItem(other.defaultItem);
}

DragItemList::~DragItemList() {
    removeAll();
    if (defaultItem) defaultItem->release();
}

DragItemList* DragItemList::createEmpty() const {
    return new DragItemList;
}

int32 DragItemList::count() const {
    return nodeCount;
}

// before must be the node directly in front of node, or null when node is the head. The links and
// the count are put right before the item is released, so the list is already consistent if that
// release destroys the item.
void DragItemList::unlink(Node* before, Node* node) {
    if (before)
        before->next = node->next;
    else
        head = node->next;
    if (tail == node) tail = before;
    nodeCount--;
    node->item->release();
    delete node;
}

// Removes the item that next() would return, not the one it returned last. In A, B, C, one call of
// next() gives A and leaves B current, so this removes B and leaves C current.
void DragItemList::removeAtIterator(DragItemIterator& iterator) {
    if (iterator.list != this || !iterator.current) return;
    Node* before = nullptr;
    for (Node* node = head; node; before = node, node = node->next) {
        if (node != iterator.current) continue;
        iterator.current = node->next;
        unlink(before, node);
        return;
    }
}

// Compares pointers and takes out the first match only; further occurrences stay.
bool DragItemList::remove(FObject* item) {
    Node* before = nullptr;
    for (Node* node = head; node; before = node, node = node->next) {
        if (node->item != item) continue;
        unlink(before, node);
        return true;
    }
    return false;
}

bool DragItemList::removeAt(int32 index) {
    if (index < 0 || index >= nodeCount) return false;
    // The pop methods hand the list's reference to their caller, so it is released here. The range
    // check has ruled out an empty list, so they cannot answer the default item.
    if (index == 0 || index == nodeCount - 1) {
        FObject* item = index == 0 ? popFront() : popBack();
        if (item) item->release();
        return true;
    }
    Node* before = head;
    // Stops at the node in front of the wanted one: for index 2 the loop runs once, from node 0 to
    // node 1, and node 2 is unlinked.
    for (int32 i = 1; i < index; i++) before = before->next;
    unlink(before, before->next);
    return true;
}

void DragItemList::removeAll() {
    while (head) unlink(nullptr, head);
}

// The default item stands for "nothing follows", both when item is last and when it is not in the
// list. With duplicates the first occurrence counts. No reference is added.
FObject* DragItemList::itemAfter(FObject* item) const {
    for (const Node* node = head; node; node = node->next) {
        if (node->item != item) continue;
        return node->next ? node->next->item : defaultItem;
    }
    return defaultItem;
}

int32 DragItemList::occurrences(FObject* item) const {
    int32 found = 0;
    for (const Node* node = head; node; node = node->next)
        if (node->item == item) found++;
    return found;
}

DragItemIterator* DragItemList::newIterator() const {
    return new DragItemIterator(*this);
}

// The reference is taken only once the node exists, so a failed append leaves both the item and
// the list unchanged.
bool DragItemList::append(FObject* item) {
    if (!item) return false;
    Node* node = new (std::nothrow) Node{nullptr, item};
    if (!node) return false;
    item->addRef();
    if (tail)
        tail->next = node;
    else
        head = node;
    tail = node;
    nodeCount++;
    return true;
}

bool DragItemList::prepend(FObject* item) {
    if (!item) return false;
    Node* node = new (std::nothrow) Node{head, item};
    if (!node) return false;
    item->addRef();
    head = node;
    if (!tail) tail = node;
    nodeCount++;
    return true;
}

// The list's own reference passes to the caller. An empty list answers the default item with a
// reference added, so the caller releases any non-null result in the same way.
FObject* DragItemList::popFront() {
    if (!head) {
        if (defaultItem) defaultItem->addRef();
        return defaultItem;
    }
    Node* node = head;
    FObject* item = node->item;
    head = node->next;
    if (!head) tail = nullptr;
    nodeCount--;
    delete node;
    return item;
}

FObject* DragItemList::popBack() {
    if (!tail) {
        if (defaultItem) defaultItem->addRef();
        return defaultItem;
    }
    Node* before = nullptr;
    // Nodes link forward only, so the one in front of the tail has to be searched from the head.
    // It stays null when the list has a single node.
    for (Node* node = head; node != tail; node = node->next) before = node;
    Node* node = tail;
    FObject* item = node->item;
    if (before)
        before->next = nullptr;
    else
        head = nullptr;
    tail = before;
    nodeCount--;
    delete node;
    return item;
}

void DragItemList::setDefaultItem(FObject* item) {
    // Adding before releasing keeps the item alive when the same one is set again.
    if (item) item->addRef();
    if (defaultItem) defaultItem->release();
    defaultItem = item;
}

FObject* DragItemList::at(int32 index) const {
    if (index < 0 || index >= nodeCount) return defaultItem;
    const Node* node = head;
    for (int32 i = 0; i < index; i++) node = node->next;
    return node->item;
}

// The iterator holds no reference to the list and must not outlive it. Only removeAtIterator moves
// it off a node being deleted, so its current node must not be removed in another way.
DragItemIterator::DragItemIterator(const DragItemList& list) : list(&list), current(list.head) {}

FObject* DragItemIterator::next() {
    if (!current) return list->defaultItem;
    FObject* item = current->item;
    current = current->next;
    return item;
}

// Returns the current item and then steps back: at C in A, B, C it gives C and leaves B current.
// Stepping back from the head leaves no current node, and later calls answer the default item.
FObject* DragItemIterator::previous() {
    if (!current) return list->defaultItem;
    FObject* item = current->item;
    const DragItemList::Node* before = nullptr;
    for (const DragItemList::Node* node = list->head; node != current; node = node->next) before = node;
    current = before;
    return item;
}

namespace {

// A plain pointer without a reference; the destructor of a pack clears it.
UDragPack* currentPack = nullptr;

// Made on first use, destroyed by the shut-down procedure.
std::vector<IDragObserver*>* dragObservers = nullptr;

bool destroyDragObservers() {
    if (dragObservers) {
        // The shared list is emptied and cleared before any observer is released, so one that
        // calls removeObserver while it is destroyed finds no list and returns.
        std::vector<IDragObserver*> observers;
        observers.swap(*dragObservers);
        delete dragObservers;
        dragObservers = nullptr;
        for (IDragObserver* observer : observers) observer->release();
    }
    return true;
}

const OneTimeProcedure dragObserversShutDown(false, &destroyDragObservers, "UDragPack", 50);

// Each observer is told; one that goes away meanwhile is not asked again.
void tellDragObservers(int32 (IDragObserver::*call)(UDragPack*), UDragPack* pack) {
    if (!dragObservers) return;
    // An observer may add or remove observers in its answer, which would upset a walk over the
    // shared vector, so a copy is walked. The added references keep those in the copy alive until
    // their turn. One added meanwhile is first told at the next event.
    std::vector<IDragObserver*> observers = *dragObservers;
    for (IDragObserver* observer : observers) observer->addRef();
    for (IDragObserver* observer : observers) {
        if (dragObservers &&
            std::find(dragObservers->begin(), dragObservers->end(), observer) != dragObservers->end())
            (observer->*call)(pack);
        observer->release();
    }
}

UController* dragController() {
    return UController::instance();
}

int32 dragModifiers() {
    UController* ui = dragController();
    return ui ? ui->getModifiers() : 0;
}

UPoint dragPointIn(const UView* view, const UPoint& screen) {
    UPoint where(screen);
    view->screenToClient(where);
    return where;
}

} // namespace

// The new source adds its own reference to object, so the caller keeps the one it has. With a null
// object or no memory data stays null, and startDrag then drops nothing.
UDragPack::UDragPack(FObject* object, UView* source, int32 startFlags) : source(source) {
    if (object) {
        IMutableDataSource* made = MemoryDataSource::create();
        if (made) made->addObject(object);
        data = made;
    }
    startSetUp(startFlags);
}

// Takes over the caller's reference to data, which setData or the destructor releases later.
UDragPack::UDragPack(IDataSource* data, UView* source, int32 startFlags) : data(data), source(source) {
    startSetUp(startFlags);
}

UDragPack::UDragPack(IDataSource* data) : data(data), flags(kExternal) {
    becomeCurrent();
}

// The copy shares the data and the start points but takes over neither target, window, feedback
// nor modifier filter. The shown flag is cleared because the copy has no feedback on screen.
UDragPack::UDragPack(const UDragPack& other)
    : CmObject(other), referenceObject(other.referenceObject), data(other.data),
      lastModifiers(other.lastModifiers), dragRect(other.dragRect), lastPoint(other.lastPoint),
      startPoint(other.startPoint), sourceStartPoint(other.sourceStartPoint), source(other.source),
      scroller(other.scroller), flags(other.flags & ~uint32(kFeedbackShown)), dropResult(other.dropResult) {
    if (data) data->addRef();
    becomeCurrent();
}

UDragPack::~UDragPack() {
    // Ends the registration with the view first, so the view does not notify a pack that is gone.
    if (target) target->removeDependent(this);
    target = nullptr;
    if (data) data->release();
    data = nullptr;
    delete feedback;
    delete modifierFilter;
    currentPack = nullptr;
}

void UDragPack::becomeCurrent() {
    currentPack = this;
}

void UDragPack::startSetUp(int32 startFlags) {
    becomeCurrent();
    if (startFlags & kAllowVertical) flags |= kMayHoldVertical;
    if (startFlags & kAllowHorizontal) flags |= kMayHoldHorizontal;
    if (startFlags & kAllowCopy) flags |= kCopyByModifier;
    if (startFlags & kHoldAlways) flags |= kHoldWithoutModifier;
    if (UController* ui = dragController()) ui->getMousePosition(startPoint);
    lastPoint = startPoint;
    // The start is also kept in the source view's own coordinates, so a held axis follows the view
    // when it scrolls or moves during the drag.
    if (source) sourceStartPoint = dragPointIn(source, startPoint);
    scroller.setMargin(kStartedScrollMargin);
}

UDragPack* UDragPack::getCurrent() {
    return currentPack;
}

IDataSource* UDragPack::makeDataSource() {
    return MemoryDataSource::create();
}

int32 UDragPack::startDrag(UBitmap* dragImage, const UPoint* imageOffset) {
    // The converter made below adds its own reference to the old data before setData releases the
    // pack's, so the data stays alive inside it.
    if (!data || !source) return kNothingDropped;
    // Other programs are offered text, files and bitmaps made from the objects too.
    setData(new UDataConverter(data, UDataConverter::kOwnObjectsOnly));
    return doDragDrop(source, data, dragImage, imageOffset);
}

// A pack that is already current is used again with its source and flags, and only its data is
// exchanged; otherwise the drag counts as external. Both ways leave one reference for dragLeave to
// release, and both take over the caller's reference to data.
UDragPack* UDragPack::dragEnter(IDataSource* data, UWindow* window) {
    UDragPack* pack = currentPack;
    if (pack) {
        pack->addRef();
        pack->setData(data);
    } else {
        pack = new UDragPack(data);
    }
    pack->window = window;
    tellDragObservers(&IDragObserver::dragStarted, pack);
    // Set after the observers have heard of the start, so the exchange of data above does not
    // report a change in a drag they do not know yet.
    pack->flags |= kStarted;
    return pack;
}

void UDragPack::readModifiers(int32 modifiers) {
    UController* ui = dragController();
    if (!ui) return;
    // A value of -1 has the controller refresh its modifiers itself; any other value is taken as
    // the new state.
    if (modifiers == -1)
        ui->updateModifiers();
    else
        ui->setModifiers(modifiers);
}

// An overlay counts as part of the window it lies over, so a target inside one still belongs to
// the window being dragged over. The climb ends at the first window that is no overlay, or at an
// overlay without a parent.
UWindow* UDragPack::windowOf(UView* view) {
    UWindow* of = view ? view->getWindow() : nullptr;
    while (of && of->getWindowType() == UWindow::kOverlay) {
        UWindow* parent = static_cast<UOverlayWindow*>(of)->getParentWindow();
        if (!parent) break;
        of = parent;
    }
    return of;
}

// While the mouse stays in the visible part of the target, only that target is asked. Once it is
// outside, the target is left and a new one is searched in the same call, so no extra mouse move
// is needed to enter the next view.
void UDragPack::dragOver(const UPoint& point, int32 modifiers, bool loop) {
    readModifiers(modifiers);
    if (window) {
        if (target) {
            const UPoint inTarget = dragPointIn(target, point);
            URect visible;
            const bool inside =
                target->getVisibleClientRect(visible) && visible.rect.pointInside(inTarget.toPoint());
            if (inside && windowOf(target) == window) {
                overTarget(point, loop);
                updateCopyState();
                return;
            }
            target->onDragLeave(inTarget, this);
            // Hiding passes the target to the feedback, so it has to come before the target is
            // forgotten.
            hideFeedback();
            clearFeedback();
            setAccepted(false);
            forgetTarget();
            // The held axis belongs to the target just left; the next one is asked and decides
            // anew.
            flags &= ~uint32(kHeldVertical | kHeldHorizontal);
        }
        findTarget(point);
    }
    updateCopyState();
}

// True means an axis is to be held, though the choice may still be open: overTarget makes it when
// neither held flag is set on return.
bool UDragPack::holdAxis(int32 modifiers) {
    if (!(flags & (kMayHoldVertical | kMayHoldHorizontal))) return false;
    if (target != source) {
        FMessage* ask = new FMessage(kAllowDragConstrain);
        ask->setObject(kDragPackAttribute, this, 0);
        const int32 answer = target->handleMessage(ask);
        ask->release();
        // A target that does not allow it keeps the axis as it is.
        if (answer != 1) return false;
    }
    // With the modifier needed, releasing it clears the axis, and while it is down the axis once
    // chosen stays. Without it, permission for both axes clears the choice so that it is made
    // again at each move, and permission for one fixes that one.
    if (!(flags & kHoldWithoutModifier)) {
        if (!isConstrainModifier(modifiers)) {
            flags &= ~uint32(kHeldVertical | kHeldHorizontal);
            return false;
        }
    } else if ((flags & kMayHoldVertical) && (flags & kMayHoldHorizontal)) {
        flags &= ~uint32(kHeldVertical | kHeldHorizontal);
    } else if (flags & kMayHoldVertical) {
        flags |= kHeldVertical;
    } else {
        flags |= kHeldHorizontal;
    }
    return true;
}

void UDragPack::overTarget(UPoint point, bool loop) {
    // autoScroll compares this with the real mouse position. The point changed by a held axis
    // could differ from it and would end the scrolling at once.
    const UPoint given = point;
    if (holdAxis(dragModifiers()) && !(flags & (kHeldVertical | kHeldHorizontal))) {
        // The axis follows the way the mouse has gone furthest from the start.
        const UPoint moved = source ? dragPointIn(source, point) : point;
        const UPoint& start = source ? sourceStartPoint : startPoint;
        // From a start at (100, 100) to (130, 110) the ways are 30 across and 10 down, so the
        // horizontal axis is held and the point becomes (130, 100). Equal ways hold the vertical
        // one.
        if (std::abs(start.y - moved.y) < std::abs(start.x - moved.x))
            flags |= kHeldHorizontal;
        else
            flags |= kHeldVertical;
    }
    if (flags & (kHeldVertical | kHeldHorizontal)) {
        UPoint held(sourceStartPoint);
        if (source)
            source->clientToScreen(held);
        else
            held = startPoint;
        if (flags & kHeldVertical) point.x = held.x;
        if (flags & kHeldHorizontal) point.y = held.y;
    }
    // The target is asked at every move, since its answer may depend on the place inside it.
    setAccepted(target->onDragInside(dragPointIn(target, point), this));
    if (isAccepted()) {
        if (feedback && !(flags & kFeedbackShown)) {
            lastPoint = point;
            showFeedback();
        } else if (feedback && (flags & kFeedbackShown) &&
                   (point.x != lastPoint.x || point.y != lastPoint.y)) {
            feedback->move(this, target, point);
        }
    } else {
        hideFeedback();
    }
    lastPoint = point;
    // The target is tested again because its answer above may have made it go away.
    if (target && !(target->getFlags() & UView::kNoDragScroll)) autoScroll(given, loop);
}

// Scrolls once per dragOver, or repeatedly when loop is set and the mouse rests with a button
// down. Feedback that must not be scrolled along is hidden before the step and shown again after
// it.
void UDragPack::autoScroll(const UPoint& point, bool loop) {
    UController* ui = dragController();
    while (target && scroller.prepare(target)) {
        const bool hides = feedback && feedback->hideWhileScrolling();
        if (isAccepted() && hides) hideFeedback();
        scroller.scroll();
        if (isAccepted() && feedback) {
            if (!hides)
                feedback->move(this, target, lastPoint);
            else
                showFeedback();
        } else if (!isAccepted()) {
            hideFeedback();
        }
        // Only while the mouse stands still with a button held: a move is the next dragOver's.
        if (!loop || !ui || ui->getMouseButtons() == 0) return;
        IPlatformEventHandler* platform = platformEventHandler();
        UPoint now;
        if (!platform || !platform->getMousePosition(now) || now.x != point.x || now.y != point.y) return;
        if (!target) return;
        // Scrolling has put other content under the resting mouse, so the target is asked again,
        // and the feedback changes only when the answer does.
        const bool accepted = target->onDragInside(dragPointIn(target, now), this);
        if (accepted != isAccepted()) {
            setAccepted(accepted);
            if (accepted)
                showFeedback();
            else
                hideFeedback();
        }
        // Handling an event can change the target, which the loop condition checks before the next
        // step.
        ui->processPendingEvent();
    }
}

void UDragPack::findTarget(const UPoint& point) {
    CmArray under;
    window->collectSubViewsAt(dragPointIn(window, point), under, true, nullptr);
    lastPoint = point;
    // Walks the collected views from the last to the first and stops at the first enabled one that
    // takes the drag. If none does, the pack is left without a target.
    for (int32 i = under.count() - 1; i >= 0; i--) {
        auto* candidate = static_cast<UView*>(under.at(i));
        if (!candidate->isEnabled()) continue;
        const UPoint inCandidate = dragPointIn(candidate, point);
        // The candidate becomes the target before it is asked, so that update can clear the
        // pointer if the view goes away during onDragEnter.
        setTarget(candidate);
        if (candidate->onDragEnter(inCandidate, this)) {
            // The target may have gone during its own answer.
            if (target != candidate) return;
            setAccepted(candidate->onDragInside(inCandidate, this));
            if (isAccepted()) showFeedback();
            return;
        }
        forgetTarget();
    }
}

void UDragPack::updateCopyState() {
    if (!isAccepted()) return;
    // An external drag counts as a copy whatever the modifiers are.
    if (isExternal() || !target) {
        flags |= kCopy;
        return;
    }
    const int32 modifiers = dragModifiers();
    const bool copy = isCopyModifier(modifiers);
    // The modifiers are compared as well as the copy state, so a change that leaves the state
    // alone still reaches the feedback.
    if (copy == isCopy() && modifiers == lastModifiers) return;
    if (copy)
        flags |= kCopy;
    else
        flags &= ~uint32(kCopy);
    lastModifiers = modifiers;
    // The feedback may show the new state.
    if (feedback) feedback->move(this, target, lastPoint);
}

int32 UDragPack::dragLeave(const UPoint& point) {
    // The observers hear of the end while the target and the data are still in place.
    tellDragObservers(&IDragObserver::dragFinished, this);
    flags &= ~uint32(kStarted);
    if (target) {
        target->onDragLeave(dragPointIn(target, point), this);
        hideFeedback();
        clearFeedback();
        forgetTarget();
    }
    window = nullptr;
    scroller.reset();
    setAccepted(false);
    // This may destroy the pack, so nothing may touch its members afterwards. The answer is the
    // number of references left.
    return static_cast<int32>(release());
}

// Without an accepting target nothing is dropped, but the drag is ended all the same. The caller
// must not use the pack afterwards unless it holds a reference of its own.
int32 UDragPack::drop(const UPoint& point, int32 modifiers) {
    readModifiers(modifiers);
    int32 result = kNothingDropped;
    if (isAccepted() && target) {
        hideFeedback();
        UView* onto = target;
        result = onto->onDrop(dragPointIn(onto, point), this);
        dropResult = result;
        if (result != kNothingDropped)
            if (UWindow* of = onto == target ? onto->getWindow() : nullptr) of->bringToFront();
    }
    dragLeave(point);
    // The local copy is returned because dragLeave may have destroyed the pack together with
    // dropResult.
    return result;
}

// Takes over the caller's reference to newData. The new data is in place before the old is
// released and the observers are told, so they see the new state.
void UDragPack::setData(IDataSource* newData) {
    if (newData == data) {
        // The caller's reference is one too many.
        if (newData) newData->release();
        return;
    }
    IDataSource* old = data;
    data = newData;
    if (old) {
        old->release();
        if (flags & kStarted) tellDragObservers(&IDragObserver::dragPackChanged, this);
    }
}

int32 UDragPack::getObjectCount() const {
    return data ? data->objectCount() : 0;
}

// The object is lent and stays the data's own. A wrong class gives null, just as a bad index does.
FObject* UDragPack::getDragObject(int32 index, const char8* className) const {
    FObject* object = data ? data->objectAt(index) : nullptr;
    if (!object || (className && !object->isTypeOf(className, true))) return nullptr;
    return object;
}

// Unlike getDragObject, this gives the caller a reference to release, whether the object was
// converted or fits as it is.
FObject* UDragPack::getConvertedObject(int32 index, const char8* className) const {
    FObject* object = data ? data->objectAt(index) : nullptr;
    if (!object) return nullptr;
    if (className && !object->isTypeOf(className, true)) {
        FUnknown* made = Converter::instance().convert(object, className);
        if (!made) return nullptr;
        if (CmObject* cm = castToCmObject(made)) return cm;
        made->release();
        return nullptr;
    }
    object->addRef();
    return object;
}

FObject* UDragPack::findItem(FObject* item) const {
    const int32 count = getObjectCount();
    // The count is 0 without data, so the loop body can use data untested. Objects are compared by
    // address, not by content.
    for (int32 i = 0; i < count; i++)
        if (data->objectAt(i) == item) return item;
    return nullptr;
}

int32 UDragPack::countItem(FObject* item) const {
    int32 found = 0;
    const int32 count = getObjectCount();
    for (int32 i = 0; i < count; i++)
        if (data->objectAt(i) == item) found++;
    return found;
}

// The pack registers with the view so that update hears from it. Returning early for the same view
// avoids a second registration, which a single removal would not undo.
void UDragPack::setTarget(UView* view) {
    if (target == view) return;
    forgetTarget();
    target = view;
    if (target) target->addDependent(this);
}

void UDragPack::forgetTarget() {
    if (target) target->removeDependent(this);
    target = nullptr;
}

void UDragPack::update(FUnknown* changed, int32 message) {
    // The sender is compared as the view's IDependent base, because the FUnknown address of an
    // object with several bases depends on the base it is reached through.
    if (message == 2 && target && changed == static_cast<FUnknown*>(static_cast<IDependent*>(target))) {
        target->removeDependent(this);
        target = nullptr;
        return;
    }
    CmObject::update(changed, message);
}

void UDragPack::setAccepted(bool accepted) {
    if (accepted)
        flags |= kAccepted;
    else
        flags &= ~uint32(kAccepted);
}

void UDragPack::showFeedback() {
    // The flag pairs the calls: the feedback gets one show for one hide, however often these two
    // methods are called.
    if (!feedback || (flags & kFeedbackShown)) return;
    feedback->show(this, target);
    flags |= kFeedbackShown;
}

void UDragPack::hideFeedback() {
    if (!feedback || !(flags & kFeedbackShown)) return;
    feedback->hide(this, target);
    flags &= ~uint32(kFeedbackShown);
}

// Takes ownership of newFeedback. The old one is taken off the screen before it is deleted, and
// the new one appears at once only if the old was visible.
void UDragPack::setFeedback(UDragFeedback* newFeedback) {
    const bool wasShown = (flags & kFeedbackShown) != 0;
    hideFeedback();
    delete feedback;
    feedback = newFeedback;
    if (wasShown && feedback) showFeedback();
}

void UDragPack::clearFeedback() {
    hideFeedback();
    delete feedback;
    feedback = nullptr;
}

void UDragPack::setModifierFilter(UDragModifierFilter* filter) {
    // Setting the same filter again must not delete the one that is kept.
    if (filter == modifierFilter) return;
    delete modifierFilter;
    modifierFilter = filter;
}

// Without the permission given at the start no modifier makes a copy. With it the filter decides,
// or the Alt key when there is none.
bool UDragPack::isCopyModifier(int32 modifiers) const {
    if (!(flags & kCopyByModifier)) return false;
    return modifierFilter ? modifierFilter->isCopy(modifiers) : (modifiers & IMainLoop::kAlt) != 0;
}

bool UDragPack::isConstrainModifier(int32 modifiers) const {
    return modifierFilter ? modifierFilter->isConstrain(modifiers) : (modifiers & IMainLoop::kControl) != 0;
}

// An observer added twice stands in the list twice, is told twice and needs two calls of
// removeObserver, since each entry has its own reference.
void UDragPack::addObserver(IDragObserver* observer) {
    if (!observer) return;
    if (!dragObservers) dragObservers = new std::vector<IDragObserver*>;
    observer->addRef();
    dragObservers->push_back(observer);
}

void UDragPack::removeObserver(IDragObserver* observer) {
    if (!dragObservers || !observer) return;
    auto it = std::find(dragObservers->begin(), dragObservers->end(), observer);
    if (it == dragObservers->end()) return;
    // The entry leaves the list before its reference is given back, so the list does not hold a
    // pointer to an observer that this release destroys.
    dragObservers->erase(it);
    observer->release();
}

int32 UDragPack::countObservers() {
    return dragObservers ? static_cast<int32>(dragObservers->size()) : 0;
}
