/*
 * Translates the seam's drag calls into OLE-shaped ones and those into work for the current
 * UDragPack. The lower-case calls run the upper-case operation and cut its answer down to the
 * effects the source allows. DragEnter gives the pack a data source, DragOver and Drop steer it,
 * and the operations look the pack up again through UDragPack::getCurrent() instead of keeping a
 * pointer to it. The target itself holds the feedback window, its offset and the reader of a
 * foreign offer. Leaving and dropping first remove the window, then tell the pack, and give up the
 * reader last.
 */
#include "sequencer/win/window/oledroptarget.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/graphics.h"
#include "sequencer/ui/window/dragdrop/udataconverter.h"
#include "sequencer/ui/window/dragdrop/udragpack.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/plat/window.h"
#include "sequencer/win/window/foreigndataobject.h"
#include "sequencer/win/window/oleimportdatasource.h"
#include "sequencer/win/window/qeltdataobject.h"

#include <cstring>
#include <vector>

namespace {

// WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT | WS_EX_TOPMOST.
constexpr uint32 kFeedbackExStyle = 0x080800A8;
constexpr uint32 kPopupStyle = 0x80000000; // WS_POPUP

// Window events take client coordinates while the pack gets the screen point, so just the former
// pass through here. Without a window the point stays in screen coordinates.
UPoint clientPoint(UWindow* window, plat::Point point) {
    UPoint where(point.x, point.y);
    if (window) window->screenToClient(where);
    return where;
}

// The premultiplied ARGB32 pixels of bitmap, row by row; empty without an image.
std::vector<uint32> premultipliedPixels(UBitmap& bitmap, int32& width, int32& height) {
    std::vector<uint32> pixels;
    Graphics::IBitmap* image = bitmap.getNativeBitmap();
    // width and height are not written on this path, so the caller has to set them beforehand.
    if (!image) return pixels;
    Graphics::Point size;
    image->getSize(&size);
    width = static_cast<int32>(size.x);
    height = static_cast<int32>(size.y);
    if (width <= 0 || height <= 0) return pixels;
    Graphics::IBitmapAccessor* access = image->lock(Graphics::IBitmap::kPremultiplied);
    if (!access) return pixels;
    // resize fills the block with 0, so a row the accessor cannot give stays fully transparent.
    // Rows are copied singly because the accessor hands out one pointer per row: with width 32,
    // row 2 starts at element 64 and takes 128 bytes.
    pixels.resize(static_cast<size_t>(width) * height);
    for (int32 y = 0; y < height; y++) {
        const void* row = access->getRow(y);
        if (row) std::memcpy(&pixels[static_cast<size_t>(y) * width], row, static_cast<size_t>(width) * 4);
    }
    access->release();
    return pixels;
}

} // namespace

OleDropTarget::OleDropTarget(UWindow* window) : window(window) {}

// Both calls reset their member, so running them again after revoke does no harm.
OleDropTarget::~OleDropTarget() {
    destroyFeedback();
    forgetOffer();
}

// The bits are translated singly because the two sides order them differently: OLE's right button
// 0x02 becomes 4 and its middle button 0x10 becomes 2. A keyState of 0x09 (left button and Ctrl)
// gives buttons 1 and modifiers 4.
void OleDropTarget::mapKeyState(uint32 keyState, int32& buttons, int32& modifiers) {
    modifiers = 0;
    if (keyState & ole::MK_SHIFT) modifiers |= 1;
    if (keyState & ole::MK_ALT) modifiers |= 2;
    if (keyState & ole::MK_CONTROL) modifiers |= 4;
    buttons = 0;
    if (keyState & ole::MK_LBUTTON) buttons |= 1;
    if (keyState & ole::MK_MBUTTON) buttons |= 2;
    if (keyState & ole::MK_RBUTTON) buttons |= 4;
}

tresult OleDropTarget::DragEnter(ole::IDataObject* dataObject, uint32 keyState, plat::Point point,
                                 uint32* effect) {
    // A drag without a data object has nothing to hand on (OLE would have faulted here).
    if (!dataObject) return ole::S_FALSE;
    IDataSource* data = nullptr;
    // What the views and observers raise stays here, as nothing may pass the drop target: the
    // drag goes on without this window.
    try {
        void* found = nullptr;
        // This question tells the two kinds of drag apart. A successful answer comes with a
        // reference, which data owns from here on, just as it owns the new converter in the other
        // branch.
        if (dataObject->queryInterface(IDataSource::iid, &found) == kResultOk && found) {
            // Data of this process: its own source, and its drag image beside the mouse.
            data = static_cast<IDataSource*>(found);
            showFeedback(dataObject, point);
        } else {
            auto* import = new OleImportDataSource(dataObject);
            data = new UDataConverter(import, UDataConverter::kConvertAll);
            import->release();
        }
        int32 buttons = 0, modifiers = 0;
        mapKeyState(keyState, buttons, modifiers);
        if (window)
            window->handleMouseEvent(UWindow::kDragEnter, clientPoint(window, point), buttons, modifiers);
        // data is cleared before the call, so an exception out of dragEnter cannot make the catch
        // block release a reference that was already handed over.
        IDataSource* handed = data; // the pack takes the reference over
        data = nullptr;
        UDragPack::dragEnter(handed, window);
    } catch (...) {
        if (data) data->release();
        return ole::S_FALSE;
    }
    if (!UDragPack::getCurrent()) return ole::S_FALSE;
    // Entering counts as the first move too, so effect is filled in before the seam gets its
    // answer.
    return DragOver(keyState, point, effect);
}

tresult OleDropTarget::DragOver(uint32 keyState, plat::Point point, uint32* effect) {
    // The image follows the mouse before the pack is looked up, so it moves even when there is no
    // pack. SWP_NOSIZE makes the two zeros for the size meaningless.
    if (feedbackWindow)
        plat::setWindowPos(feedbackWindow, 0, point.x + imageOffsetX, point.y + imageOffsetY, 0, 0,
                           plat::SWP_NOSIZE | plat::SWP_NOZORDER | plat::SWP_NOACTIVATE);
    UDragPack* pack = UDragPack::getCurrent();
    if (!pack) return ole::E_UNEXPECTED;
    int32 buttons = 0, modifiers = 0;
    mapKeyState(keyState, buttons, modifiers);
    if (window) window->handleMouseEvent(UWindow::kDragOver, clientPoint(window, point), buttons, modifiers);
    pack->dragOver(UPoint(point.x, point.y), modifiers, true);
    // The pack may be gone once the views were asked.
    pack = UDragPack::getCurrent();
    if (effect) {
        // A pack that has gone or is not accepted means that nothing would be dropped here;
        // otherwise the pack decides between copy and move.
        if (!pack || !pack->isAccepted())
            *effect = ole::DROPEFFECT_NONE;
        else
            *effect = pack->isCopy() ? ole::DROPEFFECT_COPY : ole::DROPEFFECT_MOVE;
    }
    return ole::S_OK;
}

tresult OleDropTarget::DragLeave() {
    destroyFeedback();
    UDragPack* pack = UDragPack::getCurrent();
    if (!pack) return ole::E_UNEXPECTED;
    try {
        if (window) window->handleMouseEvent(UWindow::kMouseLeave, UPoint(0, 0), 0, 0);
        UPoint last;
        // Leaving brings no mouse position, so the pack gets back the last point it recorded.
        pack->getLastPoint(last);
        pack->dragLeave(last);
    } catch (...) {
        // Ignored: the drag has left this window either way.
    }
    return ole::S_OK;
}

tresult OleDropTarget::Drop(ole::IDataObject*, uint32 keyState, plat::Point point, uint32* effect) {
    // The image goes first, so it does not stay on screen while the views take the drop.
    destroyFeedback();
    UDragPack* pack = UDragPack::getCurrent();
    if (!pack) return ole::S_OK;
    int32 buttons = 0, modifiers = 0;
    mapKeyState(keyState, buttons, modifiers);
    int32 result = UDragPack::kNothingDropped;
    try {
        result = pack->drop(UPoint(point.x, point.y), modifiers);
    } catch (...) {
        // What a view raised while it took the drop counts as nothing dropped.
        result = UDragPack::kNothingDropped;
    }
    if (effect) {
        *effect = result == UDragPack::kMoved    ? ole::DROPEFFECT_MOVE
                  : result == UDragPack::kCopied ? ole::DROPEFFECT_COPY
                                                 : ole::DROPEFFECT_NONE;
    }
    return ole::S_OK;
}

// On either path the caller gets a reference it must release. The drag's own object is preferred;
// otherwise the reader of an earlier offer is detached before a new one replaces it, so this
// target keeps track of one offer at a time.
ole::IDataObject* OleDropTarget::dataObjectOf(const plat::DropOffer& offer) {
    if (FUnknown* local = offer.localObject()) {
        void* found = nullptr;
        if (local->queryInterface(ole::IDataObject::iid, &found) == kResultOk && found)
            return static_cast<ole::IDataObject*>(found);
    }
    forgetOffer();
    offerReader = new DropOfferReader(offer);
    return new ForeignDataObject(offerReader);
}

void OleDropTarget::forgetOffer() {
    // The data object may outlive the drag (a view may keep the pack's data): it reads nothing
    // more once the offer has gone.
    if (offerReader) offerReader->detach();
    offerReader = nullptr;
}

uint32 OleDropTarget::dragEnter(plat::HWnd, const plat::DropOffer& offer, uint32 keyState, plat::Point point,
                                uint32 allowed) {
    ole::IDataObject* dataObject = dataObjectOf(offer);
    uint32 effect = allowed;
    const tresult answer = DragEnter(dataObject, keyState, point, &effect);
    // An OleImportDataSource holds its own reference to the data object, so the pack's source can
    // go on reading after this one is dropped.
    dataObject->release();
    // The mask holds back an effect the source did not offer: with allowed 1 (copy), a move answer
    // of 2 becomes 0.
    return answer == ole::S_OK ? effect & allowed : plat::DROPEFFECT_NONE;
}

uint32 OleDropTarget::dragOver(plat::HWnd, uint32 keyState, plat::Point point, uint32 allowed) {
    uint32 effect = allowed;
    return DragOver(keyState, point, &effect) == ole::S_OK ? effect & allowed : plat::DROPEFFECT_NONE;
}

void OleDropTarget::dragLeave(plat::HWnd) {
    DragLeave();
    // The offer goes after DragLeave, so whatever runs during the leave can still read it.
    forgetOffer();
}

uint32 OleDropTarget::drop(plat::HWnd, const plat::DropOffer&, uint32 keyState, plat::Point point,
                           uint32 allowed) {
    uint32 effect = plat::DROPEFFECT_NONE;
    // Null is enough, as Drop ignores its data object and works with the pack's data. The offer
    // stays readable until Drop returns, because views may fetch the data while they take it.
    Drop(nullptr, keyState, point, &effect);
    forgetOffer();
    return effect & allowed;
}

// Each early return merely leaves the drag without an image; the drag itself goes on.
void OleDropTarget::showFeedback(ole::IDataObject* dataObject, plat::Point point) {
    void* found = nullptr;
    if (dataObject->queryInterface(ole::kDragImageIid, &found) != kResultOk || !found) return;
    auto* data = static_cast<QeltDataObject*>(found);
    UBitmap* image = data->getDragImage();
    const UPoint offset = data->getImageOffset();
    data->release();
    if (!image) return;
    // An offset of -8 becomes 20, so with the mouse at x 100 the window starts at 120. DragOver
    // adds the same stored offsets, which keeps the window's distance from the mouse constant.
    imageOffsetX = offset.x < kMinFeedbackOffsetX ? kMinFeedbackOffsetX : offset.x;
    imageOffsetY = offset.y;
    int32 width = 0, height = 0;
    const std::vector<uint32> pixels = premultipliedPixels(*image, width, height);
    if (pixels.empty()) return;
    // The class is registered once per process and the outcome is kept, so after a refusal no
    // later drag tries again.
    static const bool registered = plat::registerClass(kFeedbackWindowClass, &plat::defWindowProc);
    if (!registered) return;
    // A window from an earlier drag must go before its handle is overwritten, or nothing could
    // destroy it any more.
    destroyFeedback();
    const plat::Point at{static_cast<int16>(point.x + imageOffsetX),
                         static_cast<int16>(point.y + imageOffsetY)};
    plat::CreateParams params;
    params.exStyle = kFeedbackExStyle;
    params.cls = kFeedbackWindowClass;
    params.style = kPopupStyle;
    params.role = plat::Role::DragFeedback;
    params.client = {at.x, at.y, at.x + width, at.y + height};
    params.argb = true;
    feedbackWindow = plat::createWindow(params);
    if (!feedbackWindow) return;
    plat::showWindow(feedbackWindow, plat::SW_SHOWNOACTIVATE);
    plat::presentLayered(feedbackWindow, pixels.data(), width, height, at, 255);
}

void OleDropTarget::destroyFeedback() {
    if (feedbackWindow) plat::destroyWindow(feedbackWindow);
    feedbackWindow = 0;
}

OleDropTarget* OleDropTarget::registerFor(plat::HWnd hwnd, UWindow* window) {
    auto* target = new OleDropTarget(window);
    // When the registration is refused, the reference from new is the one to give back, which
    // destroys the target.
    if (!plat::registerDragDrop(hwnd, target)) {
        target->release();
        return nullptr;
    }
    return target;
}

// Revoking comes first so that the seam starts no further call on the target. The window and the
// offer are given up explicitly because another holder's reference could keep the target alive
// past the release.
void OleDropTarget::revoke(plat::HWnd hwnd, OleDropTarget* target) {
    if (!target) return;
    plat::revokeDragDrop(hwnd);
    target->destroyFeedback();
    target->forgetOffer();
    target->release();
}
