/*
 * Forwards two kinds of drag events to one listener: the global observer calls and the drag calls
 * made on the view itself. Both go through `tellListener`, which waits for the listener's answer
 * and returns it. Observer calls pass that number back unchanged, while drag calls count only 1 as
 * acceptance. Registration follows attachment, so the global calls start and stop with it.
 */
#include "sequencer/ui/window/dragdrop/uglobaldragobserverview.h"

#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/values/controllers/icontroller.h"

UGlobalDragObserverView::UGlobalDragObserverView(const URect& frame, IController* listener)
    : UView(frame, nullptr), listener(listener) {
    if (listener) listener->addRef();
}

UGlobalDragObserverView::UGlobalDragObserverView(const UGlobalDragObserverView& other)
    : UView(other), IDragObserver(), listener(other.listener) {
    // Registration is not copied: the copy hears global drags only after its own `attached` call.
    if (listener) listener->addRef();
}

UGlobalDragObserverView::~UGlobalDragObserverView() {
    UDragPack::removeObserver(this);
    if (listener) listener->release();
}

void UGlobalDragObserverView::attached(UView* parent) {
    UView::attached(parent);
    // Leaving first keeps the view from being registered twice if it is attached again without a
    // removal between.
    UDragPack::removeObserver(this);
    UDragPack::addObserver(this);
}

void UGlobalDragObserverView::removed(UView* parent) {
    UView::removed(parent);
    // This comes last because it gives up the registry's reference to the view, which may be the
    // final one.
    UDragPack::removeObserver(this);
}

tresult UGlobalDragObserverView::queryInterface(const TUID& id, void** obj) {
    if (id == IDragObserver::iid) {
        // The caller receives a reference of its own and must release it.
        addRef();
        *obj = static_cast<IDragObserver*>(this);
        return kResultOk;
    }
    return UView::queryInterface(id, obj);
}

int32 UGlobalDragObserverView::tellListener(const char8* name, UDragPack* pack, const UPoint* where) {
    if (!listener) return -1;
    FMessage* message = new FMessage(name);
    message->setObject("GDOVView", this, 0);
    if (pack) message->setObject("GDOVDragPack", pack, 0);
    // The message gets a copy of the point, so it does not depend on the caller's `where`.
    if (where) message->setObject("GDOVDragPos", new UPoint(*where), 1);
    const int32 answer = listener->handleMessage(message);
    message->release();
    return answer;
}

int32 UGlobalDragObserverView::dragStarted(UDragPack* pack) {
    return tellListener("GDOVDragStarted", pack);
}

int32 UGlobalDragObserverView::dragFinished(UDragPack* pack) {
    return tellListener("GDOVDragFinished", pack);
}

int32 UGlobalDragObserverView::dragPackChanged(UDragPack* pack) {
    return tellListener("GDOVDragPackChanged", pack);
}

bool UGlobalDragObserverView::onDragEnter(const UPoint& where, UDragPack* drag) {
    return tellListener("GDOVOnDragEnter", drag, &where) == 1;
}

bool UGlobalDragObserverView::onDragLeave(const UPoint& where, UDragPack* drag) {
    return tellListener("GDOVOnDragLeave", drag, &where) == 1;
}

bool UGlobalDragObserverView::onDragInside(const UPoint& where, UDragPack* drag) {
    return tellListener("GDOVOnDragInside", drag, &where) == 1;
}

int32 UGlobalDragObserverView::onDrop(const UPoint& where, UDragPack* drag) {
    // A taken drop is always reported as a copy, even when the pack is set to move; an answer of 2
    // counts as nothing dropped.
    return tellListener("GDOVOnDrop", drag, &where) == 1 ? UDragPack::kCopied : UDragPack::kNothingDropped;
}
