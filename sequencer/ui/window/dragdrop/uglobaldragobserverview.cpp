#include "sequencer/ui/window/dragdrop/uglobaldragobserverview.h"

#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/values/controllers/icontroller.h"

UGlobalDragObserverView::UGlobalDragObserverView(const URect& frame, IController* listener)
    : UView(frame, nullptr), listener(listener) {
    if (listener) listener->addRef();
}

UGlobalDragObserverView::UGlobalDragObserverView(const UGlobalDragObserverView& other)
    : UView(other), IDragObserver(), listener(other.listener) {
    if (listener) listener->addRef();
}

UGlobalDragObserverView::~UGlobalDragObserverView() {
    if (listener) listener->release();
}

tresult UGlobalDragObserverView::queryInterface(const TUID& id, void** obj) {
    if (id == IDragObserver::iid) {
        addRef();
        *obj = static_cast<IDragObserver*>(this);
        return kResultOk;
    }
    return UView::queryInterface(id, obj);
}

int32 UGlobalDragObserverView::tellListener(const char8* name, UDragPack* pack) {
    if (!listener) return -1;
    FMessage* message = new FMessage(name);
    message->setObject("GDOVView", this, 0);
    if (pack) message->setObject("GDOVDragPack", pack, 0);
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
