#include "sequencer/win/plugview/uhostplugviewobsolete.h"
#include "sequencer/win/plugview/viewrectsize.h"

#include "sequencer/base/strings/codepage.h"
#include "sequencer/ui/controls/ukeycode.h"
#include "sequencer/win/window/uchildwindow.h"

// Widening the byte by sign extension would turn every character above 0x7F into a code unit of
// the U+FF80 block.
UKeyCode UHostPlugViewObsolete::keyFromByte(char8 key, int16 keyCode, int16 modifiers) {
    return UKeyCode(windows1252ToUnicode(static_cast<uint8>(key)), static_cast<uint8>(keyCode),
                    static_cast<uint8>(modifiers));
}

UHostPlugViewObsolete::UHostPlugViewObsolete(UView* view) : view(view) {
    if (view) view->addRef();
}

UHostPlugViewObsolete::~UHostPlugViewObsolete() {
    if (childWindow) removed();
    if (frame) frame->release();
    if (view) view->release();
}

UHostPlugViewObsolete* UHostPlugViewObsolete::fromUnknown(FUnknown* unknown) {
    CmObject* object = castToCmObject(unknown);
    if (!object || !FObject::classNameIs(object->getClassName(), "UHostPlugViewObsolete")) return nullptr;
    return static_cast<UHostPlugViewObsolete*>(object);
}

tresult UHostPlugViewObsolete::queryInterface(const TUID& iid, void** obj) {
    if (iid == IPluginEditorViewOld::iid || iid == IPluginEditorViewOld2::iid) {
        addRef();
        *obj = static_cast<IPluginEditorViewOld2*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

UView* UHostPlugViewObsolete::takeView() {
    UView* taken = view;
    view = nullptr;
    return taken;
}

tresult UHostPlugViewObsolete::attached(void* parent) {
    if (childWindow || !view) return kResultFailed;
    view->setAttach(UView::kAttachAll);
    childWindow = new UChildWindow(parent, URect(view->getFrameRect().rect), 0, nullptr);
    view->addRef();
    childWindow->addSubView(view);
    childWindow->open();
    return kResultOk;
}

tresult UHostPlugViewObsolete::removed() {
    if (!childWindow) return kResultFailed;
    UChildWindow* window = childWindow;
    childWindow = nullptr;
    if (view && window->removeSubView(view)) view->release();
    // Closing hands the creation reference to the window system, which releases the window.
    window->close();
    return kResultOk;
}

tresult UHostPlugViewObsolete::onKeyDown(char8 key, int16 keyCode, int16 modifiers) {
    if (!childWindow) return kResultFalse;
    return childWindow->onKeyDown(keyFromByte(key, keyCode, modifiers)) ? kResultOk : kResultFalse;
}

tresult UHostPlugViewObsolete::onKeyUp(char8 key, int16 keyCode, int16 modifiers) {
    if (!childWindow) return kResultFalse;
    return childWindow->onKeyUp(keyFromByte(key, keyCode, modifiers)) ? kResultOk : kResultFalse;
}

tresult UHostPlugViewObsolete::onSize(ViewRect* newSize) {
    if (!childWindow) return kResultFailed;
    int32 width = 0, height = 0;
    if (!newSize || !viewRectSize(*newSize, width, height)) return kInvalidArgument;
    const FRect& current = childWindow->getFrameRect().rect;
    childWindow->setSize(URect(FRect(current.left, current.top, current.left + width, current.top + height)),
                         true);
    return kResultOk;
}

tresult UHostPlugViewObsolete::onFocus(bool state) {
    if (!childWindow) return kResultFailed;
    if (state)
        childWindow->onFocusGained();
    else
        childWindow->onFocusLost();
    return kResultOk;
}

tresult UHostPlugViewObsolete::getSize(ViewRect* size) {
    if (!size) return kInvalidArgument;
    const UView* shown = childWindow ? static_cast<const UView*>(childWindow) : view;
    if (!shown) return kResultFailed;
    const FRect& frameRect = shown->getFrameRect().rect;
    *size = ViewRect{0, 0, frameRect.getWidth(), frameRect.getHeight()};
    return kResultOk;
}

tresult UHostPlugViewObsolete::setFrame(IPluginEditorFrameOld* newFrame) {
    if (newFrame) newFrame->addRef();
    if (frame) frame->release();
    frame = newFrame;
    return kResultOk;
}
