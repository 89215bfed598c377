#include "sequencer/win/plugview/uhostplugview.h"
#include "sequencer/win/plugview/viewrectsize.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/views/ubaseview.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/win/window/uchildwindow.h"

namespace {

UKeyCode hostKeyOf(char16 key, int16 keyCode, int16 modifiers) {
    return UKeyCode(key, static_cast<uint8>(keyCode), static_cast<uint8>(modifiers));
}

} // namespace

UHostPlugView::UHostPlugView(UView* view) : hosted(view) {}

UHostPlugView::~UHostPlugView() {
    hosted.remove();
    if (frame) frame->release();
}

UHostPlugView* UHostPlugView::fromUnknown(FUnknown* unknown) {
    CmObject* object = castToCmObject(unknown);
    if (!object || !FObject::classNameIs(object->getClassName(), "UHostPlugView")) return nullptr;
    return static_cast<UHostPlugView*>(object);
}

tresult UHostPlugView::queryInterface(const TUID& iid, void** obj) {
    if (iid == IPluxPlugView::iid) {
        addRef();
        *obj = static_cast<IPluxPlugView*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

UView* UHostPlugView::takeView() {
    return hosted.takeView();
}

tresult UHostPlugView::isPlatformTypeSupported(const char8*) {
    return kResultOk;
}

tresult UHostPlugView::attached(void* parent, const char8*) {
    UView* view = hosted.view();
    FUnknown* controller =
        view && view->isTypeOf("UBaseView") ? static_cast<UBaseView*>(view)->getController() : nullptr;
    return hosted.attach(parent, controller);
}

tresult UHostPlugView::removed() {
    return hosted.remove();
}

tresult UHostPlugView::onWheel(float distance) {
    if (!hosted.window()) return kResultFalse;
    UDesktop* desktop = UDesktop::instance();
    UPoint where;
    if (!desktop || !hosted.window()->getMousePosition(where)) return kResultFalse;
    return desktop->routeWheel(0, distance, where, hosted.window(), 0) ? kResultOk : kResultFalse;
}

tresult UHostPlugView::onKeyDown(char16 key, int16 keyCode, int16 modifiers) {
    if (!hosted.window()) return kResultFalse;
    return hosted.window()->onKeyDown(hostKeyOf(key, keyCode, modifiers)) ? kResultOk : kResultFalse;
}

tresult UHostPlugView::onKeyUp(char16 key, int16 keyCode, int16 modifiers) {
    if (!hosted.window()) return kResultFalse;
    return hosted.window()->onKeyUp(hostKeyOf(key, keyCode, modifiers)) ? kResultOk : kResultFalse;
}

tresult UHostPlugView::getSize(ViewRect* size) {
    return hosted.getSize(size);
}

tresult UHostPlugView::onSize(ViewRect* newSize) {
    return hosted.setSize(newSize);
}

tresult UHostPlugView::onFocus(bool state) {
    return hosted.setFocus(state);
}

tresult UHostPlugView::setFrame(IPluxPlugFrame* newFrame) {
    if (newFrame) newFrame->addRef();
    if (frame) frame->release();
    frame = newFrame;
    return kResultOk;
}

tresult UHostPlugView::canResize() {
    return resizable ? kResultOk : kResultFalse;
}

tresult UHostPlugView::checkSizeConstraint(ViewRect*) {
    return canResize();
}

tresult UHostPlugView::requestResize(ViewRect* newSize) {
    if (!frame) return kResultFalse;
    return frame->resizeView(this, newSize);
}
