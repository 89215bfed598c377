#include "sequencer/win/window/oledroptarget.h"

OleDropTarget::OleDropTarget(UWindow* window) : window(window) {}

uint32 OleDropTarget::dragEnter(plat::HWnd, const plat::DropOffer&, uint32, plat::Point, uint32) {
    return plat::DROPEFFECT_NONE;
}

uint32 OleDropTarget::dragOver(plat::HWnd, uint32, plat::Point, uint32) {
    return plat::DROPEFFECT_NONE;
}

void OleDropTarget::dragLeave(plat::HWnd) {}

uint32 OleDropTarget::drop(plat::HWnd, const plat::DropOffer&, uint32, plat::Point, uint32) {
    return plat::DROPEFFECT_NONE;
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
    target->release();
}
