// The window object and its lifecycle: construction, the controller, opening, the close protocol,
// modal operation, show states, style changes and the `IWindow` part.
#include "sequencer/ui/window/windows/uwindow.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/graphics.h"
#include "sequencer/ui/umenubar.h"
#include "sequencer/ui/values/controllers/icontroller.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ubaseview.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/collectupdatesguard.h"
#include "sequencer/ui/window/windows/uwindowdesk.h"
#include "sequencer/win/window/iplatformwindow.h"

// Takes a window from construction to its final release, with bits in `stateFlags` keeping `open`
// and `close` from running into each other. `open` makes the platform window, registers with the
// desktop, restores the saved state once and shows the window; `hide` undoes only the showing, so
// a later `open` takes a shorter path. `requestClose` asks the controller, the children and the
// content and can be refused, while `close` asks nobody, tears down in a fixed order and ends by
// releasing the window. Messages to the controller pass through `sendMessageTo`. Show state
// changes, requested here or reported through `WindowPart`, meet in `recordShowState`.
CMOBJECT_REGISTER_ABSTRACT(UWindow, UView, 0)
CMOBJECT_REGISTER(UPanel, UWindow, 0)

namespace {

// The minimum size sits in left and top, the maximum in right and bottom: 80 x 20 up to 10000 x
// 10000.
constexpr FRect kDefaultSizeLimits(80, 20, 10000, 10000);
// The bits an open window may still change (the bits outside 0xFBF90AFF).
constexpr uint32 kChangeableWhileOpen = ~0xFBF90AFFu;
constexpr uint32 kCustomLookRemoves = 0x10 | 0x20 | 0x40 | 0x80 | 0x80000;
bool childWindowsFollowOwner = false;

// Types without a name here, kDesktopType and kRender, give null, which `WindowPart::getValue`
// passes on as "no value".
const char16* typeName(int32 type) {
    switch (type) {
    case UWindow::kDocument:
        return u"document";
    case UWindow::kFloating:
        return u"floating";
    case UWindow::kModal:
        return u"modal";
    case UWindow::kPopup:
        return u"popup";
    case UWindow::kFullScreen:
        return u"full";
    case UWindow::kOverlay:
        return u"overlay";
    case UWindow::kChild:
        return u"child";
    default:
        return nullptr;
    }
}

// Example: 0x100000FD has kCustomLook set, so the bits 0xF0 go and 0x1000000D stays: sizable with
// maximize and minimize boxes. The constructor applies this filter; `setStyleBeforeOpen` stores
// its bits as given.
uint32 initialStyle(uint32 style) {
    return (style & UWindow::kCustomLook) ? style & ~kCustomLookRemoves : style;
}

} // namespace

// --- construction ------------------------------------------------------------------------------

UWindow::UWindow() : sizeLimits(kDefaultSizeLimits) {}

UWindow::UWindow(const URect& frame, uint32 style, const char16* title)
    : UView(frame, title), sizeLimits(kDefaultSizeLimits), style(initialStyle(style)) {}

// `windowPart` is left out of the list on purpose: its default initializer binds it to the copy,
// whereas a copied part would go on answering for the source window.
UWindow::UWindow(const UWindow& other)
    : UView(other), stateFlags(other.stateFlags), sizeLimits(other.sizeLimits), helpKey(other.helpKey),
      persistenceName(other.persistenceName), persistenceVersion(other.persistenceVersion),
      style(other.style), opacity(other.opacity), showState(other.showState),
      centerOnCreate(other.centerOnCreate) {
    // The copy is not open: it holds no platform window, controller, menu bar or scheme, and
    // it has a background of its own. It owns no windows and has no listeners either: the
    // source's children and listeners know only the source, and would leave the copy's lists
    // pointing at them after they went away.
    stateFlags &= ~(kOpening | kClosing | kRegistered | kCollecting | kClientDragging | kUserSizing);
    // A brush of its own, because each window releases its background in its destructor.
    if (other.background) background = new UBrush(*other.background);
}

// Virtual calls made from here reach the versions of this class, not a subclass's override, so a
// subclass with its own platform teardown has to run it in its own destructor.
UWindow::~UWindow() {
    if (menuBar) {
        menuBar->detach();
        menuBar->release();
    }
    if (platformWindow || platformCreated) destroyPlatformWindow();
    if (background) background->release();
    if (controller) controller->release();
    if (scheme) scheme->release();
    if (hoverView) hoverView->release();
    if (transparencyColor) transparencyColor->release();
    if (drawPort) drawPort->release();
    // Only calls that ask nothing of this window: its derived part is gone already.
    // The desktop's roles go without a deactivation: that would ask the focus view for its
    // window, and the walk up would reach this window's pure getWindowType().
    windowdesk::windowDestroyed(this);
    // A window still registered here is dropped by the desktop when the view's destruction
    // message reaches it.
    if (exclusiveRedrawWindowRef() == this) exclusiveRedrawWindowRef() = nullptr;
    // Children can outlive their owner. Clearing the pointer keeps a child's later `close` or
    // destructor from reaching into freed memory; a child that has meanwhile moved to another
    // owner is left alone.
    for (UWindow* child : childWindows)
        if (child->owner == this) child->owner = nullptr;
    if (owner) {
        std::erase(owner->childWindows, this);
        // The owner's "Window" menu must not keep an entry for a window that is gone.
        if (owner->menuBar) owner->menuBar->removeWindowEntry(this);
    }
    // A close posted with `postClose` may still be queued with this window as its target.
    if (FMessenger* messenger = FMessenger::instance()) messenger->cancelMessages(this);
}

// `isTypeOf` also accepts derived classes, and it is what makes the static_cast valid; an object
// of another class gives null.
UWindow* UWindow::fromUnknown(FUnknown* unknown) {
    CmObject* object = castToCmObject(unknown);
    return object && object->isTypeOf("UWindow") ? static_cast<UWindow*>(object) : nullptr;
}

UWindow* UWindow::cast(FObject* object) {
    return object && object->isTypeOf("UWindow") ? static_cast<UWindow*>(object) : nullptr;
}

tresult UWindow::queryInterface(const TUID& id, void** obj) {
    // `IWindow` is answered by a member object, not a base class, so the view's lookup cannot find
    // it. The reference is counted on the window, and `WindowPart` forwards `addRef` and `release`
    // there, so the caller's release balances this one.
    if (id == IWindow::iid) {
        addRef();
        *obj = static_cast<IWindow*>(&windowPart);
        return kResultOk;
    }
    return UView::queryInterface(id, obj);
}

// --- controller --------------------------------------------------------------------------------

void UWindow::setController(FUnknown* newController) {
    // Needed for more than speed: releasing first could destroy the controller if the window held
    // its last reference.
    if (newController == controller) return;
    // A window holding a reference to itself would never be freed. Both ways of naming the window,
    // its `IWindow` part and the object itself, therefore count as null, which still drops the
    // previous controller.
    if (newController && (newController == &windowPart || castToCmObject(newController) == this))
        newController = nullptr;
    if (controller) controller->release();
    controller = newController;
    if (controller) controller->addRef();
}

int32 UWindow::sendToController(const char8* messageId) {
    // Answers 0, the same value a controller may give, so callers cannot tell "no controller" from
    // a 0 answer.
    if (!controller) return 0;
    auto* message = new FMessage(messageId);
    message->setObject(WindowMessage::kWindowAttribute, this, 0);
    int32 answer = sendToController(message);
    message->release();
    return answer;
}

int32 UWindow::sendToController(FMessage* message) {
    return sendMessageTo(controller, message);
}

int32 UWindow::sendMessageTo(FUnknown* target, FMessage* message) {
    if (!target || !message) return 0;
    // Held for the call: the controller may let go of itself while it answers.
    target->addRef();
    int32 answer = 0;
    IController* part = nullptr;
    // The controller interface is preferred; the query adds a reference to `part`, given back
    // after the call. An object without that interface gets the message through its own
    // `handleMessage`, and a target that is neither leaves the answer at 0.
    if (target->queryInterface(IController::iid, reinterpret_cast<void**>(&part)) == kResultOk && part) {
        answer = part->handleMessage(message);
        part->release();
    } else if (CmObject* object = castToCmObject(target)) {
        answer = object->handleMessage(message);
    }
    target->release();
    return answer;
}

// --- platform window ---------------------------------------------------------------------------

bool UWindow::createPlatformWindow() {
    void* parentHandle = nullptr;
    // Only a child window is embedded, and only when its parent's window already has a platform
    // window; in any other case the factory gets a null parent handle.
    if (getWindowType() == kChild && parent)
        if (UWindow* parentWindow = parent->getWindow())
            if (parentWindow->platformWindow) parentHandle = parentWindow->platformWindow->getHandle();
    platformWindow = platformWindowFactory().create(this, parentHandle);
    return platformWindow != nullptr;
}

void UWindow::destroyPlatformWindow() {
    // The members are cleared before `old` is touched, so code that runs back into the window
    // while it is being hidden finds no platform window. It also makes a second call harmless.
    IPlatformWindow* old = platformWindow;
    platformWindow = nullptr;
    platformCreated = false;
    if (old) {
        old->show(false);
        old->release();
    }
}

UBaseView* UWindow::getBaseViewContent() const {
    // With two or more subviews none of them counts as the content, even if one is a base view.
    if (countSubViews() != 1) return nullptr;
    UView* only = getFirstSubView();
    return only && only->isTypeOf("UBaseView") ? static_cast<UBaseView*>(only) : nullptr;
}

// --- opening -----------------------------------------------------------------------------------

bool UWindow::open() {
    // A window serves one open-close cycle: after its close it would come back unregistered and
    // could never be closed again (close returns at once), so it stays closed.
    if ((stateFlags & kClosing) && !isStandIn()) return false;
    int32 type = getWindowType();
    if (!platformCreated) {
        // The frame is corrected before the platform window is made, so the window is created
        // inside the monitors instead of jumping there.
        if (type != kChild) {
            UPoint origin(frameRect.rect.left, frameRect.rect.top);
            if (constrainToMonitors(origin)) frameRect.rect.moveTo(FPoint(origin.x, origin.y));
        }
        // Ownership by the main window makes these windows close along with it, because
        // `requestClose` and `close` walk `childWindows`. The main window itself is excluded, and
        // an owner set earlier is kept.
        if ((type == kDocument || type == kFloating) && !owner)
            if (UWindow* main = windowdesk::mainWindow())
                if (main != this) main->addChildWindow(this);
        // `createPlatformWindow` overwrites the pointer, so a platform window left from before
        // would leak.
        if (platformWindow) destroyPlatformWindow();
        // Has to precede the creation: the transparency colour it picks up is applied to the new
        // platform window just below.
        takeViewAttributes();
        if (!createPlatformWindow()) return false;
        // Set only after success. A failure returns before kOpening or kRegistered is set, so
        // `open` can be tried again.
        platformCreated = true;
        if (menuBar) menuBar->attach(this);
        if (platformWindow) {
            platformWindow->setOpacity(opacity);
            // Used once: the platform window has the colour from here on, and hiding and showing
            // again keeps that platform window.
            if (transparencyColor) {
                platformWindow->setTransparencyColor(*transparencyColor);
                transparencyColor->release();
                transparencyColor = nullptr;
            }
        }
    }

    // While this bit is set `close` returns at once, so a handler that calls it during the opening
    // has no effect; the call is dropped, not delayed. Every return below clears the bit, and a
    // new one must do so too, or the window could never be closed.
    stateFlags |= kOpening;
    bool newlyRegistered = false;
    if (!(stateFlags & kRegistered)) {
        // A stand-in may be destroyed while open, which the desktop's list must never see.
        if (!isStandIn()) windowdesk::registerWindow(this);
        stateFlags |= kRegistered;
        newlyRegistered = true;
    }

    // `hide` detaches the views, so showing again has to attach them; the test keeps views that
    // are still attached from being attached twice.
    auto markShown = [this] {
        shown = true;
        flags |= kVisible;
        if (!isAttached()) attached(nullptr);
        invalidate();
    };

    // A child window stops here: no saved state, no centring, no kBeforeOpen message and no
    // bringing to front.
    if (type == kChild) {
        markShown();
        if (platformWindow) platformWindow->show(true);
        stateFlags &= ~kOpening;
        return true;
    }

    if (newlyRegistered) windowdesk::onWindowOpened(this, true);
    // Calling `open` on a window that is already visible changes nothing and answers true.
    if (shown) {
        stateFlags &= ~kOpening;
        return true;
    }
    // Shown again after `hide`: the registration is still there, so the window keeps its place,
    // and the controller gets no second kBeforeOpen.
    if (!newlyRegistered) {
        markShown();
    } else {
        UPoint position;
        bool hasPosition = false;
        bool centre = false;
        bool maximize = false;
        // The saved state is read once. When this is skipped the locals keep their initial values,
        // so the window opens at its current frame.
        if (!(stateFlags & kStateRestored)) {
            stateFlags |= kStateRestored;
            restoreSavedState(position, hasPosition, centre, maximize);
        }
        // Only noted here, because the maximizing has to wait until the platform window is on
        // screen.
        maximizeOnShow = maximize;
        // Lives to the end of this block, so it also covers geometry changes the controller makes
        // on kBeforeOpen, and it ends before the platform window is shown.
        CollectUpdatesGuard collecting(this);
        markShown();
        if (centre) {
            // The platform window gets its size first, then centres on it.
            collectUpdates(false);
            if (platformWindow) platformWindow->center();
            // Collecting goes on, because the controller can still move or size the window below.
            collectUpdates(true);
        } else if (hasPosition) {
            // A saved position may lie on a monitor that is no longer there. It is corrected in
            // place, so the answer is not needed.
            constrainToMonitors(position);
            setPosition(position);
        }
        if (controller) sendToController(WindowMessage::kBeforeOpen);
    }

    if (platformWindow) platformWindow->show(true);
    // While this desktop flag is set, neither step runs and `maximizeOnShow` stays set, so a later
    // showing can still maximize.
    if (!(windowdesk::desktopFlags() & 0x4000)) {
        if (maximizeOnShow) {
            maximizeOnShow = false;
            setShowState(kMaximized);
        }
        if (type == kDocument) bringToFront();
    }
    // Attached again: it may have been rebuilt meanwhile.
    if (menuBar) menuBar->attach(this);
    stateFlags &= ~kOpening;
    return true;
}

void UWindow::setCollectRedraw(bool on) {
    // Setting passes the address of the list pointer, so the list can be made when there is none;
    // removing works on the list itself.
    if (on)
        setAttributeValueInt(getAttributeList(), kCollectRedrawAttribute, 1);
    else
        removeAttributeValue(*getAttributeList(), kCollectRedrawAttribute);
}

void UWindow::takeViewAttributes() {
    CmOrderedArray* list = *getAttributeList();
    if (!list) return;
    if (FStringIDAttribute* centre = findAttributeValue(list, "centerOnCreate")) {
        // A value of 0 or below does not switch centring off: a 1 set through `setCenterOnCreate`
        // stays. The attribute is removed either way.
        if (centre->getInt() > 0) centerOnCreate = 1;
        removeAttributeValue(list, "centerOnCreate");
    }
    if (FStringIDAttribute* key = findAttributeValue(list, "transparencyColor")) {
        CmObject* object = key->getObject();
        if (object && object->isTypeOf("UColor")) {
            // Copied, because the attribute that holds the colour is removed right after. A value
            // that is not a UColor is dropped with the attribute.
            auto* colour = new UColor(*static_cast<UColor*>(object));
            if (transparencyColor) transparencyColor->release();
            transparencyColor = colour;
        }
        removeAttributeValue(list, "transparencyColor");
    }
}

bool UWindow::show() {
    return open();
}

bool UWindow::hide() {
    // Registration and platform window survive a hide, so `open` only has to show the window
    // again.
    if (!platformCreated) return false;
    stateFlags &= ~kDrawn;
    if (platformWindow) platformWindow->show(false);
    updateClientRect();
    if (isAttached()) removed(nullptr);
    shown = false;
    return true;
}

bool UWindow::isShowing() const {
    return shown;
}

// Differs from `isShowing`: a hidden window is still open.
bool UWindow::isWindowOpen() const {
    return platformCreated;
}

// --- closing -----------------------------------------------------------------------------------

bool UWindow::postClose(UWindow* window) {
    if (!window) return false;
    FMessenger* messenger = FMessenger::instance();
    if (!messenger) return false;
    // Only done while a window is modal; without one a suspended messenger stays suspended and the
    // message is posted all the same.
    if (messenger->isSuspended() && windowdesk::isModal()) messenger->setSuspended(false);
    messenger->postMessage(window, new FMessage(kCloseWindowMessage));
    // True means the request was posted, not that the window will close.
    return true;
}

bool UWindow::canClose() {
    return true;
}

bool UWindow::requestClose() {
    if (!canClose()) return false;
    if (controller) {
        auto* message = new FMessage(WindowMessage::kCloseRequest);
        message->setObject(WindowMessage::kWindowAttribute, this, 0);
        int32 answer = sendToController(message);
        message->release();
        // Only -1 refuses; any other answer lets the close go on, including 0 from a controller
        // that ignores the message.
        if (answer == -1) return false;
    }
    // Works on the front entry because a child that closes takes itself off this list. There is no
    // way back: if the first of two children closes and the second refuses, the first is gone and
    // this window stays open.
    while (!childWindows.empty()) {
        UWindow* child = childWindows.front();
        // `close` does nothing on a child that is already closing, so waiting for it to leave the
        // list would never end.
        if (child->stateFlags & kClosing) {
            removeChildWindow(child);
            continue;
        }
        // The child may be freed by this call. Below, its pointer is compared but never followed.
        if (!child->requestClose()) return false;
        // A child that agreed but is still listed has not closed yet.
        if (!childWindows.empty() && childWindows.front() == child) return false;
    }
    if (UBaseView* base = getBaseViewContent()) {
        // The content view closes its window (or keeps it, as its class decides).
        base->closeWindow();
        // True even if the content kept its window open, which is why the loop above checks the
        // list and not just the answer.
        return true;
    }
    close();
    return true;
}

void UWindow::close() {
    // Guards against re-entry: listeners, controller and children run below, and any of them may
    // call `close` again.
    if (stateFlags & (kOpening | kClosing)) return;
    stateFlags |= kClosing;
    if (platformWindow && platformWindow->getModalState() != IPlatformWindow::kNotModal)
        platformWindow->setModal(IPlatformWindow::kNotModal);
    // Never applied: the window goes away.
    stateFlags |= kCollecting;

    // Iterating over a local list lets a listener remove itself or add others while being told.
    // Each entry is told once, and nothing remains in `listeners` for a later round.
    std::vector<IWindowListener*> told;
    told.swap(listeners);
    for (IWindowListener* listener : told) listener->windowClosing(&windowPart);

    // kRegistered means the window was opened, so it saves its state and leaves the desktop. A
    // window that never got that far reports kCanceled instead.
    if (stateFlags & kRegistered) {
        beforeClose();
    } else if (controller) {
        auto* message = new FMessage(WindowMessage::kCanceled);
        sendToController(message);
        message->release();
    }
    if (owner) owner->removeChildWindow(this);
    // Unlike in `requestClose`, the children are not asked here.
    while (!childWindows.empty()) {
        UWindow* child = childWindows.front();
        child->close();
        // A child that was already closing stays listed: drop it so that the loop ends.
        if (!childWindows.empty() && childWindows.front() == child) removeChildWindow(child);
    }
    // The views are detached while the platform window still exists.
    if (isAttached()) removed(nullptr);
    shown = false;
    if (FMessenger* messenger = FMessenger::instance()) messenger->cancelMessages(this);
    // Read before `destroyPlatformWindow`, which clears `platformCreated` and would make every
    // window look like a real one.
    bool standIn = isStandIn();
    destroyPlatformWindow();
    updateRegion = FRect();
    if (standIn) {
        // A stand-in is not held by itself and may open again.
        stateFlags &= ~(kClosing | kRegistered | kCollecting | kStateRestored);
        return;
    }
    // Gives up the creation reference, also for a window that was never opened. It may delete the
    // window, so nothing may follow.
    release();
}

void UWindow::beforeClose() {
    auto* message = new FMessage(WindowMessage::kBeforeClose);
    message->setObject(WindowMessage::kWindowAttribute, this, 0);
    int32 answer = controller ? sendToController(message) : 0;
    // The content view hears of the close only when the controller answered 0 or there is none;
    // any other answer counts as handled.
    if (answer == 0)
        if (UView* base = getBaseViewContent()) base->handleMessage(message);
    message->release();
    // Saved while the platform window and the views are still in place, since `close` takes them
    // down after this.
    saveState();
    if (windowdesk::hasWindow(this)) windowdesk::unregisterWindow(this);
    windowdesk::onWindowOpened(this, false);
    // The draw device is made on the native window, so it has to go before that window is
    // destroyed.
    releasePermanentDrawDevice();
    if (drawPort) {
        drawPort->release();
        drawPort = nullptr;
    }
}

// --- modal operation ---------------------------------------------------------------------------

bool UWindow::isModal() const {
    return platformWindow && platformWindow->getModalState() == IPlatformWindow::kModalLoop;
}

bool UWindow::isModalWithoutLoop() const {
    return platformWindow && platformWindow->getModalState() == IPlatformWindow::kModal;
}

void UWindow::runModal() {
    // A busy cursor gives way to the dialog and comes back after it.
    UDesktop* desktop = UDesktop::instance();
    const bool mainThread = UController::isMainThread();
    const bool wasBusy = desktop && mainThread && desktop->isBusyCursorShown();
    if (desktop && mainThread) {
        if (wasBusy)
            desktop->setBusyCursor(false);
        else
            desktop->updateCursor();
    }
    runModalLoop();
    // The desktop is fetched again because it may have gone while the loop ran.
    if (wasBusy && UController::isMainThread())
        if (UDesktop* after = UDesktop::instance()) after->setBusyCursor(true);
}

void UWindow::runModalLoop() {
    if (getWindowType() == kDocument) return;
    UController* ui = UController::instance();
    if (ui && ui->isIdleSuspended()) return;
    // Only a first opening is centred. `open` then reads the saved state, and a position found
    // there replaces the centred one.
    if (!(stateFlags & kStateRestored)) center();
    // When opening fails no reference was added, and the caller still has the creation reference
    // to release.
    if (!shown && !open()) return;
    if (controller) {
        auto* message = new FMessage(WindowMessage::kBeginModal);
        // This message carries the window under "UWindow", not under kWindowAttribute as the
        // others do, so a handler has to look it up by that name.
        message->setObject("UWindow", this, 0);
        sendToController(message);
        message->release();
    }
    windowdesk::setCaptureWindow(nullptr);
    if (!platformWindow) return;
    if (ui) ui->setMouseDispatching(false);
    // The caller's: it stays valid after the loop, when close has released the window's own.
    addRef();
    // Returns when the modal state ends, which `close` brings about by setting kNotModal.
    platformWindow->setModal(IPlatformWindow::kModalLoop);
}

void UWindow::setModal(bool state) {
    // If opening fails there is no platform window and the next line returns.
    if (!shown) open();
    if (!platformWindow) return;
    if (UController* ui = UController::instance()) ui->setMouseDispatching(false);
    platformWindow->setModal(state ? IPlatformWindow::kModal : IPlatformWindow::kNotModal);
}

void UWindow::setPlatformOption(bool on) {
    if (!platformWindow) return;
    IPlatformOption* option = nullptr;
    // The interface is optional: a platform window without it ignores the call. The query's
    // reference is released after use.
    if (platformWindow->queryInterface(IPlatformOption::iid, reinterpret_cast<void**>(&option)) ==
            kResultOk &&
        option) {
        option->setOption(on);
        option->release();
    }
}

bool UWindow::queryPlatformOption(int32 value) {
    // False covers three cases: no platform window, no option interface, and a real "no".
    if (!platformWindow) return false;
    IPlatformOption* option = nullptr;
    if (platformWindow->queryInterface(IPlatformOption::iid, reinterpret_cast<void**>(&option)) !=
            kResultOk ||
        !option)
        return false;
    bool answer = option->queryOption(value);
    option->release();
    return answer;
}

// --- style -------------------------------------------------------------------------------------

void UWindow::setStyle(uint32 bits, bool on) {
    // All or nothing: 0x1001 on an open window leaves `rest` at 0x1, so 0x1000 is not changed
    // either. 0x2004 passes, since it holds only kMaximizeBox and kRememberPos, while 0x2 and 0x4
    // together are refused.
    if (platformCreated) {
        uint32 rest = bits & ~(kChangeableWhileOpen | kStyleChangeable | kMaximizeBox);
        if (rest || (bits & (kStyleChangeable | kMaximizeBox)) == (kStyleChangeable | kMaximizeBox)) return;
    }
    // With style 0x1000, setting 0x3000 stops here and 0x2000 is not added, so bits that may
    // already be set are best passed one at a time.
    if (on ? (style & bits) != 0 : (style & bits) == 0) return;
    if (on)
        style |= bits;
    else
        style &= ~bits;
    // Also while hidden: showing again does not hand the style over, and the native maximize
    // box would disagree with the style from then on.
    if (platformWindow && (bits & (kStyleChangeable | kMaximizeBox)))
        platformWindow->setStyle(int32(bits & (kStyleChangeable | kMaximizeBox)), on);
}

void UWindow::setStyleBeforeOpen(uint32 bits) {
    if (!platformCreated) style = bits;
}

void UWindow::setStateFlags(uint32 bits, bool on) {
    if (on)
        stateFlags |= bits;
    else
        stateFlags &= ~bits;
}

// --- show states -------------------------------------------------------------------------------

void UWindow::setShowState(int32 state) {
    if (state < kNormal || state > kMaximized) return;
    // The platform window may report the change back through `WindowPart::setShowState` during
    // this call. The recording below then finds the state already stored and does nothing, so the
    // controller is told once.
    if (platformWindow && state != showState) platformWindow->setShowState(state);
    recordShowState(state);
}

void UWindow::recordShowState(int32 state) {
    if (state == showState || state < kNormal || state > kMaximized) return;
    // A direct change first leaves the old state. From minimized to maximized, `minimized(false)`
    // stores kNormal and tells the controller, then `maximized(true)` stores kMaximized, so each
    // state that began is also reported as ended.
    if (state == kMaximized && showState == kMinimized)
        minimized(false);
    else if (state == kMinimized && showState == kMaximized)
        maximized(false);
    if (state == kMaximized)
        maximized(true);
    else if (state == kMinimized)
        minimized(true);
    else if (showState == kMaximized)
        maximized(false);
    else if (showState == kMinimized)
        minimized(false);
}

void UWindow::setChildWindowsFollowOwner(bool state) {
    childWindowsFollowOwner = state;
}

bool UWindow::getChildWindowsFollowOwner() {
    return childWindowsFollowOwner;
}

void UWindow::setMinimized(bool state) {
    // Clearing acts only on a window in that state: `setMinimized(false)` leaves a maximized
    // window maximized.
    if (state == isMinimized()) return;
    setShowState(state ? kMinimized : kNormal);
}

void UWindow::setMaximized(bool state) {
    if (state == isMaximized()) return;
    setShowState(state ? kMaximized : kNormal);
}

bool UWindow::minimized(bool state) {
    showState = state ? kMinimized : kNormal;
    if (!state)
        updateClientRect();
    else if (getWindowType() == kDocument && windowdesk::findWindowOfType(kDocument) == this)
        windowdesk::moveToBack(this);
    if (shown) {
        // Children follow their owner both ways while the switch is on; otherwise only a
        // restore, and only those without a minimize box of their own.
        std::vector<UWindow*> children(childWindows);
        // Walks a copy, because restoring a child runs its controller, which may add or remove
        // child windows.
        for (UWindow* child : children) {
            if (child->isMinimized() == state) continue;
            if (childWindowsFollowOwner)
                child->setMinimized(state);
            else if (!state && !(child->style & kMinimizeBox))
                child->setMinimized(false);
        }
    }
    if (controller) {
        auto* message = new FMessage(WindowMessage::kMinimized);
        message->setObject(WindowMessage::kWindowAttribute, this, 0);
        message->setInt("state", state ? 1 : 0);
        sendToController(message);
        message->release();
    }
    return true;
}

bool UWindow::maximized(bool state) {
    showState = state ? kMaximized : kNormal;
    if (controller) {
        auto* message = new FMessage(WindowMessage::kMaximized);
        message->setObject(WindowMessage::kWindowAttribute, this, 0);
        message->setInt("state", state ? 1 : 0);
        sendToController(message);
        message->release();
    }
    return true;
}

// --- IWindow -----------------------------------------------------------------------------------

void UWindow::WindowPart::attachToDesktop() {
    // The desktop is never made its own child.
    if (UDesktop* desktop = UDesktop::instance())
        if (desktop != owner) desktop->addChildWindow(owner);
}

void UWindow::WindowPart::setOwner(FUnknown* newOwner) {
    if (UWindow* window = UWindow::fromUnknown(newOwner)) window->addChildWindow(owner);
}

bool UWindow::WindowPart::show(bool visible) {
    return visible ? owner->open() : owner->hide();
}

void UWindow::WindowPart::setShowState(int32 state) {
    // Records without calling the platform window. Going through `UWindow::setShowState` would
    // send a state the platform has just reported back to it.
    owner->recordShowState(state);
}

const char16* UWindow::WindowPart::getTitle() {
    return owner->getName().text16();
}

void UWindow::WindowPart::addListener(IWindowListener* listener) {
    // No reference is taken, so a listener has to remove itself before it goes away. One added
    // twice is told twice, and a single removal drops both entries.
    if (listener) owner->listeners.push_back(listener);
}

void UWindow::WindowPart::removeListener(IWindowListener* listener) {
    std::erase(owner->listeners, listener);
}

IValuePlug* UWindow::WindowPart::getValue(const char8* name) {
    if (!name) return nullptr;
    IValuePlug* plug = nullptr;
    // Answered by the window before any controller is asked, so it works without one and hides a
    // controller value of the same name.
    if (FObject::classNameIs(name, "windowType")) {
        const char16* text = typeName(owner->getWindowType());
        if (!text) return nullptr;
        auto* value = new UStringValue(text);
        // The query adds the caller's reference. Releasing the creation reference afterwards
        // leaves the plug as the only holder, so the value goes when the caller releases it.
        value->queryInterface(IValuePlug::iid, reinterpret_cast<void**>(&plug));
        value->release();
        return plug;
    }
    if (!owner->controller) return nullptr;
    IController* part = nullptr;
    if (owner->controller->queryInterface(IController::iid, reinterpret_cast<void**>(&part)) != kResultOk ||
        !part)
        return nullptr;
    // `plug` stays null for an unknown name. For a known one the query's reference passes to the
    // caller, while the value itself is not released here.
    if (UValue* value = part->findValue(name))
        value->queryInterface(IValuePlug::iid, reinterpret_cast<void**>(&plug));
    part->release();
    return plug;
}

// --- UPanel ------------------------------------------------------------------------------------

UPanel::UPanel() = default;

UPanel::UPanel(const URect& frame, uint32 style, const char16* title) : UWindow(frame, style, title) {}

const UBrush* UPanel::getBackgroundBrush(UView* requester) const {
    // The panel's own brush wins over the scheme; with neither the answer is null, which callers
    // must expect.
    if (stateFlags & kOwnBackground) return UWindow::getBackgroundBrush(requester);
    UScheme* panelScheme = getScheme();
    return panelScheme ? panelScheme->getBrush(19) : nullptr;
}
