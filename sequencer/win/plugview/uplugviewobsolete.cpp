#include "sequencer/win/plugview/uplugviewobsolete.h"

#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/events/mseventhandler.h"
#include "sequencer/win/plat/window.h"
#include "sequencer/win/plugview/plugviewnative.h"
#include "sequencer/win/plugview/uhostplugviewobsolete.h"
#include "sequencer/win/plugview/viewrectsize.h"

namespace {

bool obsoleteClassRegistered = false;

bool registerAtStart() {
    if (UController::instance()) UPlugViewObsolete::registerWindowClass();
    return true;
}

bool unregisterObsoleteClass() {
    if (UController::instance()) UPlugViewObsolete::unregisterWindowClass();
    return true;
}

const OneTimeProcedure startProcedure(true, &registerAtStart, "UPlugViewObsolete", 50);
const OneTimeProcedure obsoleteExitProcedure(false, &unregisterObsoleteClass, "UPlugViewObsolete", 50);

// The first generation takes 8-bit characters: the low byte of the key's character.
char8 narrowKey(const UKeyCode& key) {
    return static_cast<char8>(key.character & 0xFF);
}

ViewRect sizeRect(int32 width, int32 height) {
    return ViewRect{0, 0, width, height};
}

} // namespace

UPlugViewObsolete::UPlugViewObsolete(const URect& rect, const char16* name, IPluginEditorViewOld* view)
    : UView(rect, name), plugView(view) {
    setFocusable(true);
}

UPlugViewObsolete::UPlugViewObsolete(const UPlugViewObsolete& other)
    : UView(other), IPluginEditorFrameOld(), plugView(other.plugView) {
    if (plugView) plugView->addRef();
}

UPlugViewObsolete::~UPlugViewObsolete() {
    // A view destroyed inside its window (a window that went without closing) was never
    // removed: the controller's idle list does not hold it (it would be called after it is
    // gone), and the plug-in is told as on a removal.
    if (isAttached()) detachPlugIn();
    if (hwnd) plugViewNative().destroy(hwnd);
    if (plugView) plugView->release();
}

UView* UPlugViewObsolete::create(IPluginEditorViewOld* view) {
    if (!view) return nullptr;
    if (UHostPlugViewObsolete* host = UHostPlugViewObsolete::fromUnknown(view)) {
        UView* result = host->takeView();
        if (result) view->release();
        return result;
    }
    ViewRect size{0, 0, 0, 0};
    IPluginEditorViewOld2* extension = nullptr;
    if (view->queryInterface(IPluginEditorViewOld2::iid, reinterpret_cast<void**>(&extension)) == kResultOk &&
        extension) {
        if (extension->getSize(&size) != kResultOk) size = ViewRect{0, 0, 0, 0};
        extension->release();
    }
    int32 width = 0, height = 0;
    viewRectSize(size, width, height);
    return new UPlugViewObsolete(URect(FRect(0, 0, width, height)), u"", view);
}

tresult UPlugViewObsolete::queryInterface(const TUID& iid, void** obj) {
    if (iid == IPluginEditorFrameOld::iid) {
        addRef();
        *obj = static_cast<IPluginEditorFrameOld*>(this);
        return kResultOk;
    }
    return UView::queryInterface(iid, obj);
}

IPluginEditorViewOld2* UPlugViewObsolete::queryExtension() const {
    IPluginEditorViewOld2* extension = nullptr;
    if (!plugView || plugView->queryInterface(IPluginEditorViewOld2::iid,
                                              reinterpret_cast<void**>(&extension)) != kResultOk)
        return nullptr;
    return extension;
}

bool UPlugViewObsolete::registerWindowClass() {
    if (obsoleteClassRegistered) return true;
    obsoleteClassRegistered = plat::registerClass(kClassName, &windowProc);
    return obsoleteClassRegistered;
}

bool UPlugViewObsolete::unregisterWindowClass() {
    if (!obsoleteClassRegistered) return false;
    obsoleteClassRegistered = false;
    return plat::unregisterClass(kClassName);
}

void UPlugViewObsolete::placeWindow() {
    if (!hwnd) return;
    UPoint origin(0, 0);
    clientToWindow(origin);
    plugViewNative().setRect(
        hwnd, FRect(origin.x, origin.y, origin.x + getClientWidth(), origin.y + getClientHeight()));
}

void UPlugViewObsolete::attached(UView* parentView) {
    if (plugView) {
        if (IPluginEditorViewOld2* extension = queryExtension()) {
            extension->setFrame(this);
            extension->release();
        }
        UWindow* window = getWindow();
        if (window && !window->getFocusView()) window->setFocusView(this);
        void* nativeParent = window ? plugViewNative().windowHandle(window) : nullptr;
        if (nativeParent) {
            UPoint origin(0, 0);
            clientToWindow(origin);
            const FRect rect(origin.x, origin.y, origin.x + frameRect.rect.getWidth(),
                             origin.y + frameRect.rect.getHeight());
            obsoleteClassRegistered = true;
            hwnd = plugViewNative().createChild(kClassName, &windowProc, nativeParent, rect, this);
        }
        if (hwnd) plugView->attached(hwnd);
        if (UController* controller = UController::instance()) controller->addIdleListener(this);
    }
    UView::attached(parentView);
}

void UPlugViewObsolete::removed(UView* parentView) {
    detachPlugIn();
    UView::removed(parentView);
}

void UPlugViewObsolete::detachPlugIn() {
    if (plugView) {
        if (UController* controller = UController::instance()) controller->removeIdleListener(this);
        // A plug-in that never got a window to attach to is not told it was removed.
        if (hwnd) plugView->removed();
        if (IPluginEditorViewOld2* extension = queryExtension()) {
            extension->setFrame(nullptr);
            extension->release();
        }
    }
    if (hwnd) {
        void* window = hwnd;
        hwnd = nullptr;
        plugViewNative().destroy(window);
    }
}

int32 UPlugViewObsolete::handleMessage(FMessage* message) {
    if (!message || !plugView) return 0;
    if (message->isMessage(UController::kIdleMessage)) {
        plugView->idle();
        return 1;
    }
    if (message->isMessage(UDesktop::kWheelMessage))
        return plugView->onWheel(static_cast<float>(message->getFloat(UDesktop::kWheelDistanceKey))) ==
                       kResultOk
                   ? 1
                   : 0;
    return 0;
}

bool UPlugViewObsolete::onKeyDown(const UKeyCode& key) {
    if (!plugView) return false;
    return plugView->onKeyDown(narrowKey(key), static_cast<int16>(key.virtualKey),
                               static_cast<int16>(key.modifiers)) == kResultOk;
}

bool UPlugViewObsolete::onKeyUp(const UKeyCode& key) {
    IPluginEditorViewOld2* extension = queryExtension();
    if (!extension) return false;
    const bool handled = extension->onKeyUp(narrowKey(key), static_cast<int16>(key.virtualKey),
                                            static_cast<int16>(key.modifiers)) == kResultOk;
    extension->release();
    return handled;
}

void UPlugViewObsolete::onFocusGained() {
    if (IPluginEditorViewOld2* extension = queryExtension()) {
        extension->onFocus(true);
        extension->release();
    }
}

void UPlugViewObsolete::onFocusLost() {
    if (IPluginEditorViewOld2* extension = queryExtension()) {
        extension->onFocus(false);
        extension->release();
    }
}

bool UPlugViewObsolete::resized(const URect& oldClient) {
    UView::resized(oldClient);
    placeWindow();
    if (plugView) {
        ViewRect client = sizeRect(getClientWidth(), getClientHeight());
        plugView->onSize(&client);
    }
    return true;
}

bool UPlugViewObsolete::setSize(const URect& frame, bool invalidate) {
    if (resizing) return true;
    return UView::setSize(frame, invalidate);
}

tresult UPlugViewObsolete::resizeView(IPluginEditorViewOld* view, ViewRect* newSize) {
    int32 width = 0, height = 0;
    if (view != plugView || !newSize || resizing) return kResultFalse;
    if (!viewRectSize(*newSize, width, height)) return kResultFalse;
    const FRect current = frameRect.rect;
    const FRect target(current.left, current.top, current.left + width, current.top + height);
    if (target == current) return kResultOk;
    UView::setSize(URect(target), true);
    resizing = true;
    if (UWindow* window = getWindow()) {
        FRect grown = window->getFrameRect().rect;
        grown.right += width - current.getWidth();
        grown.bottom += height - current.getHeight();
        window->setSize(URect(grown), true);
    }
    resizing = false;
    return kResultOk;
}

void UPlugViewObsolete::childSized(int32 width, int32 height) {
    ViewRect size = sizeRect(width, height);
    resizeView(plugView, &size);
}

void UPlugViewObsolete::childPressed() {
    if (UDesktop::clearFocusViewIn(getWindow())) takeFocus();
}

int64 UPlugViewObsolete::windowProc(plat::HWnd hwnd, uint32 message, uint64 wParam, int64 lParam) {
    if (message >= plat::WM_KEYFIRST && message <= plat::WM_KEYLAST &&
        MsEventHandler::filterKeyMessage(hwnd, message, wParam, lParam))
        return 0;
    auto* view = reinterpret_cast<UPlugViewObsolete*>(plat::getWindowLong(hwnd, plat::GWLP_USERDATA));
    switch (message) {
    case plat::WM_MOVE:
        return 0;
    case plat::WM_SIZE:
        if (view)
            view->childSized(static_cast<int32>(lParam & 0xFFFF),
                             static_cast<int32>((lParam >> 16) & 0xFFFF));
        return 0;
    case plat::WM_PARENTNOTIFY: {
        const uint32 event = static_cast<uint32>(wParam & 0xFFFF);
        if (view &&
            (event == plat::WM_LBUTTONDOWN || event == plat::WM_RBUTTONDOWN || event == plat::WM_MBUTTONDOWN))
            view->childPressed();
        return 0;
    }
    default:
        return plat::defWindowProc(hwnd, message, wParam, lParam);
    }
}
