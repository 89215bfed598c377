// `UGlobalDragObserverView`: a view that is told about every drag in the program (a global drag
// observer) and passes each event on to its listener as a message whose name begins "GDOV", with
// the object attributes "GDOVView" (this view) and "GDOVDragPack" (the pack, when there is one).
// The four drag calls of the view send "GDOVOnDragEnter", "GDOVOnDragLeave", "GDOVOnDragInside"
// and "GDOVOnDrop" with the point as "GDOVDragPos". Without a listener nothing is sent and every
// answer is -1 (the drag calls refuse).
//
// The view holds a reference to its listener; a copy shares the listener with a reference of its
// own. Main thread only.
#pragma once

#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/dragdrop/udragpack.h"

class IController;

class UGlobalDragObserverView : public UView, public IDragObserver {
public:
    FOBJECT_TYPE(UGlobalDragObserverView, UView)

    UGlobalDragObserverView(const URect& frame, IController* listener);
    UGlobalDragObserverView(const UGlobalDragObserverView& other);
    ~UGlobalDragObserverView() override;

    // Answers the drag-observer interface for its id; every other id goes to the object model.
    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return UView::addRef(); }
    uint32 release() override { return UView::release(); }

    CmObject* clone() const override { return new UGlobalDragObserverView(*this); }

    // Joins the global drag observers once attached to a window, leaves them when removed.
    void attached(UView* parent) override;
    void removed(UView* parent) override;

    // "GDOVOnDragEnter", "GDOVOnDragLeave", "GDOVOnDragInside" (true when the listener answers 1)
    // and "GDOVOnDrop" (2 when it answers 1), each with "GDOVDragPos" = where.
    bool onDragEnter(const UPoint& where, UDragPack* drag) override;
    bool onDragLeave(const UPoint& where, UDragPack* drag) override;
    bool onDragInside(const UPoint& where, UDragPack* drag) override;
    int32 onDrop(const UPoint& where, UDragPack* drag) override;

    // "GDOVDragStarted", "GDOVDragFinished", "GDOVDragPackChanged": the listener's answer.
    int32 dragStarted(UDragPack* pack) override;
    int32 dragFinished(UDragPack* pack) override;
    int32 dragPackChanged(UDragPack* pack) override;

    IController* getListener() const { return listener; }

private:
    int32 tellListener(const char8* name, UDragPack* pack, const UPoint* where = nullptr);

    IController* listener = nullptr;
};
