#include "sequencer/win/window/oledroptarget.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/dragdrop/memorydatasource.h"
#include "sequencer/ui/window/dragdrop/udragpack.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/window/mstextedit.h"

namespace {

// The text forms read, best first.
const char* const kTextTargets[] = {"UTF8_STRING", "text/plain;charset=utf-8"};
// A dropped text is read up to this many characters; the view that takes it cuts it further.
constexpr int32 kMaxDroppedText = 1 << 20;
constexpr int32 kDragRectHalf = 10;

bool offersText(const plat::DropOffer& offer) {
    for (const char* name : kTextTargets)
        if (offer.offers(name)) return true;
    return false;
}

} // namespace

OleDropTarget::OleDropTarget(UWindow* window) : window(window) {}

OleDropTarget::~OleDropTarget() {
    clear();
}

UView* OleDropTarget::findTarget(plat::Point point) {
    if (!window || !pack) return nullptr;
    pack->setDragRect(FRect(point.x - kDragRectHalf, point.y - kDragRectHalf, point.x + kDragRectHalf,
                            point.y + kDragRectHalf));
    UPoint where(point.x, point.y);
    window->screenToClient(where);
    UView* view = window->findSubViewAt(where, true, nullptr);
    // From the innermost view outwards, the first that takes the drag.
    for (; view && view != window; view = view->getParent())
        if (view->onDragInside(inView(view, point), pack)) return view;
    return nullptr;
}

UPoint OleDropTarget::inView(UView* view, plat::Point point) {
    UPoint where(point.x, point.y);
    view->screenToClient(where);
    return where;
}

void OleDropTarget::setTarget(UView* view, plat::Point point) {
    if (view == target) return;
    if (target) {
        target->onDragLeave(inView(target, point), pack);
        target->release();
    }
    target = view;
    if (target) {
        target->addRef();
        target->onDragEnter(inView(target, point), pack);
    }
}

void OleDropTarget::clear() {
    setTarget(nullptr, plat::Point{});
    if (pack) pack->release();
    pack = nullptr;
}

uint32 OleDropTarget::dragEnter(plat::HWnd, const plat::DropOffer& offer, uint32, plat::Point point,
                                uint32 allowed) {
    clear();
    if (!offersText(offer) || !(allowed & plat::DROPEFFECT_COPY)) return plat::DROPEFFECT_NONE;
    IMutableDataSource* data = MemoryDataSource::create();
    if (!data) return plat::DROPEFFECT_NONE;
    auto* text = new CmString;
    data->addObject(text);
    text->release();
    pack = new UDragPack(data);
    pack->setFlags(UDragPack::kExternal | UDragPack::kCopy);
    setTarget(findTarget(point), point);
    return target ? plat::DROPEFFECT_COPY : plat::DROPEFFECT_NONE;
}

uint32 OleDropTarget::dragOver(plat::HWnd, uint32, plat::Point point, uint32 allowed) {
    if (!pack || !(allowed & plat::DROPEFFECT_COPY)) return plat::DROPEFFECT_NONE;
    setTarget(findTarget(point), point);
    return target ? plat::DROPEFFECT_COPY : plat::DROPEFFECT_NONE;
}

void OleDropTarget::dragLeave(plat::HWnd) {
    clear();
}

uint32 OleDropTarget::drop(plat::HWnd, const plat::DropOffer& offer, uint32, plat::Point point,
                           uint32 allowed) {
    uint32 effect = plat::DROPEFFECT_NONE;
    if (pack && (allowed & plat::DROPEFFECT_COPY)) {
        setTarget(findTarget(point), point);
        std::vector<uint8> bytes;
        bool read = false;
        for (const char* name : kTextTargets)
            if (!read && offer.offers(name)) read = offer.getData(name, bytes);
        if (target && read) {
            // Decoded as the clipboard's text is: invalid UTF-8 replaced, bounded.
            const std::u16string text =
                MsTextEdit::decodeOutsideText(bytes.data(), bytes.size(), kMaxDroppedText);
            static_cast<CmString*>(pack->getDragObject(0))->setText16(text.c_str());
            UView* view = target;
            view->addRef();
            if (view->onDrop(inView(view, point), pack) != 0) effect = plat::DROPEFFECT_COPY;
            view->release();
        }
    }
    clear();
    return effect;
}

OleDropTarget* OleDropTarget::registerFor(plat::HWnd hwnd, UWindow* window) {
    auto* target = new OleDropTarget(window);
    if (!plat::registerDragDrop(hwnd, target)) {
        target->release();
        return nullptr;
    }
    return target;
}

void OleDropTarget::revoke(plat::HWnd hwnd, OleDropTarget* target) {
    if (!target) return;
    plat::revokeDragDrop(hwnd);
    target->clear();
    target->release();
}
