#include "sequencer/win/plugview/uhostplugview.h"
#include "sequencer/win/plugview/viewrectsize.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/controls/ukeycode.h"
#include "sequencer/ui/views/ubaseview.h"
#include "sequencer/ui/window/udesktop.h"
#include "sequencer/win/window/uchildwindow.h"

namespace {

UKeyCode keyOf(char16 key, int16 keyCode, int16 modifiers) {
    return UKeyCode(key, static_cast<uint8>(keyCode), static_cast<uint8>(modifiers));
}

} // namespace

UHostPlugView::UHostPlugView(UView* view) : view(view) {
    if (view) view->addRef();
}

UHostPlugView::~UHostPlugView() {
    if (childWindow) removed();
    if (frame) frame->release();
    if (view) view->release();
}

UHostPlugView* UHostPlugView::fromUnknown(FUnknown* unknown) {
    CmObject* object = castToCmObject(unknown);
    if (!object || !FObject::classNameIs(object->getClassName(), "UHostPlugView")) return nullptr;
    return static_cast<UHostPlugView*>(object);
}

tresult UHostPlugView::queryInterface(const TUID& iid, void** obj) {
    if (iid == IPluginEditorView::iid) {
        addRef();
        *obj = static_cast<IPluginEditorView*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

UView* UHostPlugView::takeView() {
    UView* taken = view;
    view = nullptr;
    return taken;
}

tresult UHostPlugView::isPlatformTypeSupported(const char8*) {
    return kResultOk;
}

tresult UHostPlugView::attached(void* parent, const char8*) {
    if (childWindow || !view) return kResultFailed;
    view->setAttach(UView::kAttachAll);
    childWindow = new UChildWindow(parent, URect(view->getFrameRect().rect), 0, nullptr);
    view->addRef();
    childWindow->addSubView(view);
    if (view->isTypeOf("UBaseView")) {
        if (FUnknown* controller = static_cast<UBaseView*>(view)->getController())
            childWindow->setController(controller);
    }
    childWindow->open();
    return kResultOk;
}

tresult UHostPlugView::removed() {
    if (!childWindow) return kResultFailed;
    UChildWindow* window = childWindow;
    childWindow = nullptr;
    if (view && window->removeSubView(view)) view->release();
    // Closing hands the creation reference to the window system, which releases the window.
    window->close();
    return kResultOk;
}

tresult UHostPlugView::onWheel(float distance) {
    if (!childWindow) return kResultFalse;
    UDesktop* desktop = UDesktop::instance();
    UPoint where;
    if (!desktop || !childWindow->getMousePosition(where)) return kResultFalse;
    return desktop->routeWheel(0, distance, where, childWindow, 0) ? kResultOk : kResultFalse;
}

tresult UHostPlugView::onKeyDown(char16 key, int16 keyCode, int16 modifiers) {
    if (!childWindow) return kResultFalse;
    return childWindow->onKeyDown(keyOf(key, keyCode, modifiers)) ? kResultOk : kResultFalse;
}

tresult UHostPlugView::onKeyUp(char16 key, int16 keyCode, int16 modifiers) {
    if (!childWindow) return kResultFalse;
    return childWindow->onKeyUp(keyOf(key, keyCode, modifiers)) ? kResultOk : kResultFalse;
}

tresult UHostPlugView::getSize(ViewRect* size) {
    if (!size) return kInvalidArgument;
    const UView* shown = childWindow ? static_cast<const UView*>(childWindow) : view;
    if (!shown) return kResultFailed;
    const FRect& frameRect = shown->getFrameRect().rect;
    *size = ViewRect{0, 0, frameRect.getWidth(), frameRect.getHeight()};
    return kResultOk;
}

tresult UHostPlugView::onSize(ViewRect* newSize) {
    if (!childWindow) return kResultFailed;
    int32 width = 0, height = 0;
    if (!newSize || !viewRectSize(*newSize, width, height)) return kInvalidArgument;
    const FRect& current = childWindow->getFrameRect().rect;
    childWindow->setSize(URect(FRect(current.left, current.top, current.left + width, current.top + height)),
                         true);
    return kResultOk;
}

tresult UHostPlugView::onFocus(bool state) {
    if (!childWindow) return kResultFailed;
    if (state)
        childWindow->onFocusGained();
    else
        childWindow->onFocusLost();
    return kResultOk;
}

tresult UHostPlugView::setFrame(IPluginEditorFrame* newFrame) {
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
