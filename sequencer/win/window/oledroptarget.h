// `OleDropTarget`: the drop target of one native top-level window (or of the frame window, for
// the desktop). The seam tells it about drags over the window in the shape of OLE's IDropTarget,
// and it hands them to the current drag pack (`UDragPack`), which asks the views under the mouse.
//
// A drag of this process brings its data object (`QeltDataObject`), which answers the drag's
// `IDataSource` itself and carries the drag image: while such a drag is over the window a feedback
// window shows the image beside the mouse (an ARGB, click-through, override-redirect window at the
// mouse plus the image offset, its horizontal offset raised to 20, at the image's own alpha,
// which `QeltDataObject::setDragImage` made 80 % of what it was). Data of another client is read
// through an `OleImportDataSource` and a `UDataConverter` (conversion flag 0), so that its text,
// files and bitmap also count as objects.
//
// `DragEnter`, `DragOver`, `DragLeave` and `Drop` are OLE's; without a current pack they answer
// S_FALSE, E_UNEXPECTED, E_UNEXPECTED and S_OK (effect untouched). What the views or the drag
// observers raise while the drag enters, leaves or drops stays here: entering answers S_FALSE,
// leaving goes on, a drop counts as nothing dropped. The key state's MK_* bits map
// to the framework's buttons (1 left, 2 middle, 4 right) and modifiers (1 Shift, 2 Alt, 4 Ctrl).
//
// Reference counted: the creator registers it with `plat::registerDragDrop` and keeps one
// reference until it revokes the registration. UI thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/win/plat/dragdrop.h"
#include "sequencer/win/window/oletypes.h"

class DropOfferReader;
class UWindow;

class OleDropTarget : public FObject, public plat::DropTarget {
public:
    // window: the window the native window belongs to (the desktop for the frame); not counted.
    explicit OleDropTarget(UWindow* window);
    ~OleDropTarget() override;

    // The OLE-shaped operations; point in screen coordinates, effect in and out.
    tresult DragEnter(ole::IDataObject* dataObject, uint32 keyState, plat::Point point, uint32* effect);
    tresult DragOver(uint32 keyState, plat::Point point, uint32* effect);
    tresult DragLeave();
    tresult Drop(ole::IDataObject* dataObject, uint32 keyState, plat::Point point, uint32* effect);

    // The seam's calls: the data object is the drag's own (a drag of this process) or one over
    // the other client's offer.
    uint32 dragEnter(plat::HWnd hwnd, const plat::DropOffer& offer, uint32 keyState, plat::Point point,
                     uint32 allowed) override;
    uint32 dragOver(plat::HWnd hwnd, uint32 keyState, plat::Point point, uint32 allowed) override;
    void dragLeave(plat::HWnd hwnd) override;
    uint32 drop(plat::HWnd hwnd, const plat::DropOffer& offer, uint32 keyState, plat::Point point,
                uint32 allowed) override;

    UWindow* getWindow() const { return window; }
    // The feedback window while it is shown, else 0.
    plat::HWnd getFeedbackWindow() const { return feedbackWindow; }

    // The framework's buttons and modifiers of an OLE key state.
    static void mapKeyState(uint32 keyState, int32& buttons, int32& modifiers);
    // The smallest horizontal offset of the feedback window from the mouse.
    static constexpr int32 kMinFeedbackOffsetX = 20;
    static constexpr const char* kFeedbackWindowClass = "DragFeedbackWindowClass";

    // Registers a new target for hwnd; the seam's registration holds the answered reference
    // (release it after revoking). Null when the seam refused the registration.
    static OleDropTarget* registerFor(plat::HWnd hwnd, UWindow* window);
    // Revokes hwnd's registration and releases target.
    static void revoke(plat::HWnd hwnd, OleDropTarget* target);

private:
    ole::IDataObject* dataObjectOf(const plat::DropOffer& offer);
    void forgetOffer();
    void showFeedback(ole::IDataObject* dataObject, plat::Point point);
    void destroyFeedback();

    UWindow* window = nullptr;
    plat::HWnd feedbackWindow = 0;
    int32 imageOffsetX = 0;
    int32 imageOffsetY = 0;
    DropOfferReader* offerReader = nullptr; // the other client's offer while its drag is over us
};
