// `OleDropTarget`: the drop target of one native top-level window (or of the frame window, for
// the desktop). The seam tells it about drags from other clients in the shape of OLE's
// IDropTarget. Text is all it takes so far: a drag that offers text becomes a drag pack holding
// one `CmString` (its text read only at the drop), offered to the views under the pointer from
// the innermost outwards; the first whose `onDragInside` accepts it gets the enter, the drop and
// the leave. The pack's drag rectangle is centred on the pointer (screen coordinates). Every
// other drag is refused (DROPEFFECT_NONE).
//
// Reference counted: the creator registers it with `plat::registerDragDrop` and keeps one
// reference until it revokes the registration. UI thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/win/plat/dragdrop.h"

class UDragPack;
class UPoint;
class UView;
class UWindow;

class OleDropTarget : public FObject, public plat::DropTarget {
public:
    // window: the window the native window belongs to (the desktop for the frame); not counted.
    explicit OleDropTarget(UWindow* window);
    ~OleDropTarget() override;

    uint32 dragEnter(plat::HWnd hwnd, const plat::DropOffer& offer, uint32 keyState, plat::Point point,
                     uint32 allowed) override;
    uint32 dragOver(plat::HWnd hwnd, uint32 keyState, plat::Point point, uint32 allowed) override;
    void dragLeave(plat::HWnd hwnd) override;
    uint32 drop(plat::HWnd hwnd, const plat::DropOffer& offer, uint32 keyState, plat::Point point,
                uint32 allowed) override;

    UWindow* getWindow() const { return window; }

    // Registers a new target for hwnd; the seam's registration holds the answered reference
    // (release it after revoking). Null when the seam refused the registration.
    static OleDropTarget* registerFor(plat::HWnd hwnd, UWindow* window);
    // Revokes hwnd's registration and releases target.
    static void revoke(plat::HWnd hwnd, OleDropTarget* target);

private:
    // The view under point (screen coordinates) that takes the pack, or null.
    UView* findTarget(plat::Point point);
    static UPoint inView(UView* view, plat::Point point);
    void setTarget(UView* view, plat::Point point);
    void clear();

    UWindow* window = nullptr;
    UDragPack* pack = nullptr;
    UView* target = nullptr; // referenced while the drag is over it
};
