#include "sequencer/win/plugview/uplugview.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/modules/ipluxparameterfinderhost.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/views/ubaseview.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/plugview/iplugininstance.h"
#include "sequencer/win/plugview/plugviewnative.h"
#include "sequencer/win/plugview/plugviewwrapperview.h"
#include "sequencer/win/plugview/uhostplugview.h"
#include "sequencer/win/plugview/viewrectsize.h"

const char16* UPlugView::kExceptionText = u"An exception occurred. Save your work and restart the "
                                          u"application.\nThe exception was thrown because of the plug-in "
                                          u":\n\n";

namespace {

ViewRect toViewRect(const FRect& r) {
    return ViewRect{r.left, r.top, r.right, r.bottom};
}

// The key record's fields, widened as the editor interface takes them.
int16 keyCodeOf(const UKeyCode& key) {
    return static_cast<int16>(key.virtualKey);
}
int16 modifiersOf(const UKeyCode& key) {
    return static_cast<int16>(key.modifiers);
}

// The controller of a view, if the view is a content view or a window that has one.
FUnknown* viewControllerOf(UView* view) {
    if (view->isTypeOf("UBaseView")) return static_cast<UBaseView*>(view)->getController();
    if (view->isTypeOf("UWindow")) return static_cast<UWindow*>(view)->getController();
    return nullptr;
}

} // namespace

UPlugView::UPlugView(const URect& rect, const char16* name, IPluxPlugView* view)
    : UView(rect, name), plugView(view) {
    setFocusable(true);
    // The native window follows the view when an ancestor moves or changes size.
    setWantsAncestorSize(true);
    setWantsAncestorMove(true);
}

UPlugView::UPlugView(const UPlugView& other)
    : UView(other), IPluxPlugFrame(), plugView(other.plugView), resizeEnabled(other.resizeEnabled),
      plugInstance(other.plugInstance) {
    if (plugView) plugView->addRef();
}

UPlugView::~UPlugView() {
    // A view destroyed inside its window (a window that went without closing) was never
    // removed: the plug-in is told now, so that it drops its content and the frame that is
    // about to go.
    if (isAttached()) detachPlugIn();
    if (wrapper) static_cast<CmObject*>(wrapper)->release();
    if (plugView) plugView->release();
}

UView* UPlugView::create(IPluxPlugView* view) {
    if (!view) return nullptr;
    bool resizable = false;
    try {
        resizable = view->canResize() == kResultOk;
    } catch (...) {
        resizable = false;
    }

    UView* result = nullptr;
    if (UHostPlugView* host = UHostPlugView::fromUnknown(view)) {
        // One of the program's own views: embedded as it is.
        result = host->takeView();
        if (!result) return nullptr;
        view->release();
    } else {
        ViewRect size{0, 0, 0, 0};
        try {
            if (view->isPlatformTypeSupported(PlugViewWrapperView::kPlatformType) != kResultOk)
                return nullptr;
            if (view->getSize(&size) != kResultOk) size = ViewRect{0, 0, 0, 0};
        } catch (...) {
            return nullptr;
        }
        int32 width = 0, height = 0;
        viewRectSize(size, width, height);
        result = new UPlugView(URect(FRect(0, 0, width, height)), u"", view);
    }
    if (resizable) setAttributeValueInt(result->getAttributeList(), kCanResize, 1);
    return result;
}

tresult UPlugView::queryInterface(const TUID& iid, void** obj) {
    if (iid == IPluxPlugFrame::iid) {
        addRef();
        *obj = static_cast<IPluxPlugFrame*>(this);
        return kResultOk;
    }
    return UView::queryInterface(iid, obj);
}

IViewWrapper* UPlugView::getWrapper() const {
    return wrapper;
}

template <typename Call> tresult UPlugView::guarded(Call&& call) {
    try {
        return call();
    } catch (...) {
        showExceptionAlert();
        return kResultFailed;
    }
}

void UPlugView::showExceptionAlert() {
    if (!plugInstance) return;
    String text(FTranslator::instance()->translate(kExceptionText));
    String name;
    plugInstance->getPlugInName(name);
    text.append(name);
    UAlertController::alert(text.text16(), UAlertController::kWarning, u"OK");
}

bool UPlugView::canPlugInResize() {
    return guarded([&] { return plugView->canResize(); }) == kResultOk;
}

void UPlugView::placeWrapper() {
    if (!wrapper) return;
    UPoint origin(0, 0);
    clientToWindow(origin);
    wrapper->setRect(FRect(origin.x, origin.y, origin.x + frameRect.rect.getWidth(),
                           origin.y + frameRect.rect.getHeight()));
}

void UPlugView::attachPlugIn(void* parent, const char8* type) {
    plugAsked = true;
    plugAttached = guarded([&] { return plugView->attached(parent, type); }) == kResultOk;
}

void UPlugView::attached(UView* parentView) {
    if (plugView) {
        guarded([&] { return plugView->setFrame(this); });
        UWindow* window = getWindow();
        if (window && !window->getFocusView()) window->setFocusView(this);
        void* nativeParent = window ? plugViewNative().windowHandle(window) : nullptr;
        if (nativeParent) wrapper = PlugViewWrapperView::create(this, nativeParent);
        if (wrapper) {
            placeWrapper();
            if (wrapper->attach() == kNotImplemented) attachPlugIn(wrapper->getHandle(), wrapper->getType());
        }
    }
    UView::attached(parentView);
}

void UPlugView::removed(UView* parentView) {
    detachPlugIn();
    UView::removed(parentView);
}

void UPlugView::detachPlugIn() {
    if (plugView) {
        if (wrapper) wrapper->removeFocus();
        // A plug-in that was never asked to attach (no window could be made) is not told it was
        // removed: it has nothing to remove, and some editors fault on it. One that was asked is
        // told whatever it answered, as it may have made content in the window that goes now.
        if (plugAsked) guarded([&] { return plugView->removed(); });
        plugAsked = false;
        plugAttached = false;
        guarded([&] { return plugView->setFrame(nullptr); });
    }
    if (wrapper) {
        PlugViewWrapperView* old = wrapper;
        wrapper = nullptr;
        static_cast<CmObject*>(old)->release();
    }
}

bool UPlugView::moved() {
    placeWrapper();
    return UView::moved();
}

bool UPlugView::resized(const URect& oldClient) {
    UView::resized(oldClient);
    placeWrapper();
    if (plugView) {
        ViewRect client = toViewRect(FRect(0, 0, getClientWidth(), getClientHeight()));
        guarded([&] { return plugView->onSize(&client); });
    }
    return true;
}

bool UPlugView::constrainSize(URect& client) {
    if (!resizeEnabled || !plugView) return true;
    FRect& proposal = client.rect;
    if (canPlugInResize()) {
        ViewRect adjusted = toViewRect(proposal);
        const ViewRect before = adjusted;
        if (guarded([&] { return plugView->checkSizeConstraint(&adjusted); }) != kResultOk) return true;
        if (adjusted.left == before.left && adjusted.top == before.top && adjusted.right == before.right &&
            adjusted.bottom == before.bottom)
            return true;
        // The plug-in's adjustment becomes the window's size: one that is no size at all
        // (inverted, overflowing) is ignored and the proposal stands.
        int32 width = 0, height = 0;
        if (!viewRectSize(adjusted, width, height)) return true;
        proposal = FRect(adjusted.left, adjusted.top, adjusted.left + width, adjusted.top + height);
        return false;
    }
    ViewRect size{0, 0, 0, 0};
    if (guarded([&] { return plugView->getSize(&size); }) != kResultOk) return true;
    int32 width = 0, height = 0;
    if (!viewRectSize(size, width, height)) return true;
    if (proposal.getWidth() == width && proposal.getHeight() == height) return true;
    proposal.right = proposal.left + width;
    proposal.bottom = proposal.top + height;
    return false;
}

tresult UPlugView::resizeView(IPluxPlugView* view, ViewRect* newSize) {
    int32 width = 0, height = 0;
    if (view != plugView || !newSize || !resizeEnabled) return kResultFalse;
    if (!viewRectSize(*newSize, width, height)) return kResultFalse;
    const FRect& current = frameRect.rect;
    const FRect target(current.left, current.top, current.left + width, current.top + height);
    if (target == current) return kResultOk;
    const int32 dx = width - current.getWidth();
    const int32 dy = height - current.getHeight();
    if (getAttach() == 0) setSize(URect(target), true);
    if (UWindow* window = getWindow()) {
        FRect grown = window->getFrameRect().rect;
        grown.right += dx;
        grown.bottom += dy;
        window->setSize(URect(grown), true);
    }
    return kResultOk;
}

int32 UPlugView::handleMessage(FMessage* message) {
    if (!message || !plugView || !message->isMessage(UDesktop::kWheelMessage)) return 0;
    const float distance = static_cast<float>(message->getFloat(UDesktop::kWheelDistanceKey));
    return guarded([&] { return plugView->onWheel(distance); }) == kResultOk ? 1 : 0;
}

bool UPlugView::onKeyDown(const UKeyCode& key) {
    if (!plugView) return false;
    return guarded([&] { return plugView->onKeyDown(key.character, keyCodeOf(key), modifiersOf(key)); }) ==
           kResultOk;
}

bool UPlugView::onKeyUp(const UKeyCode& key) {
    if (!plugView) return false;
    return guarded([&] { return plugView->onKeyUp(key.character, keyCodeOf(key), modifiersOf(key)); }) ==
           kResultOk;
}

void UPlugView::onFocusGained() {
    if (plugView) guarded([&] { return plugView->onFocus(true); });
}

void UPlugView::onFocusLost() {
    if (plugView) guarded([&] { return plugView->onFocus(false); });
}

bool UPlugView::getPlugValue(const UPoint& where, bool check, UValue*& value, String& name) {
    if (!plugView) return false;
    for (UView* ancestor = getParent(); ancestor; ancestor = ancestor->getParent()) {
        FUnknown* controller = viewControllerOf(ancestor);
        if (!controller) continue;
        IPluxParameterFinderHost* finder = nullptr;
        if (controller->queryInterface(IPluxParameterFinderHost::iid, reinterpret_cast<void**>(&finder)) !=
                kResultOk ||
            !finder)
            continue;
        const bool found =
            guarded([&] {
                return finder->findParameter(plugView, where, check, value, name) ? kResultOk : kResultFalse;
            }) == kResultOk;
        finder->release();
        if (found) return true;
    }
    return false;
}

void UPlugView::wrapperSized(int32 width, int32 height) {
    const FRect& current = frameRect.rect;
    setSize(URect(FRect(current.left, current.top, current.left + width, current.top + height)), true);
}

void UPlugView::wrapperPressed() {
    if (UDesktop::clearFocusViewIn(getWindow())) takeFocus();
}
