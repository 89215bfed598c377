#include "sequencer/win/plugview/plugviewwrapperview.h"

#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/values/frect.h"
#include "sequencer/win/events/mseventhandler.h"
#include "sequencer/win/plat/window.h"
#include "sequencer/win/plugview/plugviewnative.h"
#include "sequencer/win/plugview/uplugview.h"

namespace {

bool wrapperClassRegistered = false;

bool unregisterWrapperClass() {
    PlugViewWrapperView::unregisterWindowClass();
    return true;
}

const OneTimeProcedure wrapperExitProcedure(false, &unregisterWrapperClass, "PlugViewWrapperView", 50);

bool isButtonPress(uint64 wParam) {
    const uint32 event = static_cast<uint32>(wParam & 0xFFFF);
    return event == plat::WM_LBUTTONDOWN || event == plat::WM_RBUTTONDOWN || event == plat::WM_MBUTTONDOWN;
}

} // namespace

PlugViewWrapperView* PlugViewWrapperView::create(UPlugView* owner, void* parent) {
    auto* wrapper = new PlugViewWrapperView(owner, nullptr);
    // The user-data slot holds the wrapper from the window's first message on.
    wrapper->hwnd = plugViewNative().createChild(kClassName, &windowProc, parent, FRect(0, 0, 0, 0), wrapper);
    wrapperClassRegistered = true;
    if (!wrapper->hwnd) {
        wrapper->release();
        return nullptr;
    }
    return wrapper;
}

PlugViewWrapperView::~PlugViewWrapperView() {
    if (hwnd) plugViewNative().destroy(hwnd);
}

bool PlugViewWrapperView::unregisterWindowClass() {
    if (!wrapperClassRegistered) return false;
    wrapperClassRegistered = false;
    return plat::unregisterClass(kClassName);
}

tresult PlugViewWrapperView::queryInterface(const TUID& iid, void** obj) {
    if (iid == IViewWrapper::iid) {
        addRef();
        *obj = static_cast<IViewWrapper*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

void PlugViewWrapperView::setRect(const FRect& rect) {
    const PlugViewNative& native = plugViewNative();
    FRect current;
    if (native.getRect(hwnd, current) && current == rect) return;
    native.setRect(hwnd, rect);
}

tresult PlugViewWrapperView::attach() {
    const PlugViewNative& native = plugViewNative();
    void* parent = native.getParent(hwnd);
    // The plug-in builds its content while the wrapper is out of sight under the hidden frame,
    // then the wrapper goes back into the editor window.
    void* parking = native.parkingParent();
    if (parking) native.setParent(hwnd, parking);
    if (owner) owner->attachPlugIn(hwnd, kPlatformType);
    if (parking && parent) native.setParent(hwnd, parent);
    return kResultOk;
}

void PlugViewWrapperView::removeFocus() {
    const PlugViewNative& native = plugViewNative();
    if (native.hasFocusWithin(hwnd)) native.clearFocus();
}

void PlugViewWrapperView::onSize(int32 width, int32 height) {
    if (owner) owner->wrapperSized(width, height);
}

void PlugViewWrapperView::onChildPressed() {
    if (owner) owner->wrapperPressed();
}

int64 PlugViewWrapperView::windowProc(plat::HWnd hwnd, uint32 message, uint64 wParam, int64 lParam) {
    if (message >= plat::WM_KEYFIRST && message <= plat::WM_KEYLAST &&
        MsEventHandler::filterKeyMessage(hwnd, message, wParam, lParam))
        return 0;
    auto* wrapper = reinterpret_cast<PlugViewWrapperView*>(plat::getWindowLong(hwnd, plat::GWLP_USERDATA));
    switch (message) {
    case plat::WM_SIZE:
        if (wrapper)
            wrapper->onSize(static_cast<int32>(lParam & 0xFFFF), static_cast<int32>((lParam >> 16) & 0xFFFF));
        return 0;
    case plat::WM_PARENTNOTIFY:
        if (wrapper && isButtonPress(wParam)) wrapper->onChildPressed();
        return 0;
    default:
        return plat::defWindowProc(hwnd, message, wParam, lParam);
    }
}
