/*
 * Keeps the open windows in one front-to-back list and routes focus, wheel, mouse capture, drops
 * and idle steps to them and their views. Windows enter through registerWindow and leave by
 * unregistering, closing or destruction, and the pointers that give a window or view a role
 * (mouse, capture, main, active, editing) are cleared apart from the list. Focus changes go
 * through setFocusView, which serves the old view, then the new one, holding both weakly because
 * its hooks may destroy them. Lookups walk from the front, so the first match is the frontmost.
 * The automation part answers components from the same state.
 */
#include "sequencer/ui/window/desktop/udesktop.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/strings/istring.h"
#include "sequencer/base/threads/flock.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/values/ivalueplug.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/values/uvalueproxy.h"
#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/controller/ueventhandlerregistry.h"
#include "sequencer/ui/window/desktop/ifocusnavigation.h"
#include "sequencer/ui/window/desktop/udesktopviewmap.h"
#include "sequencer/ui/window/dragdrop/udragpack.h"
#include "sequencer/win/events/iplatformeventhandler.h"
#include "sequencer/win/events/modality.h"
#include "sequencer/win/uapplication.h"
#include "sequencer/win/window/iplatformwindow.h"
#include "sequencer/win/window/uscreen.h"

#include <cmath>

CMOBJECT_REGISTER_ABSTRACT(UDesktop, UWindow, 0)

namespace {

// Live desktops, the newest last: the newest is the instance, and when it goes the one made
// before it is the instance again (a test's desktop over the controller's).
std::vector<UDesktop*>& liveDesktops() {
    // A function-local static is built at first use, so the list exists however early the first
    // desktop is made.
    static std::vector<UDesktop*> desktops;
    return desktops;
}

// --- what the desktop asks of a window ---

bool isClosingWindow(UWindow* window) {
    return (window->getStateFlags() & UWindow::kClosing) != 0;
}

UView* windowFocusView(UWindow* window) {
    return window->getFocusView();
}

void setWindowFocusView(UWindow* window, UView* view) {
    window->setFocusView(view);
}

IPlatformWindow* desktopPlatformWindowOf(UWindow* window) {
    return window->getPlatformWindow();
}

void sendMouseExit(UWindow* window) {
    window->handleMouseEvent(UWindow::kMouseExit, UPoint(), 0, 0);
}

FUnknown* windowControllerOf(UWindow* window) {
    return window->getController();
}

void bringWindowToFront(UWindow* window) {
    window->bringToFront();
}

const String& persistenceNameOf(UWindow* window) {
    return window->getPersistenceName();
}

IWindow* windowInterfaceOf(UWindow* window) {
    return window->getWindowInterface();
}

// A window with this style bit takes no focus when it is activated and does not end a running
// in-place edit when it is registered.
bool isNoActivate(UWindow* window) {
    return (window->getStyle() & 0x10000) != 0;
}

// A null class name accepts any object that exists, but a null object is refused even then;
// callers that also accept windows without a controller test the name first.
bool objectIsOf(FUnknown* object, const char8* className) {
    if (!object) return false;
    if (!className) return true;
    CmObject* cm = castToCmObject(object);
    return cm && cm->isTypeOf(className, true);
}

// The window is of the class (with base classes), or its first subview is; null accepts all.
bool windowOrContentIsOf(UWindow* window, const char8* className) {
    if (!className) return true;
    if (window->isTypeOf(className, true)) return true;
    UView* content = window->getFirstSubView();
    return content && content->isTypeOf(className, true);
}

// A null model matches without a message. Otherwise the window is asked, with the model under the
// given attribute, and only the answer 1 is a match.
bool answersModel(UWindow* window, const char8* attribute, CmObject* model) {
    if (!model) return true;
    FMessage message(UDesktop::kModelCompareMessage);
    message.setObject(attribute, model, 0);
    return window->handleMessage(&message) == 1;
}

// The views under a point of a view tree, the innermost last.
void collectViewsAt(UView* root, const UPoint& where, std::vector<UView*>& out) {
    // To start from the innermost view, routeWheel and findValueAtMouse walk the result backwards.
    CmArray list;
    root->collectSubViewsAt(where, list, true, nullptr);
    for (int32 i = 0; i < list.count(); ++i) out.push_back(static_cast<UView*>(list.at(i)));
}

// Lives outside the class and so is shared by all desktops: while setFocusView runs on one, a call
// on another is ignored too.
bool focusChanging = false;

} // namespace

// --- weak references ---

void UDesktop::WeakView::set(UView* view) {
    if (view == target) return;
    // The dependency has to move with the pointer: a view left without removeDependent would go on
    // reporting here, and one taken without addDependent could be destroyed unnoticed.
    if (target) target->removeDependent(this);
    target = view;
    if (target) target->addDependent(this);
}

void UDesktop::WeakView::update(FUnknown* changed, int32 message) {
    // The view's destructor says change 2; the pointer goes without touching the view further.
    if (message == 2 && target && castToCmObject(changed) == target) target = nullptr;
}

// --- life ---

UDesktop::UDesktop() {
    // Weak references and window watching need the update handler's dependents.
    UpdateHandler::instance(true);
    liveDesktops().push_back(this);
    updateScreenRect();
}

UDesktop::~UDesktop() {
    std::vector<UDesktop*>& desktops = liveDesktops();
    for (auto it = desktops.begin(); it != desktops.end(); ++it) {
        if (*it == this) {
            desktops.erase(it);
            break;
        }
    }
    // Windows still registered hold themselves while open: their references go with the list.
    std::vector<UWindow*> left;
    // The list is emptied before the releases, so code run by a window's destruction finds no
    // registered windows here.
    left.swap(windows);
    registeredTypes.clear();
    for (UWindow* window : left) {
        // Comes before the release, which may destroy the window; its change 2 would otherwise
        // reach a desktop half taken down.
        window->removeDependent(this);
        window->release();
    }
    setCursor(nullptr, nullptr);
    setBusyCursor(false);
    if (cursorStack) {
        // Entries blanked by forgetView hold a null cursor and have nothing to release.
        for (auto& entry : *cursorStack)
            if (entry.first) releaseCursor(entry.first);
        delete cursorStack;
        cursorStack = nullptr;
    }
    focusViewRef.set(nullptr);
    previousFocusView.set(nullptr);
    pendingFocusView.set(nullptr);
    lastFocusView.set(nullptr);
    wheelTarget.set(nullptr);
}

UDesktop* UDesktop::instance() {
    const std::vector<UDesktop*>& desktops = liveDesktops();
    return desktops.empty() ? nullptr : desktops.back();
}

tresult UDesktop::queryInterface(const TUID& iid, void** obj) {
    if (iid == IDesktopAutomation::iid || iid == IDesktopAutomation::iid2 ||
        iid == IDesktopAutomation::iid3) {
        // The reference is taken on the desktop itself, because the interface handed out is its
        // member `automation` and lives exactly as long.
        addRef();
        *obj = static_cast<IDesktopAutomation*>(&automation);
        return kResultOk;
    }
    // Unlike other windows, the desktop is never handed out as a window interface.
    return FObject::queryInterface(iid, obj);
}

void UDesktop::update(FUnknown* changed, int32 message) {
    if (message == 2) {
        // A registered window that is destroyed without closing leaves every role and the list.
        CmObject* object = castToCmObject(changed);
        // The window is found by address and erased without a release, as it is already being
        // destroyed. `active` is reset here because clearWindowRoles leaves it alone.
        for (auto it = windows.begin(); it != windows.end(); ++it) {
            if (static_cast<CmObject*>(*it) == object) {
                UWindow* window = *it;
                windows.erase(it);
                dropRegistration(window);
                clearWindowRoles(window);
                if (active == window) active = nullptr;
                break;
            }
        }
    }
    UWindow::update(changed, message);
}

int32 UDesktop::handleMessage(FMessage* message) {
    // Windows that close while the message goes round are skipped; those in the copy stay alive
    // until it has gone round.
    std::vector<UWindow*> copy(windows);
    for (UWindow* window : copy) window->addRef();
    for (UWindow* window : copy)
        if (hasWindow(window)) window->handleMessage(message);
    for (UWindow* window : copy) window->release();
    // The answer is 1 whatever the windows answered; their results are not collected.
    return 1;
}

// --- window registry ---

void UDesktop::registerWindow(UWindow* window) {
    // The desktop is a window too and must not enter its own list: handleMessage, for one, would
    // then send a message round to itself without end.
    if (!window || window == this) return;
    if (window->getWindowType() != 7 && !isNoActivate(window) && editingView) {
        // A window that takes the activation ends a running in-place edit.
        if (editingView == getFocusView()) {
            // The edit window's own focus view is cleared as well; otherwise its next activation
            // would give the focus back to the ended editor.
            if (UWindow* editWindow = editingView->getWindow()) setWindowFocusView(editWindow, nullptr);
            setFocusView(nullptr);
        }
        editingView = nullptr;
    }
    for (auto it = windows.begin(); it != windows.end(); ++it) {
        // A window registered before only moves to the front; it gets no second entry, type record
        // or dependency.
        if (*it == window) {
            windows.erase(it);
            windows.insert(windows.begin(), window);
            return;
        }
    }
    windows.insert(windows.begin(), window);
    // unregisterWindow goes by the type recorded here, not by what the window answers at that
    // time.
    registeredTypes.emplace_back(window, window->getWindowType());
    window->addDependent(this);
}

// A window that was never registered is accepted too: its type is then -1, and its roles are still
// cleared unless the desktop is closing. The answer is false only for null.
bool UDesktop::unregisterWindow(UWindow* window) {
    if (!window) return false;
    window->onFocusLost();
    const int32 type = dropRegistration(window);
    for (auto it = windows.begin(); it != windows.end(); ++it) {
        if (*it == window) {
            windows.erase(it);
            window->removeDependent(this);
            break;
        }
    }
    // Without this return, each document closed by closeAllWindows would ask for another one to
    // come to the front.
    if (isClosing()) return true;
    // This is only a request; a later onIdle carries it out with the document that is frontmost by
    // then.
    if (type == kDocument) setStateFlags(kBringDocumentToFront, true);
    clearWindowRoles(window);
    return true;
}

// The focus reference is dropped directly, so neither onFocusLost nor a focus message runs.
// `active` is not among the roles cleared here; update and windowDestroyed reset it themselves.
void UDesktop::clearWindowRoles(UWindow* window) {
    if (mouseWindow == window) mouseWindow = nullptr;
    if (captureWindow == window) captureWindow = nullptr;
    if (mainWindow == window) mainWindow = nullptr;
    if (UView* focus = getFocusView())
        if (focus->getWindow() == window) focusViewRef.set(nullptr);
    if (editingView && editingView->getWindow() == window) editingView = nullptr;
}

// Compares addresses only, so it can be called for a window that is already being destroyed. The
// answer is the type noted at registration, or -1 when there is no record.
int32 UDesktop::dropRegistration(UWindow* window) {
    for (auto it = registeredTypes.begin(); it != registeredTypes.end(); ++it) {
        if (it->first == window) {
            const int32 type = it->second;
            registeredTypes.erase(it);
            return type;
        }
    }
    return -1;
}

// Compares addresses without touching the window, so a pointer whose window may be gone can be
// tested before it is used, as closeAllWindows does.
bool UDesktop::hasWindow(UWindow* window) const {
    for (UWindow* registered : windows)
        if (registered == window) return true;
    return false;
}

// Index 0 is the frontmost window.
UWindow* UDesktop::getWindowAt(int32 index) const {
    if (index < 0 || index >= getWindowCount()) return nullptr;
    return windows[static_cast<size_t>(index)];
}

// Reorders the list alone and leaves the platform's window order as it is. A window that is not
// registered is ignored.
void UDesktop::moveToFront(UWindow* window) {
    if (windows.empty() || windows.front() == window) return;
    for (auto it = windows.begin(); it != windows.end(); ++it) {
        if (*it == window) {
            windows.erase(it);
            windows.insert(windows.begin(), window);
            return;
        }
    }
}

void UDesktop::moveToBack(UWindow* window) {
    if (windows.empty() || windows.back() == window) return;
    for (auto it = windows.begin(); it != windows.end(); ++it) {
        if (*it == window) {
            windows.erase(it);
            windows.push_back(window);
            return;
        }
    }
}

// --- lookups ---

namespace {

template <typename Accept> UWindow* firstWindow(const std::vector<UWindow*>& windows, Accept accept) {
    for (UWindow* window : windows)
        if (accept(window)) return window;
    return nullptr;
}

// Tests every window even when `out` is null, so the answer alone can serve to learn whether one
// matches. Matches are added front to back.
template <typename Accept>
bool collectAll(const std::vector<UWindow*>& windows, CmContainer* out, Accept accept) {
    bool added = false;
    for (UWindow* window : windows) {
        if (!accept(window)) continue;
        if (out) out->add(window);
        added = true;
    }
    return added;
}

} // namespace

UWindow* UDesktop::findWindow(UWindowFilter& filter) const {
    return firstWindow(windows, [&](UWindow* w) { return filter.accept(w); });
}

bool UDesktop::collectWindows(UWindowFilter& filter, CmContainer* out) const {
    return collectAll(windows, out, [&](UWindow* w) { return filter.accept(w); });
}

UWindow* UDesktop::findWindowOfType(int32 type) const {
    return firstWindow(windows, [&](UWindow* w) { return w->getWindowType() == type; });
}

// Front among the windows of its own type, not among all. With types 1, 0, 1 from the front, the
// first two windows pass and the third does not.
bool UDesktop::isFrontOfType(UWindow* window) const {
    return window && findWindowOfType(window->getWindowType()) == window;
}

UWindow* UDesktop::findWindowByController(FUnknown* controller) const {
    if (!controller) return nullptr;
    return firstWindow(windows, [&](UWindow* w) { return windowControllerOf(w) == controller; });
}

// A null class name accepts the frontmost window, even one without a controller.
UWindow* UDesktop::findWindowByControllerClass(const char8* className) const {
    return firstWindow(
        windows, [&](UWindow* w) { return !className || objectIsOf(windowControllerOf(w), className); });
}

bool UDesktop::collectWindowsByControllerClass(const char8* className, CmContainer* out) const {
    return collectAll(windows, out,
                      [&](UWindow* w) { return !className || objectIsOf(windowControllerOf(w), className); });
}

bool UDesktop::collectWindowsOfClass(const char8* className, CmContainer* out) const {
    return collectAll(windows, out, [&](UWindow* w) { return windowOrContentIsOf(w, className); });
}

UWindow* UDesktop::findWindowByViewName(const ConstString& name) const {
    return firstWindow(windows, [&](UWindow* w) { return w->getName() == name; });
}

UWindow* UDesktop::findWindowByModel(const char8* className, CmObject* model) const {
    return firstWindow(windows, [&](UWindow* w) {
        return windowOrContentIsOf(w, className) && answersModel(w, UDesktop::kModelAttribute, model);
    });
}

UWindow* UDesktop::findWindowByModels(const char8* className, CmObject* models) const {
    return firstWindow(windows, [&](UWindow* w) {
        return windowOrContentIsOf(w, className) && answersModel(w, UDesktop::kModelsAttribute, models);
    });
}

// A null name finds nothing, unlike a null class name in the other lookups, which accepts all. A
// null model leaves the name alone to decide.
UWindow* UDesktop::findWindowByNameAndModel(const char8* persistenceName, CmObject* model) const {
    if (!persistenceName) return nullptr;
    const String name(persistenceName);
    return firstWindow(windows, [&](UWindow* w) {
        return persistenceNameOf(w) == name && answersModel(w, UDesktop::kModelAttribute, model);
    });
}

bool UDesktop::collectWindowsByModel(const char8* className, CmContainer* out, CmObject* model) const {
    return collectAll(windows, out, [&](UWindow* w) {
        return windowOrContentIsOf(w, className) && answersModel(w, UDesktop::kModelAttribute, model);
    });
}

bool UDesktop::collectWindowsByModels(const char8* className, CmContainer* out, CmObject* models) const {
    return collectAll(windows, out, [&](UWindow* w) {
        return windowOrContentIsOf(w, className) && answersModel(w, UDesktop::kModelsAttribute, models);
    });
}

void UDesktop::collectSubViewsOfClass(const char8* className, CmContainer* out, bool deep) const {
    if (!out) return;
    for (UWindow* window : windows) window->collectSubViewsOfClass(className, *out, deep);
}

// --- quitting and closing ---

bool UDesktop::closeAllWindows() {
    // Set before anything is asked, so isClosing holds during every request and close. A refusal
    // takes it back below; after success it stays set.
    setStateFlags(kClosing, true);
    // The close request: the desktop's own (its controller and child windows), then every
    // top-level window's. Each is first asked whether it could close at all, so that one that
    // refuses keeps every window open; then the requests go out, and a controller that refuses
    // now keeps its window and the rest.
    std::vector<UWindow*> topLevel;
    for (UWindow* window : windows)
        if (!window->getOwner() && !isClosingWindow(window)) topLevel.push_back(window);
    bool allowed = canCloseAll();
    for (UWindow* window : topLevel)
        if (allowed && !window->canCloseAll()) allowed = false;
    if (allowed && !requestClose()) allowed = false;
    for (UWindow* window : topLevel) {
        if (!allowed) break;
        // An earlier request may have closed other windows, so each one is looked up again by
        // address before it is touched.
        if (hasWindow(window) && !isClosingWindow(window) && !window->requestClose()) allowed = false;
    }
    if (!allowed) {
        setStateFlags(kClosing, false);
        return false;
    }
    while (!windows.empty()) {
        // Each round takes the head off, by its own close or by hand, so a window that ignores
        // close cannot hold up the loop. After close the pointer may be stale and is only compared
        // until the list shows that the window is still there.
        UWindow* head = windows.front();
        if (!isClosingWindow(head)) head->close();
        // A window already closing, or one whose close did not unregister it, only leaves the list.
        if (!windows.empty() && windows.front() == head) {
            windows.erase(windows.begin());
            dropRegistration(head);
            head->removeDependent(this);
        }
    }
    return true;
}

bool UDesktop::closeWindows(UWindowFilter& filter) {
    bool closed = false;
    // The search starts over after each close, because closing changes the list. The bound ends
    // the loop when a window stays registered after close and would be found again and again. True
    // means that close was called at least once.
    for (int32 i = 0; i < kMaxCloseWindows; ++i) {
        UWindow* window = findWindow(filter);
        if (!window) break;
        window->close();
        closed = true;
    }
    return closed;
}

bool UDesktop::isClosing() const {
    return (getStateFlags() & kClosing) != 0;
}

// --- roles, activation and modal state ---

void UDesktop::setMouseWindow(UWindow* window) {
    // Windows of type 8 are passed over here, in setCaptureWindow and in the focus rules, so the
    // window noted before keeps its role.
    if (window == mouseWindow || (window && window->getWindowType() == 8)) return;
    mouseWindow = window;
}

void UDesktop::setCaptureWindow(UWindow* window) {
    if (window == captureWindow) return;
    if (window && window->getWindowType() == 8) return;
    // The old window gives up the capture before the new one takes it; in the other order the
    // release could undo the new capture. A null window only releases.
    if (captureWindow)
        if (IPlatformWindow* platform = desktopPlatformWindowOf(captureWindow))
            platform->setMouseCapture(false);
    captureWindow = window;
    if (!window) return;
    if (IPlatformWindow* platform = desktopPlatformWindowOf(window)) platform->setMouseCapture(true);
    // Hover states of other windows end while the window holds the capture.
    if (mouseWindow && mouseWindow != window) sendMouseExit(mouseWindow);
}

void UDesktop::windowActivated(UWindow* window, bool isActive) {
    if (!window) return;
    // While kRestoringLayout is set, activations leave the focus alone, yet `active` still follows
    // them below.
    if (!hasDesktopFlag(kRestoringLayout)) {
        if (!isActive) {
            UView* focus = getFocusView();
            if (focus && focus->getWindow() == window) setFocusView(nullptr);
        } else if (window->getWindowType() != 8 && !isNoActivate(window)) {
            setFocusView(windowFocusView(window));
        }
    }
    // Popups and full-screen windows may take the focus above, but they do not become the active
    // window: `active` keeps its earlier value.
    if (window->isTypeOf("UPopupWindow", true) || window->isTypeOf("UFullScreenWindow", true)) return;
    if (isActive) {
        active = window;
        notifyChanged(kActiveWindowChanged);
    } else {
        active = nullptr;
    }
}

void UDesktop::setActiveWindow(UWindow* window) {
    // A window outside the registry gives null. Unlike windowActivated, this notifies nobody.
    active = window && hasWindow(window) ? window : nullptr;
}

void UDesktop::windowDestroyed(UWindow* window) {
    if (!window || window == this) return;
    auto inside = [window](const UView* view) {
        return view && (view == window || view->hasAncestor(window));
    };
    if (active == window) active = nullptr;
    if (mouseWindow == window) mouseWindow = nullptr;
    if (captureWindow == window) captureWindow = nullptr;
    if (mainWindow == window) mainWindow = nullptr;
    // The references are emptied directly instead of through setFocusView, so no hook or message
    // reaches views that go down with the window. Going by ancestors also catches views nested
    // deep inside it.
    if (inside(getFocusView())) focusViewRef.set(nullptr);
    if (inside(previousFocusView.get())) previousFocusView.set(nullptr);
    if (inside(pendingFocusView.get())) pendingFocusView.set(nullptr);
    if (inside(lastFocusView.get())) lastFocusView.set(nullptr);
    if (inside(wheelTarget.get())) wheelTarget.set(nullptr);
    if (inside(editingView)) editingView = nullptr;
}

// Sections nest: after two begins, isModal answers false only after two ends.
void UDesktop::beginModalSection() {
    ++modalCount;
}

void UDesktop::endModalSection() {
    // An unbalanced end never makes the count negative: the desktop would never be modal again.
    if (modalCount > 0) --modalCount;
}

bool UDesktop::isModal() const {
    return modalCount > 0;
}

void UDesktop::setDesktopFlag(uint32 flag, bool on) {
    setStateFlags(flag, on);
}

bool UDesktop::hasDesktopFlag(uint32 flag) const {
    return (getStateFlags() & flag) != 0;
}

// --- focus ---

UView* UDesktop::getFocusView() const {
    return focusViewRef.get();
}

UView* UDesktop::getLastFocusView() const {
    return lastFocusView.get();
}

// The order is fixed: the old view loses the focus and its window is told, then the new view gains
// it and its window is told. Moving from A, in an open window, to B, getFocusView answers null
// during A's onFocusLost and B during B's onFocusGained. Both are held weakly on the way and read
// again after each hook, because the hook may have destroyed them.
void UDesktop::setFocusView(UView* view) {
    // A focus change that causes another one is ignored.
    if (focusChanging) return;
    FReentrancyGuard guard(&focusChanging);
    if (view == getFocusView()) return;
    previousFocusView.set(getFocusView());
    pendingFocusView.set(view);
    // A view whose window is no longer open gets no hook and no message and is not remembered as
    // the last one; the reference is simply replaced below.
    if (UView* old = getFocusView(); old && old->isWindowOpen()) {
        UController* controller = UController::instance();
        // With the application in the background the loss is not noted, so the view that
        // restoreFocus goes back to is not overwritten.
        if (!controller || controller->isApplicationActive()) lastFocusView.set(old);
        focusViewRef.set(nullptr);
        old->onFocusLost();
        // The hook may have destroyed the view; the weak reference tells.
        if ((old = previousFocusView.get()))
            if (UWindow* window = old->getWindow()) {
                FMessage message(kViewLooseFocusMessage);
                message.setObject(kFocusViewKey, old, 0);
                window->handleMessage(&message);
            }
    }
    // Read from the weak reference and not from `view`, which the hooks above may have destroyed;
    // the focus then becomes null.
    focusViewRef.set(pendingFocusView.get());
    if (UView* focus = getFocusView()) {
        focus->onFocusGained();
        if ((focus = getFocusView()))
            if (UWindow* window = focus->getWindow()) {
                FMessage message(kViewTakeFocusMessage);
                message.setObject(kFocusViewKey, focus, 0);
                window->handleMessage(&message);
            }
    }
    pendingFocusView.set(nullptr);
    previousFocusView.set(nullptr);
}

void UDesktop::focusView(UView* view) {
    if (!view) return;
    UWindow* window = view->getWindow();
    if (!window) return;
    // The window must come first, because activateFocusOf takes the view to focus from it. When
    // that refuses, the view is still the window's own focus view.
    setWindowFocusView(window, view);
    activateFocusOf(window);
}

// True says that the window was allowed to take the focus, not that the focus moved to a view: a
// window without a focus view clears the desktop's focus.
bool UDesktop::activateFocusOf(UWindow* window) {
    if (!window || hasDesktopFlag(kRestoringLayout) || window->getWindowType() == 8 || isNoActivate(window))
        return false;
    setFocusView(windowFocusView(window));
    return true;
}

// Goes back to the last focus view when nothing has the focus or when the focus lies below that
// view; otherwise the last view is forgotten and the focus is cleared. If P had the focus and then
// its child C got it, P is the last view and gets the focus back.
void UDesktop::restoreFocus() {
    UView* focus = getFocusView();
    if (focus && lastFocusView.get() && !focus->hasAncestor(lastFocusView.get())) lastFocusView.set(nullptr);
    if (UView* last = lastFocusView.get()) {
        if (UWindow* window = last->getWindow()) {
            setWindowFocusView(window, last);
            activateFocusOf(window);
        }
    } else if (focus) {
        if (UWindow* window = focus->getWindow()) setWindowFocusView(window, nullptr);
        setFocusView(nullptr);
    }
}

void UDesktop::clearFocusView() {
    if (!getFocusView()) return;
    setFocusView(nullptr);
    // Has to follow setFocusView, which may just have noted the cleared view as the last one; in
    // the other order restoreFocus would bring it back.
    lastFocusView.set(nullptr);
}

// The answer tells that a desktop exists, not that a focus was cleared.
bool UDesktop::clearFocusViewIn(UWindow* window) {
    UDesktop* desktop = instance();
    if (!desktop) return false;
    UView* focused = desktop->getFocusView();
    if (focused && window && focused->getWindow() == window) desktop->clearFocusView();
    return true;
}

// A null window ends the edit wherever it runs; otherwise only an edit in that window ends. When
// the focus has already moved elsewhere it stays there, and only `editingView` is reset.
void UDesktop::endEditing(UWindow* window) {
    if (!editingView) return;
    if (window && editingView->getWindow() != window) return;
    if (editingView == getFocusView()) {
        if (UWindow* editWindow = editingView->getWindow()) setWindowFocusView(editWindow, nullptr);
        setFocusView(nullptr);
    }
    editingView = nullptr;
}

// In the desktop's own state the view is found by address, and the focus is dropped through its
// reference instead of setFocusView, so no focus hook or message runs for it.
void UDesktop::forgetView(UView* view) {
    UWindow::forgetView(view);
    if (!view) return;
    if (cursorOwner == view) {
        // Owner and cursor are cleared before the release and before updateCursor, so neither call
        // can come upon the old pair.
        cursorOwner = nullptr;
        UCursor* old = cursor;
        cursor = nullptr;
        if (old) releaseCursor(old);
        updateCursor();
    }
    // The cursors it pushed go with it: popping one would make a view that is gone (or a new
    // view at its address) the cursor's owner again.
    if (cursorStack)
        for (auto& entry : *cursorStack)
            if (entry.second == view) {
                if (entry.first) releaseCursor(entry.first);
                // The entry is blanked in place rather than erased, so the stack keeps its depth
                // for the pops still to come.
                entry = {nullptr, nullptr};
            }
    if (getFocusView() == view) focusViewRef.set(nullptr);
    // A window that goes leaves the roles its unregistering would clear.
    if (mouseWindow == view) mouseWindow = nullptr;
    if (captureWindow == view) captureWindow = nullptr;
    if (mainWindow == view) mainWindow = nullptr;
    if (lastFocusView.get() == view) lastFocusView.set(nullptr);
    if (previousFocusView.get() == view) previousFocusView.set(nullptr);
    if (pendingFocusView.get() == view) pendingFocusView.set(nullptr);
    if (wheelTarget.get() == view) wheelTarget.set(nullptr);
    if (editingView == view) editingView = nullptr;
}

// --- focus navigation ---

namespace {

// Accepts the views that navigateFocus may move to by its own search: focusable, showing, enabled
// and with some client area in sight. Bit 1 of the flags also leaves out views marked
// kNoRemoteFocus; onNavigationKey passes 0, so the keyboard reaches those as well.
class FocusCandidate : public FObjectFilter {
public:
    explicit FocusCandidate(int32 flags) : flags(flags) {}
    bool matches(FObject* object) override {
        // The filter must only be used on view trees, since the casts are not checked.
        auto* view = static_cast<UView*>(static_cast<CmObject*>(object));
        if (!view->isFocusable() || !view->isShowing() || !view->isEnabled()) return false;
        if ((flags & 1) && (view->getFlags() & UView::kNoRemoteFocus)) return false;
        URect visible;
        return view->getVisibleClientRect(visible);
    }

private:
    int32 flags;
};

// The top-left corner of the view's visible client area in screen coordinates, and that area.
bool screenArea(UView* view, FRect& area) {
    URect visible;
    if (!view->getVisibleClientRect(visible)) return false;
    UPoint corner(visible.rect.left, visible.rect.top);
    view->clientToScreen(corner);
    // Only the corner is converted, while width and height carry over. A visible area from (10, 5)
    // to (60, 25) whose corner lies at (210, 105) on the screen gives (210, 105) to (260, 125).
    area = FRect(corner.x, corner.y, corner.x + visible.rect.getWidth(), corner.y + visible.rect.getHeight());
    return true;
}

} // namespace

// Works in stages: a start view when nothing has the focus, then the IFocusNavigation answers of
// the focus view and its ancestors, then a search of its own, in tree order for direction 0 and by
// position otherwise. True means that focusView was called with a view.
bool UDesktop::navigateFocus(bool forward, bool arrowKeys, int32 direction, int32 flags) {
    FocusCandidate candidate(flags);
    UView* focus = getFocusView();
    if (!focus) {
        // Without a focus, the frontmost window of type 2 is searched, or of type 0 when there is
        // none. Arrow keys do not start a focus, and `forward` makes no difference: the first
        // candidate is taken either way.
        UWindow* window = findWindowOfType(2);
        if (!window) window = findWindowOfType(0);
        if (!window || arrowKeys) return false;
        UView* first = window->findFirstInTree(candidate);
        if (!first) return false;
        focusView(first);
        return true;
    }
    // Arrow keys move the focus only away from controls and matrix clients; for other views the
    // answer false leaves the key unused here.
    if (arrowKeys && !focus->isTypeOf("UControl", true) && !focus->isTypeOf("UMatrixClient", true))
        return false;

    for (UView* view = focus; view; view = view->getParent()) {
        IFocusNavigation* navigation = nullptr;
        if (view->queryInterface(IFocusNavigation::iid, reinterpret_cast<void**>(&navigation)) != kResultOk ||
            !navigation)
            continue;
        UView* next = navigation->getNextFocusView(focus, forward, arrowKeys, direction);
        navigation->release();
        if (next) {
            // A view named by the interface is not tested with FocusCandidate and may be scrolled
            // out of sight, so it is brought into view first.
            next->makeRectVisible(next->getClientRect(), 0);
            focusView(next);
            return true;
        }
    }

    UWindow* window = focus->getWindow();
    if (!window) return false;
    UView* found = nullptr;
    if (direction == 0) {
        // Climbs one parent at a time and searches on from the child just left, so Tab leaves a
        // group once no candidate follows in it. With the arrow keys the search stops after the
        // focus view's own parent.
        UView* child = focus;
        UView* parent = focus->getParent();
        while (parent && !found) {
            found = forward ? parent->findNextInTree(candidate, child)
                            : parent->findPreviousInTree(candidate, child);
            // The search may answer a view outside the parent; it does not count, and the climb
            // goes on.
            if (found && !parent->containsView(found)) found = nullptr;
            if (found || arrowKeys) break;
            if (parent == window) break;
            child = parent;
            parent = parent->getParent();
        }
        if (!found) {
            // Wrap around: inside the focus view's parent with the arrow keys, else the window.
            UView* scope = arrowKeys ? focus->getParent() : window;
            if (scope) found = forward ? scope->findFirstInTree(candidate) : scope->findLastInTree(candidate);
        }
    } else {
        FRect from;
        if (!screenArea(focus, from)) return false;
        CmArray all;
        window->collectSubViews(candidate, all, true);
        double best = 0;
        for (int32 i = 0; i < all.count(); ++i) {
            auto* view = static_cast<UView*>(all.at(i));
            FRect to;
            if (view == focus || !screenArea(view, to)) continue;
            // A view must lie wholly beyond the edge in the wanted direction, though touching is
            // enough. With the focus spanning 0 to 100, forward and horizontal, a view starting at
            // 100 counts and one starting at 90 does not.
            bool beyond = direction == 1 ? (forward ? to.left >= from.right : to.right <= from.left)
                                         : (forward ? to.top >= from.bottom : to.bottom <= from.top);
            if (!beyond) continue;
            const double dx = to.left - from.left;
            const double dy = to.top - from.top;
            // Measured between the top-left corners, with no preference for the same row or
            // column. From (0, 0), a view at (110, 30) is about 114 away and beats one at (120,
            // 0). At equal distances the view found first stays.
            const double distance = std::sqrt(dx * dx + dy * dy);
            if (!found || distance < best) {
                found = view;
                best = distance;
            }
        }
    }
    // Wrapping around can arrive at the focus view itself when it is the only candidate; nothing
    // moves then.
    if (!found || found == focus) return false;
    focusView(found);
    return true;
}

bool UDesktop::onNavigationKey(const UKeyCode& key) {
    // Shift is let through because it turns Tab backwards; keys with one of the other modifiers
    // are declined.
    if (key.modifiers & (UKeyCode::kAlternate | UKeyCode::kControl | UController::kMeta)) return false;
    UView* focus = getFocusView();
    const uint8 vk = key.virtualKey;
    // During an in-place edit the editor's parent is offered these keys first and may take them
    // before the focus moves. Left and Right are not offered to it.
    if (focus && focus == editingView &&
        (vk == UKeyCode::kTab || vk == UKeyCode::kUp || vk == UKeyCode::kDown || vk == UKeyCode::kPageUp ||
         vk == UKeyCode::kPageDown))
        if (UView* parent = focus->getParent())
            if (parent->onKeyDown(key)) return true;
    if (vk == UKeyCode::kTab) return navigateFocus((key.modifiers & UKeyCode::kShift) == 0, false, 0, 0);
    // Direction 0 together with the arrow flag makes Left and Right step in tree order inside the
    // focus view's parent, not by position on the screen.
    if (vk == UKeyCode::kLeft) return navigateFocus(false, true, 0, 0);
    if (vk == UKeyCode::kRight) return navigateFocus(true, true, 0, 0);
    return false;
}

// --- idle ---

void UDesktop::enableIdle(UView* view, bool on) {
    if (!view) return;
    if (on) {
        // The list stays free of duplicates: a view enabled twice gets one onIdle per step, and a
        // single disable takes it off.
        if (!idleViews.containsIdentical(view)) idleViews.append(view);
    } else {
        idleViews.removeObject(view);
    }
}

bool UDesktop::isIdleEnabled(const UView* view) const {
    return idleViews.containsIdentical(const_cast<UView*>(view));
}

void UDesktop::onIdle(int64 now) {
    if (idleViews.count() > 0) {
        // A view may leave the list, or make another leave it, from its own onIdle: walk a copy
        // and skip the views that left on the way.
        CmArray views(idleViews);
        for (int32 i = 0; i < views.count(); ++i) {
            auto* view = static_cast<UView*>(views.at(i));
            if (idleViews.containsIdentical(view)) view->onIdle(now);
        }
    }
    if (hasDesktopFlag(kBringDocumentToFront)) {
        // Taken back before the modal test, so a request that meets a modal section is dropped and
        // not kept for later.
        setDesktopFlag(kBringDocumentToFront, false);
        // The frame window is never the one to activate here: it is hidden in the separate-window
        // mode, the only one built.
        if (!isModal())
            if (UWindow* document = findWindowOfType(0)) bringWindowToFront(document);
    }
    // The test seam for outside drivers: the named views' rectangles, when asked for.
    UDesktopViewMap::updateFromEnvironment(*this);
}

// --- wheel ---

bool UDesktop::sendWheel(UView* view, FMessage* horizontal, FMessage* vertical) {
    // The vertical message goes out even when the horizontal one was taken, so a diagonal turn
    // reaches the view whole. One answer of 1 is enough.
    bool taken = false;
    if (horizontal && view->handleMessage(horizontal) == 1) taken = true;
    if (vertical && view->handleMessage(vertical) == 1) taken = true;
    return taken;
}

// A running in-place edit gets the turn alone. Otherwise it is offered in order, until it is
// taken, to the event handler registry, the view that took the last turn and the enabled views
// under the point, from the innermost out. With both distances 0 no message is sent, so no view
// can take it.
bool UDesktop::routeWheel(double dx, double dy, const UPoint& point, UWindow* window, int32 flags) {
    FMessage horizontalMessage(kWheelMessage);
    FMessage verticalMessage(kWheelMessage);
    horizontalMessage.setFloat(kWheelDistanceKey, dx);
    // Both messages bear the same name, so the axis tells them apart: 2 is horizontal, 1 is
    // vertical.
    horizontalMessage.setInt(kWheelAxisKey, 2);
    verticalMessage.setFloat(kWheelDistanceKey, dy);
    verticalMessage.setInt(kWheelAxisKey, 1);
    if (flags & 1) {
        horizontalMessage.setInt(kWheelInvertedKey, 1);
        verticalMessage.setInt(kWheelInvertedKey, 1);
    }
    // A message is only sent when its distance is not 0.
    FMessage* horizontal = dx != 0 ? &horizontalMessage : nullptr;
    FMessage* vertical = dy != 0 ? &verticalMessage : nullptr;

    if (editingView) {
        // The editor gets the wheel wherever the mouse is. The earlier target is dropped, so it
        // does not get the wheel back merely because the edit ends soon.
        wheelTarget.set(nullptr);
        UWindow* editWindow = editingView->getWindow();
        if (editWindow && !editWindow->isEnabled()) return false;
        return sendWheel(editingView, horizontal, vertical);
    }
    if (!window || !window->isEnabled()) return false;
    if (captureWindow && captureWindow != window) return false;
    // The registry gets whole numbers, cut towards zero: a distance of 0.5 arrives there as 0,
    // while the views below are sent 0.5.
    if (UEventHandler* registry = UEventHandlerRegistry::getCurrent())
        if (registry->onMouseWheel(window, point.x, point.y, static_cast<int32>(dx), static_cast<int32>(dy)))
            return true;

    const int32 now = static_cast<int32>(UController::getTickCount());
    if (UView* target = wheelTarget.get()) {
        const double mx = point.x - lastWheelPoint.x;
        const double my = point.y - lastWheelPoint.y;
        // The target keeps the wheel while turns follow closely in time and place, even when
        // scrolling brings another view under the mouse. Each taken turn renews the tick and the
        // point, so both limits count from the latest turn and not from the first.
        if (now - lastWheelTick <= kWheelStickMilliseconds &&
            std::sqrt(mx * mx + my * my) <= kWheelStickDistance && sendWheel(target, horizontal, vertical)) {
            lastWheelTick = now;
            lastWheelPoint = point;
            return true;
        }
    }
    // Reached when there is no target, when the turn came too late or too far away, or when the
    // target declined; the search then starts afresh.
    wheelTarget.set(nullptr);
    std::vector<UView*> under;
    collectViewsAt(window, point, under);
    for (auto it = under.rbegin(); it != under.rend(); ++it) {
        UView* view = *it;
        // A disabled view is passed over, but the enabled views around it are still asked.
        if (!view->isEnabled()) continue;
        if (sendWheel(view, horizontal, vertical)) {
            wheelTarget.set(view);
            lastWheelTick = now;
            lastWheelPoint = point;
            return true;
        }
    }
    return false;
}

UView* UDesktop::getWheelTarget() const {
    return wheelTarget.get();
}

// --- overrides of the window ---

bool UDesktop::activate(bool isActive) {
    if (!isActive) {
        if (editingView) {
            if (editingView == getFocusView()) {
                if (UWindow* editWindow = editingView->getWindow()) setWindowFocusView(editWindow, nullptr);
                setFocusView(nullptr);
            }
            editingView = nullptr;
        } else if (getFocusView()) {
            setFocusView(nullptr);
            // setFocusView may just have noted the view as the last one, so this has to come after
            // it.
            lastFocusView.set(nullptr);
        }
    }
    // The registry hears of the change after the focus is settled, for activation and deactivation
    // alike.
    if (UEventHandler* registry = UEventHandlerRegistry::getCurrent())
        registry->onApplicationActivated(isActive);
    return true;
}

bool UDesktop::getMouseLocation(UPoint& out) {
    // The window under the mouse is asked first and its point converted to screen coordinates;
    // without an answer the platform is asked. The desktop itself must be left out, because its
    // getMousePosition calls this method and the two would call each other without end.
    if (mouseWindow && mouseWindow != this) {
        UPoint where;
        if (mouseWindow->getMousePosition(where)) {
            mouseWindow->windowToScreen(where);
            out = where;
            return true;
        }
    }
    IPlatformEventHandler* platform = platformEventHandler();
    return platform && platform->getMousePosition(out);
}

bool UDesktop::getMousePosition(UPoint& out) {
    // The desktop's own coordinates are the screen's.
    return getMouseLocation(out);
}

bool UDesktop::onDragEnter(const UPoint&, UDragPack*) {
    return true;
}

bool UDesktop::onDragLeave(const UPoint&, UDragPack*) {
    return true;
}

bool UDesktop::onDragInside(const UPoint&, UDragPack* drag) {
    UApplication* application = UApplication::instance();
    if (!drag || !application) return false;
    const int32 count = drag->getObjectCount();
    // One item that can be opened is enough to accept the whole drag.
    for (int32 i = 0; i < count; i++)
        if (application->canOpenItem(drag->getDragObject(i))) return true;
    return false;
}

int32 UDesktop::onDrop(const UPoint&, UDragPack* drag) {
    UApplication* application = UApplication::instance();
    if (!drag || !application) return UDragPack::kNothingDropped;
    bool opened = false;
    const int32 count = drag->getObjectCount();
    // An item that does not open does not stop the rest. If one of three opens, the answer is
    // kCopied; kNothingDropped means that none did.
    for (int32 i = 0; i < count; i++) {
        FObject* item = drag->getDragObject(i);
        if (!item) continue;
        // The application comes to the front before each item opens.
        ::bringToFront();
        if (application->openItem(item, 0)) opened = true;
    }
    return opened ? UDragPack::kCopied : UDragPack::kNothingDropped;
}

// Does nothing, so a close call leaves the desktop in place; closeAllWindows closes the windows on
// it.
void UDesktop::close() {}

FObject* UDesktop::getDrawPort() {
    // Each call makes a new screen object.
    return new UScreen(this);
}

void UDesktop::addChildWindow(UWindow* window) {
    // A window that already has an owner keeps it, and the call is ignored.
    if (window && !window->getOwner()) UWindow::addChildWindow(window);
}

// --- IDesktopAutomation ---

IValuePlug* UDesktop::findValueAtMouse(bool include, String* name) {
    // Walks from the innermost view outwards and stops at the first that offers a value, so a
    // control goes before the panel around it. The name is written only when a value is found.
    if (!mouseWindow) return nullptr;
    UPoint where;
    if (!mouseWindow->getMousePosition(where)) return nullptr;
    std::vector<UView*> under;
    collectViewsAt(mouseWindow, where, under);
    for (auto it = under.rbegin(); it != under.rend(); ++it) {
        UView* view = *it;
        // Converted afresh from the window's point for each view, since every view has its own
        // client origin.
        UPoint inside(where);
        view->windowToClient(inside);
        if (include && view->isTypeOf("UControl") && !static_cast<UControl*>(view)->isValueTarget()) continue;
        UValue* value = nullptr;
        String valueName;
        if (!view->getPlugValue(inside, include, value, valueName) || !value) continue;
        if (name) *name = valueName;
        auto* proxy = new UValueProxy(value);
        IValuePlug* plug = nullptr;
        // The new proxy starts with one reference; queryInterface adds the caller's, and the
        // release gives the first one back, so the caller's reference keeps the proxy alive.
        proxy->queryInterface(IValuePlug::iid, reinterpret_cast<void**>(&plug));
        proxy->release();
        return plug;
    }
    return nullptr;
}

IValuePlug* UDesktop::AutomationPart::getValueAtMouse() {
    return owner->findValueAtMouse(false, nullptr);
}

IWindow* UDesktop::AutomationPart::getFrontDocumentWindow() {
    // Type 0 stands for documents here, and type 1 for panels in getFrontPanel.
    UWindow* window = owner->findWindowOfType(0);
    return window ? windowInterfaceOf(window) : nullptr;
}

IWindow* UDesktop::AutomationPart::getFrontPanel() {
    UWindow* window = owner->findWindowOfType(1);
    return window ? windowInterfaceOf(window) : nullptr;
}

tresult UDesktop::AutomationPart::findValueAtMouse(IValuePlug** inOut, IString* nameOut) {
    if (!inOut) return kResultFalse;
    // The incoming pointer is compared but not followed, and it must be read before the result
    // overwrites it. The value 1 turns `include` off; null or any other pointer turns it on.
    const bool include = *inOut != reinterpret_cast<IValuePlug*>(1);
    String name;
    IValuePlug* found = owner->findValueAtMouse(include, &name);
    *inOut = found;
    // By now the caller's pointer is null, while nameOut keeps its old text.
    if (!found) return kResultFalse;
    if (nameOut) nameOut->setText16(name.text16());
    return kResultOk;
}

tresult UDesktop::AutomationPart::getMousePosition(int32* x, int32* y) {
    if (!x || !y) return kResultFalse;
    UPoint where;
    // Without a known position x and y keep their values.
    if (!owner->getMouseLocation(where)) return kResultFalse;
    *x = where.x;
    *y = where.y;
    return kResultOk;
}

tresult UDesktop::AutomationPart::setMousePosition(int32 x, int32 y) {
    // The answer does not depend on whether the move took effect.
    owner->setMousePosition(UPoint(x, y));
    return kResultOk;
}

namespace {

// The class ids under which components ask for the desktop's automation interface.
FUnknown* createDesktopAutomation() {
    // Makes no new object: the newest desktop answers with its own interface, so repeated requests
    // get the same one while that desktop stays.
    UDesktop* desktop = UDesktop::instance();
    if (!desktop) return nullptr;
    IDesktopAutomation* automation = desktop->getAutomation();
    automation->addRef();
    return automation;
}

// The three ids share one creator, so the id a component uses makes no difference to what it gets.
MetaClass automationById(nullptr, &createDesktopAutomation, &IDesktopAutomation::iid, nullptr, 0);
MetaClass automationBySecondId(nullptr, &createDesktopAutomation, &IDesktopAutomation::iid2, nullptr, 0);
MetaClass automationByThirdId(nullptr, &createDesktopAutomation, &IDesktopAutomation::iid3, nullptr, 0);

} // namespace
