/*
 * Puts a native window behind a UWindow and keeps the two in step. Creation turns the window's
 * type and style flags into native styles, picks an owner, creates the native window and stores
 * the object's address in the handle's user data, which is how window messages find their way back
 * to the UWindow. Later calls translate UWindow requests into plat calls, while updateBounds
 * carries native geometry the other way. A zero handle means the native window is gone, and many
 * methods then return at once. Overlay windows take a separate path: they are drawn into an
 * offscreen bitmap that is presented whole with its alpha. Modal windows register with
 * ModalWindowStack and may run their own event loop inside setModal.
 */
#include "sequencer/win/window/mswindow.h"

#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/draw/core/dibsection.h"
#include "sequencer/win/draw/core/gdi.h"
#include "sequencer/win/draw/core/surface.h"
#include "sequencer/win/events/modality.h"
#include "sequencer/win/events/mseventhandler.h"
#include "sequencer/win/plat/desktop.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/offscreen.h"
#include "sequencer/win/plat/sizegrip.h"
#include "sequencer/win/plat/tooltip.h"
#include "sequencer/win/plat/window.h"
#include "sequencer/win/urect.h"
#include "sequencer/win/window/nativewindowproc.h"
#include "sequencer/win/window/oledroptarget.h"
#include "sequencer/win/window/windowlinks.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// True only while all three classes are registered. A failed attempt leaves it false, so the next
// window creation tries again.
bool classesRegistered = false;
constexpr int32 kAnimateBlend = 0x00080000; // AW_BLEND
// Shared by all windows and read at the moment of showing, so a change affects the next show and
// not one that has finished.
int32 animationFlags = kAnimateBlend;
int32 animationDuration = 800;

// Document and desktop windows have no case of their own and take the Normal role.
plat::Role roleOf(int32 type) {
    switch (type) {
    case kPanelWindow:
        return plat::Role::Utility;
    case kModalDialogWindow:
        return plat::Role::Dialog;
    case kPopupWindow:
        return plat::Role::Popup;
    case kFullScreenWindow:
        return plat::Role::FullScreen;
    case kOverlayWindow:
        return plat::Role::Overlay;
    case kChildWindow:
        return plat::Role::Child;
    default:
        return plat::Role::Normal;
    }
}

// A zero handle stays zero, which chooseOwner reads as a missing candidate.
plat::HWnd rootWindowOf(plat::HWnd hwnd) {
    return hwnd ? plat::getRoot(hwnd) : 0;
}

// Copies the edges without converting coordinates: the caller must already hold them in the space
// the plat call expects.
plat::Rect toRect(const FRect& r) {
    return plat::Rect{r.left, r.top, r.right, r.bottom};
}

} // namespace

// Depends on type and flags alone and touches no window, so it can run before anything native
// exists. The extended style is not final yet: chooseOwner may still add to it.
NativeWindowStyle MsWindow::nativeStyle(int32 type, uint32 flags) {
    NativeWindowStyle out;
    out.role = roleOf(type);
    out.windowClass = kWindowClass;
    if (type == kChildWindow) {
        // A child with its own context clips siblings and children, so that its drawing cannot
        // paint over them. The frame, caption and sizing flags below have no effect on child
        // windows.
        if (flags & kStyleOwnContext) {
            out.windowClass = kOwnContextWindowClass;
            out.style = plat::WS_CHILD | plat::WS_VISIBLE | plat::WS_CLIPSIBLINGS | plat::WS_CLIPCHILDREN;
        } else {
            out.style = plat::WS_CHILD | plat::WS_VISIBLE;
        }
        // A child needs a real parent, which create insists on; searching for an owner would make
        // no sense.
        out.chooseOwner = false;
        return out;
    }

    uint32 style = plat::WS_CLIPCHILDREN;
    uint32 ex = 0;
    // The caption flags count only together with kStyleFramed, and the first match wins: minimize,
    // then system, then plain caption. A framed window with none of them gets a dialog frame
    // instead.
    if (flags & kStyleFramed) {
        uint32 caption = 0;
        if (flags & kStyleMinimizeCaption)
            caption = plat::WS_CAPTION | plat::WS_SYSMENU | plat::WS_MINIMIZEBOX;
        else if (flags & kStyleSystemCaption)
            caption = plat::WS_CAPTION | plat::WS_SYSMENU;
        else if (flags & kStyleCaptionOnly)
            caption = plat::WS_CAPTION;
        if (caption) {
            style |= caption;
            if (type != kPanelWindow && type != kPopupWindow) ex |= plat::WS_EX_WINDOWEDGE;
        } else {
            style |= plat::WS_DLGFRAME;
        }
    }
    if (flags & kStyleSizable) {
        style |= plat::WS_THICKFRAME;
        // The maximize box goes only to sizable document and desktop windows. WS_SYSMENU comes
        // with it because Windows shows caption buttons only when the system menu is present.
        if ((type == kDocumentWindow || type == kDesktopWindow) && (flags & kStyleMaximizable))
            style |= plat::WS_SYSMENU | plat::WS_THICKFRAME | plat::WS_MAXIMIZEBOX;
    }
    if (flags & kStyleTopmost) ex |= plat::WS_EX_TOPMOST;
    if (flags & kStyleNoActivate) ex |= plat::WS_EX_NOACTIVATE;

    // Everything except a framed document window is a popup. An unframed document must stay one
    // too, because Windows gives a non-popup top-level window a caption even if none was asked
    // for.
    bool popup = true;
    switch (type) {
    case kDocumentWindow:
        // Document windows are top-level windows of their own with a taskbar entry.
        if (flags & kStyleFramed) popup = false;
        ex |= plat::WS_EX_APPWINDOW;
        break;
    case kPanelWindow:
    case kPopupWindow:
        // A tool window stays out of the taskbar and the Alt+Tab list.
        ex |= plat::WS_EX_TOOLWINDOW;
        break;
    case kOverlayWindow:
        // Layered allows per-pixel alpha, and transparent lets mouse input fall through to
        // whatever lies below.
        ex |= plat::WS_EX_LAYERED | plat::WS_EX_TRANSPARENT;
        break;
    case kDesktopWindow:
        // This stops only the search for an owner; a parent handle passed to create is still used.
        out.chooseOwner = false;
        break;
    default:
        break;
    }
    if (popup) style |= plat::WS_POPUP;
    out.style = style;
    out.exStyle = ex;
    return out;
}

// Candidates are tried from the most specific to the frame window, and zero means no owner. A
// modal dialog without a modal owner goes straight to the frame, even if a main window exists,
// because only panels look at mainWindow. exStyle is changed in the first case alone: a
// non-activating full-screen window has no owner that would keep it off the taskbar, so the tool
// window style does it.
plat::HWnd MsWindow::chooseOwner(int32 type, uint32 flags, const OwnerCandidates& c, uint32& exStyle) {
    if (type == kFullScreenWindow && (flags & kStyleNoActivate)) {
        exStyle |= plat::WS_EX_TOOLWINDOW;
        return 0;
    }
    if (c.parentWindow) return c.parentWindow;
    if (type == kModalDialogWindow && c.modalOwner) return c.modalOwner;
    if (type == kPanelWindow && c.mainWindow) return c.mainWindow;
    return c.frame;
}

namespace {
// Gives the event handler the UWindow for a handle, or null when the handle carries no MsWindow,
// as before construction and after destruction.
UWindow* windowOfHandle(plat::HWnd hwnd) {
    MsWindow* object = MsWindow::fromHandle(hwnd);
    return object ? object->getWindow() : nullptr;
}
} // namespace

bool MsWindow::registerWindowClasses() {
    if (classesRegistered) return true;
    // The lookup is installed before the first class, so it is in place by the time a window of
    // these classes can receive messages.
    MsEventHandler::setWindowLookup(&windowOfHandle);
    const bool ok = plat::registerClass(kWindowClass, &nativeWindowProc) &&
                    plat::registerClass(kMdiWindowClass, &nativeWindowProc) &&
                    plat::registerClass(kOwnContextWindowClass, &nativeWindowProc);
    classesRegistered = ok;
    return ok;
}

void MsWindow::unregisterWindowClasses() {
    // Makes a second call, or a call without any registration, do nothing.
    if (!classesRegistered) return;
    plat::unregisterClass(kWindowClass);
    plat::unregisterClass(kMdiWindowClass);
    plat::unregisterClass(kOwnContextWindowClass);
    classesRegistered = false;
}

namespace {
// Wraps the void method in the bool signature that OneTimeProcedure is given below.
bool unregisterMsWindowClasses() {
    MsWindow::unregisterWindowClasses();
    return true;
}
// The classes stay registered until the program ends.
const OneTimeProcedure classShutdown(false, &unregisterMsWindowClasses, "MsWindow", 50);
} // namespace

// Returns null when there is no window, no display, no registered class, no parent for a child
// window, or when the native creation fails. Nothing needs undoing in these cases, since the grip,
// tooltip and drop target are made only after the native window exists.
IPlatformWindow* MsWindow::create(UWindow* window, void* parentHandle) {
    if (!window || plat::isHeadless()) return nullptr;
    if (!registerWindowClasses()) return nullptr;
    // The pointer is a handle value in disguise, in the form getHandle returns; it is not an
    // address to read from.
    const auto parent = static_cast<plat::HWnd>(reinterpret_cast<uintptr_t>(parentHandle));
    const int32 type = windowlinks::typeOf(window);
    const uint32 flags = windowlinks::styleOf(window);
    if (type == kChildWindow && !parent) return nullptr;

    NativeWindowStyle native = nativeStyle(type, flags);
    const FRect frame = windowlinks::frameOf(window);
    const std::u16string title = windowlinks::titleOf(window);

    // An explicit parent wins over every candidate. chooseOwner is then skipped, and with it the
    // extended style it may add.
    plat::HWnd owner = parent;
    if (!owner && native.chooseOwner) {
        OwnerCandidates candidates;
        // Candidates are reduced to their root windows, because an owner must be a top-level
        // window while the UWindow's own handle may belong to a child.
        if (UWindow* parentWindow = windowlinks::parentWindowOf(window))
            candidates.parentWindow = rootWindowOf(windowlinks::handleOf(parentWindow));
        if (type == kModalDialogWindow) findOwnerWindow(candidates.modalOwner);
        if (type == kPanelWindow) {
            UWindow* main = windowlinks::mainWindow();
            // A window must not become its own owner, which would happen while the main window
            // itself is a panel being created.
            if (main && main != window) candidates.mainWindow = rootWindowOf(windowlinks::handleOf(main));
        }
        candidates.frame = MsEventHandler::getFrameWindow();
        owner = chooseOwner(type, flags, candidates, native.exStyle);
    }

    plat::CreateParams params;
    params.exStyle = native.exStyle;
    params.cls = native.windowClass;
    params.title = title;
    params.style = native.style;
    params.role = native.role;
    params.client = toRect(frame);
    params.parentOrOwner = owner;
    params.createParam = window;
    params.argb = type == kOverlayWindow;
    const plat::HWnd hwnd = plat::createWindow(params);
    if (!hwnd) return nullptr;

    // These stay empty for overlays, which let the pointer through and so have no use for a grip,
    // tips or drops.
    plat::HWnd grip = 0;
    plat::HWnd tip = 0;
    OleDropTarget* target = nullptr;
    if (type != kOverlayWindow) {
        if ((flags & kStyleSizable) && (flags & kStyleSizeGrip))
            grip = plat::createSizeGrip(hwnd, plat::metric(plat::SM_CYHSCROLL));
        tip = plat::createTooltip(hwnd);
        if (tip) plat::tooltipSetAutoPop(tip, 32767);
        // Only top-level windows take drops; the seam refuses children.
        if (type != kChildWindow) target = OleDropTarget::registerFor(hwnd, window);
    }
    // A child window inside a view of another window lets the pointer through to that window.
    if (type == kChildWindow && windowlinks::hasParentView(window)) plat::setPointerTransparent(hwnd, true);

    // The constructor links the handle to the object. A message handled before this point finds no
    // MsWindow, and fromHandle returns null for it.
    auto* object = new MsWindow(window, hwnd, grip, tip, target);
    return static_cast<IPlatformWindow*>(object);
}

// Adds another native window for a UWindow, above an existing MsWindow. Its styles are fixed here
// instead of coming from nativeStyle, and it gets no grip, tooltip or drop target. The parent must
// be an MsWindow whose handle is still alive.
IPlatformWindow* MsWindow::createOverlay(UWindow* window, const FRect& rect, IPlatformWindow* parentWindow) {
    MsWindow* parent = cast(parentWindow);
    if (!parent || !parent->hwnd || !window) return nullptr;
    if (!registerWindowClasses()) return nullptr;

    plat::CreateParams params;
    params.exStyle = plat::WS_EX_NOACTIVATE | plat::WS_EX_LAYERED | plat::WS_EX_TRANSPARENT;
    params.cls = kWindowClass;
    params.style = plat::WS_POPUP;
    params.role = plat::Role::Overlay;
    params.client = toRect(rect); // top-level windows take screen coordinates
    params.parentOrOwner = parent->hwnd;
    params.createParam = window;
    params.argb = true;
    const plat::HWnd hwnd = plat::createWindow(params);
    if (!hwnd) return nullptr;
    // The seam keeps the overlays of a window right above it when it is raised.
    auto* object = new MsWindow(window, hwnd, 0, 0, nullptr);
    return static_cast<IPlatformWindow*>(object);
}

// The values are stored unchecked. show skips the fade when the blend flag is missing or the
// duration is zero or negative.
void MsWindow::setShowAnimation(int32 flags, int32 durationMs) {
    animationFlags = flags;
    animationDuration = durationMs;
}

void MsWindow::getShowAnimation(int32& flags, int32& durationMs) {
    flags = animationFlags;
    durationMs = animationDuration;
}

MsWindow::MsWindow(UWindow* window, plat::HWnd hwnd, plat::HWnd sizeGrip, plat::HWnd tooltip,
                   OleDropTarget* dropTarget)
    : window(window), hwnd(hwnd), sizeGrip(sizeGrip), tooltip(tooltip), dropTarget(dropTarget) {
    // The type is read once and kept; later methods branch on this copy. It must be set before
    // updateBounds below, which treats child windows differently.
    type = windowlinks::typeOf(window);
    modalState = kNotModal;
    // The address is stored as an FObject pointer because fromHandle reads it back as one. With
    // several base classes, storing the address of another base would make that read go wrong.
    plat::setWindowLong(hwnd, plat::GWLP_USERDATA,
                        static_cast<int64>(reinterpret_cast<intptr_t>(static_cast<FObject*>(this))));
    // Fills in the frame and client rectangles without resizing the permanent device.
    updateBounds(false);
}

// The order matters: the modal stack and the drop target need the handle, so they are dealt with
// before the window is destroyed. If nativeDestroyed ran earlier, only the offscreen bitmap, the
// tooltip and the idle listener are left to give back.
MsWindow::~MsWindow() {
    // Gone while still modal: the windows it disabled must not stay disabled.
    if (modalState != kNotModal && hwnd) {
        ModalWindowStack::leave(window, hwnd);
        plat::setModalState(hwnd, false);
        modalState = kNotModal;
    }
    dropOffscreen();
    if (dropTarget) {
        OleDropTarget::revoke(hwnd, dropTarget);
        dropTarget = nullptr;
    }
    if (tooltip) plat::destroyTooltip(tooltip);
    tooltip = 0;
    if (hwnd) {
        const plat::HWnd native = hwnd;
        // Both links are cut before destroyWindow. Messages sent during the destruction then find
        // no object, and calls that reach this one see a zero handle.
        plat::setWindowLong(native, plat::GWLP_USERDATA, 0);
        hwnd = 0;
        plat::destroyWindow(native);
    }
    // The listener list must not keep a pointer to an object that is gone.
    if (redrawPending) windowlinks::removeIdleListener(this);
    redrawPending = false;
}

// The type is checked by class name before the cast, so null or some other implementation of the
// interface gives null.
MsWindow* MsWindow::cast(FUnknown* unknown) {
    CmObject* object = unknown ? castToCmObject(unknown) : nullptr;
    return object && object->isTypeOf("MsWindow") ? static_cast<MsWindow*>(object) : nullptr;
}

// Reverses what the constructor stored. Zero user data means not linked yet or already unlinked.
MsWindow* MsWindow::fromHandle(plat::HWnd native) {
    const int64 data = native ? plat::getWindowLong(native, plat::GWLP_USERDATA) : 0;
    if (!data) return nullptr;
    auto* object = reinterpret_cast<FObject*>(static_cast<intptr_t>(data));
    return object->isTypeOf("MsWindow") ? static_cast<MsWindow*>(object) : nullptr;
}

// Each successful answer adds a reference that the caller has to release. The casts are needed
// because each interface base may sit at a different address within the object.
tresult MsWindow::queryInterface(const TUID& iid, void** obj) {
    if (iid == IPlatformWindow::iid || iid == IPlatformWindow::extensionIid) {
        addRef();
        *obj = static_cast<IPlatformWindow*>(this);
        return kResultOk;
    }
    if (iid == IOffscreenUpdate::iid) {
        addRef();
        *obj = static_cast<IOffscreenUpdate*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

// Forwards to the one count in FObject, so references taken through either interface and through
// the object itself add up.
uint32 MsWindow::addRef() {
    return FObject::addRef();
}

uint32 MsWindow::release() {
    return FObject::release();
}

// Presents the offscreen bitmap once, however many update calls came since the last idle message,
// and then stops listening. The idle message is answered with 1 even when nothing was pending.
int32 MsWindow::handleMessage(FMessage* message) {
    if (!message || !message->isMessage(UController::kIdleMessage)) return 0;
    if (redrawPending) {
        if (offscreenDC) present(offscreenDC);
        windowlinks::removeIdleListener(this);
        redrawPending = false;
    }
    return 1;
}

// The result is not clamped to the client area. With the cursor at (500, 300) and the client
// origin at (420, 260) it is (80, 40); left of or above the origin it is negative.
bool MsWindow::getClientMousePosition(UPoint& out) {
    plat::Point at;
    if (!plat::cursorPos(at)) return false;
    const plat::Point origin = plat::clientOrigin(hwnd);
    out = UPoint(at.x - origin.x, at.y - origin.y);
    return true;
}

// Handles the end of the native window while this object lives on. Resetting modalState and hwnd
// also ends a loop still running in setModal. The tooltip and the offscreen bitmap are kept for
// the destructor.
void MsWindow::nativeDestroyed() {
    if (modalState != kNotModal) {
        ModalWindowStack::leave(window, hwnd);
        modalState = kNotModal;
    }
    if (dropTarget) {
        OleDropTarget::revoke(hwnd, dropTarget);
        dropTarget = nullptr;
    }
    // Has to come before hwnd is cleared, as the handle is needed to cut the link.
    plat::setWindowLong(hwnd, plat::GWLP_USERDATA, 0);
    hwnd = 0;
    sizeGrip = 0;
}

void MsWindow::updateBounds(bool sizeChanged) {
    // A minimized window has no useful bounds, so the UWindow keeps its last ones.
    if (!hwnd || plat::isIconic(hwnd)) return;
    plat::Rect outer, client;
    if (!plat::getWindowRect(hwnd, outer) || !plat::getClientRect(hwnd, client)) return;
    if (sizeChanged) windowlinks::resizePermanentDevice(window, client.width(), client.height());
    const plat::Point origin = plat::clientOrigin(hwnd);
    FRect outerRect(outer.left, outer.top, outer.right, outer.bottom);
    FRect clientRect;
    // A child's frame is its client area measured from the parent's client origin, and its client
    // rectangle starts at (0, 0).
    if (type == kChildWindow) {
        const plat::HWnd parent = plat::getParent(hwnd);
        if (!parent) return;
        const plat::Point parentOrigin = plat::clientOrigin(parent);
        outerRect =
            FRect(origin.x - parentOrigin.x, origin.y - parentOrigin.y,
                  origin.x - parentOrigin.x + client.width(), origin.y - parentOrigin.y + client.height());
        clientRect = FRect(0, 0, client.width(), client.height());
    } else {
        // A top-level frame is in screen coordinates, and the client rectangle is relative to its
        // corner. With an outer rectangle of (100, 100, 500, 400), a client origin of (108, 130)
        // and a client size of 384 by 262, the client rectangle is (8, 30, 392, 292).
        const int32 dx = origin.x - outer.left;
        const int32 dy = origin.y - outer.top;
        clientRect = FRect(dx, dy, dx + client.width(), dy + client.height());
    }
    windowlinks::setFrameAndClient(window, outerRect, clientRect);
}

void MsWindow::placeSizeGrip() {
    if (!sizeGrip) return;
    // A maximized window is not sized by dragging its corner, so the grip is hidden until it is
    // restored.
    if (plat::isZoomed(hwnd)) {
        plat::showWindow(sizeGrip, plat::SW_HIDE);
        return;
    }
    plat::placeSizeGrip(sizeGrip);
    plat::showWindow(sizeGrip, plat::SW_SHOWNOACTIVATE);
}

void MsWindow::show(bool visible) {
    if (!hwnd) return;
    if (!visible) {
        plat::showWindow(hwnd, plat::SW_HIDE);
        return;
    }
    const uint32 flags = windowlinks::styleOf(window);
    // A disabled window, such as one below a modal window, must not take the activation by being
    // shown. Being quiet also outranks the stored minimized or maximized state.
    const bool quiet = !plat::isEnabled(hwnd) || (flags & kStyleNoActivate);
    int32 command = plat::SW_SHOW;
    if (quiet)
        command = plat::SW_SHOWNOACTIVATE;
    else if (windowlinks::showStateOf(window) == 2)
        command = plat::SW_SHOWMAXIMIZED;
    else if (windowlinks::showStateOf(window) == 1)
        command = plat::SW_SHOWMINIMIZED;
    if ((flags & kStyleAnimated) && (animationFlags & kAnimateBlend) && animationDuration > 0)
        showBlended(command);
    else
        plat::showWindow(hwnd, command);
    if (type == kChildWindow || quiet) return;
    if (flags & kStyleTopmost) plat::setTopmost(hwnd, true);
    // Posted, not sent, so the caption is drawn as active only once the messages already waiting
    // have been handled.
    plat::postMessage(hwnd, plat::WM_NCACTIVATE, 1, 0);
}

void MsWindow::showBlended(int32 command) {
    // As AnimateWindow does, the fade runs to its end before show returns.
    constexpr int32 kStepMs = 20;
    // The default 800 ms give 40 steps of 20 ms, with opacity 6 after the first, 127 after the
    // twentieth and 255 at the end. A duration of 50 gives 2 steps of 25 ms, and one below 20
    // still gives a single step, which also keeps the divisions below from dividing by zero.
    const int32 steps = std::max(1, animationDuration / kStepMs);
    // Set before the window is shown, or it would flash up opaque before the fade.
    plat::setOpacity(hwnd, 0);
    plat::showWindow(hwnd, command);
    // The handle is tested on every round because painting in updateWindow can run code that
    // closes the window.
    for (int32 i = 1; i <= steps && hwnd; ++i) {
        plat::updateWindow(hwnd);
        std::this_thread::sleep_for(std::chrono::milliseconds(animationDuration / steps));
        plat::setOpacity(hwnd, static_cast<uint8>(255 * i / steps));
    }
    // The fade ends at 255, so the window's own opacity is put back here.
    setOpacity(windowlinks::opacityOf(window));
}

void MsWindow::setTitle(const char16* title) {
    // A null title clears the text.
    if (hwnd) plat::setWindowText(hwnd, title ? std::u16string_view(title) : std::u16string_view());
}

// The size is that of the client area, while the position is that of the outer corner.
void MsWindow::setSize(const UPoint& position, const UPoint& size) {
    if (!hwnd) return;
    // A maximized document window keeps the size the desktop gives it.
    if (type == kDocumentWindow && plat::isZoomed(hwnd)) return;
    plat::Rect outer, client;
    if (!plat::getWindowRect(hwnd, outer) || !plat::getClientRect(hwnd, client)) return;
    if (type == kChildWindow) {
        plat::setWindowPos(hwnd, 0, position.x, position.y, size.x, size.y,
                           plat::SWP_NOACTIVATE | plat::SWP_NOZORDER);
        return;
    }
    // The border and caption are measured from the present window and added to the request. An
    // outer size of 400 by 300 around a client of 384 by 262 adds 16 and 38, so a request for 640
    // by 480 becomes 656 by 518.
    const int32 ncWidth = outer.width() - client.width();
    const int32 ncHeight = outer.height() - client.height();
    plat::setWindowPos(hwnd, 0, position.x, position.y, size.x + ncWidth, size.y + ncHeight,
                       plat::SWP_NOACTIVATE | plat::SWP_NOZORDER);
}

void MsWindow::update() {
    if (hwnd) plat::updateWindow(hwnd);
}

// Centers over the main window, or over the work area of the primary monitor when there is no
// other main window.
void MsWindow::center() {
    if (!hwnd) return;
    plat::Rect outer;
    if (!plat::getWindowRect(hwnd, outer)) return;
    FRect target;
    UWindow* main = windowlinks::mainWindow();
    if (main && main != window) {
        target = windowlinks::frameOf(main);
    } else {
        const std::vector<plat::MonitorInfo> monitors = plat::monitors();
        // The empty target accepts the first monitor as a fallback, and the primary one replaces
        // it wherever it stands in the list.
        for (const plat::MonitorInfo& m : monitors)
            if (m.primary || target.getWidth() == 0)
                target = FRect(m.work.left, m.work.top, m.work.right, m.work.bottom);
    }
    if (target.getWidth() <= 0 || target.getHeight() <= 0) return;
    // An 800 wide window over a target from 0 to 1920 starts at 560. One wider than the target
    // starts left of it, as nothing is clamped.
    const int32 x = target.left + (target.getWidth() - outer.width()) / 2;
    const int32 y = target.top + (target.getHeight() - outer.height()) / 2;
    plat::setWindowPos(hwnd, 0, x, y, 0, 0, plat::SWP_NOSIZE | plat::SWP_NOACTIVATE | plat::SWP_NOZORDER);
}

void MsWindow::activate() {
    if (!hwnd) return;
    // Restoring comes first, since activating alone would leave the window minimized.
    if (plat::isIconic(hwnd)) plat::showWindow(hwnd, plat::SW_RESTORE);
    plat::activate(hwnd);
    plat::setWindowPos(hwnd, plat::HWND_TOP, 0, 0, 0, 0, plat::SWP_NOMOVE | plat::SWP_NOSIZE);
}

// The flag is up exactly while enableWindow runs, so code reached from its messages can tell that
// enabling is under way. The result is what enableWindow reports, except that enabling a desktop
// window returns the outcome of activating it.
bool MsWindow::enable(bool state) {
    if (!hwnd) return false;
    setEnablingInProgress(1);
    const bool wasDisabled = plat::enableWindow(hwnd, state);
    setEnablingInProgress(0);
    if (state && type == kDesktopWindow) return plat::activate(hwnd);
    return wasDisabled;
}

void MsWindow::invalidate(const FRect& rect) {
    if (!hwnd) return;
    // An overlay does not wait for a paint message: it is drawn at once, and the pending region is
    // then cleared so that no paint follows. Other windows are only marked here and painted later.
    if (type == kOverlayWindow) {
        windowlinks::draw(window, rect);
        plat::validate(hwnd, nullptr);
        return;
    }
    const plat::Rect r = toRect(rect);
    plat::invalidate(hwnd, &r);
}

void MsWindow::drawBackground(const FRect& rect) {
    windowlinks::fillBackground(window, rect);
    if (!sizeGrip || !plat::isVisible(sizeGrip)) return;
    plat::Rect gripClient, client;
    if (!plat::getClientRect(sizeGrip, gripClient) || !plat::getClientRect(hwnd, client)) return;
    const int32 side = windowlinks::schemeMetric6(window);
    // A grip at least as wide as the scheme's metric leaves no strip to fill.
    if (gripClient.width() >= side) return;
    // The corner strip that the grip leaves uncovered gets the button face of the corner.
    const FRect corner(client.right - side, client.bottom - side, client.right, client.bottom);
    // The background filled above is overpainted only if the corner meets the area being drawn.
    // The comparisons are strict, so rectangles that merely share an edge do not count.
    if (corner.left < rect.right && rect.left < corner.right && corner.top < rect.bottom &&
        rect.top < corner.bottom)
        windowlinks::fillBackground(window, corner, true);
}

void MsWindow::setShowState(int32 flags) {
    if (!hwnd) return;
    // Minimize wins if both flags are set. A maximized window is restored first, so that leaving
    // the minimized state later brings back the normal size and not the maximized one.
    if (flags & kMinimize) {
        if (plat::isZoomed(hwnd)) plat::showWindow(hwnd, plat::SW_RESTORE);
        plat::showWindow(hwnd, plat::SW_SHOWMINIMIZED);
    } else if (flags & kMaximize) {
        plat::showWindow(hwnd, plat::SW_SHOWMAXIMIZED);
    } else {
        plat::showWindow(hwnd, plat::SW_RESTORE);
    }
}

// The handle value travels as a pointer, and a destroyed window gives null.
void* MsWindow::getHandle() {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(hwnd));
}

void MsWindow::clientToScreen(UPoint& point) {
    if (!hwnd) return;
    const plat::Point origin = plat::clientOrigin(hwnd);
    point.x += origin.x;
    point.y += origin.y;
}

void MsWindow::setStyle(int32 bit, bool on) {
    // The maximize box is the one style that can change after creation; other bits are ignored
    // without a report.
    if (!hwnd || bit != static_cast<int32>(kStyleMaximizable)) return;
    int64 style = plat::getWindowLong(hwnd, plat::GWL_STYLE);
    // The constant is widened before it is inverted, because the complement of a 32-bit unsigned
    // value would clear the upper half of the style.
    style = on ? (style | plat::WS_MAXIMIZEBOX) : (style & ~static_cast<int64>(plat::WS_MAXIMIZEBOX));
    plat::setWindowLong(hwnd, plat::GWL_STYLE, style);
}

void MsWindow::setOpacity(float opacity) {
    // An overlay's opacity is applied in present, together with its pixels.
    if (!hwnd || type == kOverlayWindow) return;
    int64 ex = plat::getWindowLong(hwnd, plat::GWL_EXSTYLE);
    if (opacity >= 1.0f) {
        // Fully opaque: no longer a layered window, rather than one at alpha 255.
        if (ex & plat::WS_EX_LAYERED)
            plat::setWindowLong(hwnd, plat::GWL_EXSTYLE, ex & ~static_cast<int64>(plat::WS_EX_LAYERED));
        plat::setOpacity(hwnd, 255);
        return;
    }
    // The layered style has to be there before the alpha is set, as Windows applies a window alpha
    // only to layered windows. An opacity of 0.5 becomes 127.
    if (!(ex & plat::WS_EX_LAYERED)) plat::setWindowLong(hwnd, plat::GWL_EXSTYLE, ex | plat::WS_EX_LAYERED);
    const float clamped = opacity < 0.0f ? 0.0f : opacity;
    plat::setOpacity(hwnd, static_cast<uint8>(static_cast<int32>(clamped * 255.0f)));
}

void MsWindow::scroll(const FRect& area, const UPoint& delta) {
    if (!hwnd) return;
    const plat::Rect r = toRect(area);
    // A permanent device moves its own pixels; what it scrolled is painted again.
    const int32 scrolled = windowlinks::scrollPermanentDevice(window, area, delta.x, delta.y);
    // A negative result leaves the scrolling to the window itself, a positive one means the area
    // must be repainted, and zero needs nothing more.
    if (scrolled < 0)
        plat::scrollWindow(hwnd, delta.x, delta.y, &r);
    else if (scrolled > 0)
        plat::invalidate(hwnd, &r);
}

void MsWindow::convertPoint(int32, UPoint&) {
    // Every window is a top-level window in screen coordinates: there is nothing to convert.
}

// With kModalLoop this returns only after the loop has ended, which happens when an event handled
// inside it calls setModal(kNotModal), when the native window goes away or when the program quits.
// kModal sets the same modal state but returns to the caller.
void MsWindow::setModal(int32 state) {
    if (state == modalState || type == kDocumentWindow || !hwnd) return;
    // Only the three states exist; any other value would end a modal state that never began.
    if (state != kModalLoop && state != kModal && state != kNotModal) return;
    if (state == kModalLoop || state == kModal) {
        // A window that is modal already (with or without its loop) only changes its kind: the
        // windows it disabled and the count it took stay as they are, so one leave gives back all.
        const bool alreadyModal = modalState != kNotModal;
        modalState = state;
        if (!alreadyModal) {
            // A captured mouse would go on sending input to a window that is about to be disabled.
            if (plat::getCapture()) plat::releaseCapture();
            ModalWindowStack::enter(window, hwnd);
            plat::setModalState(hwnd, true);
        }
        // Only a window with its own loop becomes the foreground window; every modal window
        // comes to the top and takes the focus.
        if (state == kModalLoop) plat::activate(hwnd);
        plat::setWindowPos(hwnd, plat::HWND_TOP, 0, 0, 0, 0, plat::SWP_NOMOVE | plat::SWP_NOSIZE);
        const plat::HWnd focus = plat::getFocus();
        // Focus that is already somewhere inside this window is left where it is.
        if (!focus || plat::getRoot(focus) != hwnd) plat::setFocus(hwnd);
        if (state == kModal) {
            // Painting can call back into setModal, so the state is read again: the code goes on
            // to the loop only if it has become kModalLoop meanwhile.
            update();
            if (modalState != kModalLoop) return;
        }
        // The object may be released by a close inside the loop: keep it until the loop ends.
        addRef();
        while (!windowlinks::isQuitting() && modalState == kModalLoop && hwnd) windowlinks::processOneEvent();
        // This may drop the last reference, so no member is touched after it.
        release();
        return;
    }
    // Ending the modal state enables the other windows right here, even when called from within
    // the loop; the loop itself stops at its next check of modalState.
    const plat::HWnd native = hwnd;
    ModalWindowStack::leave(window, native);
    plat::setModalState(native, false);
    modalState = kNotModal;
}

bool MsWindow::setMouseCapture(bool on) {
    if (on)
        plat::setCapture(hwnd);
    else
        plat::releaseCapture();
    return true;
}

bool MsWindow::addTooltip(UView* view, const char16* text) {
    if (!hwnd || !view) return false;
    plat::ToolInfo tool;
    tool.window = hwnd;
    // The view's address serves as the tool's key, so removeTooltip must be given the same view.
    tool.id = reinterpret_cast<uintptr_t>(view);
    URect visible;
    // Without a visible part the tool keeps its default rectangle. Otherwise the corner is
    // converted to window coordinates, while the width and height carry over unchanged.
    if (view->getVisibleClientRect(visible)) {
        UPoint topLeft(visible.rect.left, visible.rect.top);
        view->clientToWindow(topLeft);
        tool.rect = plat::Rect{topLeft.x, topLeft.y, topLeft.x + visible.rect.getWidth(),
                               topLeft.y + visible.rect.getHeight()};
    }
    if (text) tool.text = text;
    plat::tooltipSetColors(tooltip, windowlinks::tooltipBackground(window), windowlinks::tooltipText(window));
    // Half the width of the monitor that holds the view's screen origin; 1000 outside every monitor.
    UPoint origin(0, 0);
    view->clientToScreen(origin);
    int32 width = 2000;
    for (const plat::MonitorInfo& m : plat::monitors()) {
        // The right and bottom edges are exclusive, so x = 1920 belongs to the monitor that starts
        // there and not to the one that ends there.
        if (origin.x >= m.monitor.left && origin.x < m.monitor.right && origin.y >= m.monitor.top &&
            origin.y < m.monitor.bottom) {
            width = m.monitor.width();
            break;
        }
    }
    plat::tooltipSetMaxWidth(tooltip, width / 2);
    plat::tooltipAddTool(tooltip, tool);
    plat::tooltipActivate(tooltip, true);
    return true;
}

bool MsWindow::removeTooltip(UView* view) {
    if (!hwnd) return false;
    // The view is used only as a key and is not read.
    plat::tooltipDelTool(tooltip, hwnd, reinterpret_cast<uintptr_t>(view));
    return true;
}

void MsWindow::setTransparencyColor(const UColor&) {
    // A colour key needs a compositor's help the seam does not ask for; windows stay opaque.
}

// Reports the bounds the window has when neither minimized nor maximized. On failure the output is
// left untouched.
bool MsWindow::getRestoredRect(FRect& out) {
    plat::Rect normal;
    if (!hwnd || !plat::getNormalRect(hwnd, normal)) return false;
    out = FRect(normal.left, normal.top, normal.right, normal.bottom);
    return true;
}

// The context is made on first use and belongs to this object, so callers must not delete it. A
// call after the client size has changed replaces it, which invalidates the earlier pointer and
// discards what was drawn. An empty client area gives null.
void* MsWindow::getOffscreenDC() {
    if (type != kOverlayWindow || !hwnd) return nullptr;
    plat::Rect client;
    if (!plat::getClientRect(hwnd, client)) return nullptr;
    if (offscreenDC && (offscreenWidth != client.width() || offscreenHeight != client.height()))
        dropOffscreen();
    if (!offscreenDC && client.width() > 0 && client.height() > 0) {
        // A 32-bit top-down DIB section: its premultiplied pixels are what presentLayered takes,
        // row for row, and they start fully transparent.
        void* bits = nullptr;
        win32::HBITMAP bitmap = win32::createTopDownDib(nullptr, client.width(), client.height(), &bits);
        win32::HDC dc = bitmap ? win32::CreateCompatibleDC(nullptr) : nullptr;
        win32::HGDIOBJ previous = dc ? win32::SelectObject(dc, bitmap) : nullptr;
        // One test covers a failure of any of the three steps, since each later one is skipped
        // when the one before it failed. Members are set only after all have succeeded.
        if (!previous) {
            if (dc) win32::DeleteDC(dc);
            if (bitmap) win32::DeleteObject(bitmap);
            return nullptr;
        }
        offscreenBitmap = bitmap;
        offscreenPrevious = previous;
        offscreenBits = bits;
        offscreenDC = dc;
        offscreenWidth = client.width();
        offscreenHeight = client.height();
    }
    return offscreenDC;
}

// Without an offscreen bitmap the given context is presented directly. Once there is one, any
// other context is ignored.
void MsWindow::update(void* dc) {
    if (!offscreenDC) {
        present(dc);
        return;
    }
    if (dc != offscreenDC) return;
    // Windows with this attribute collect their redraws: the first update registers for the idle
    // message, further ones add nothing, and handleMessage presents them all together.
    if (windowlinks::hasAttribute(window, UWindow::kCollectRedrawAttribute)) {
        if (!redrawPending) {
            windowlinks::addIdleListener(this);
            redrawPending = true;
        }
        return;
    }
    present(dc);
}

void MsWindow::present(void* dc) {
    // Returns quietly for anything but a live overlay, so callers need no check of their own.
    if (type != kOverlayWindow || !hwnd || !dc) return;
    const uint32* pixels = static_cast<const uint32*>(offscreenBits);
    int32 width = offscreenWidth;
    int32 height = offscreenHeight;
    std::vector<uint32> handed;
    if (dc != offscreenDC) {
        // Another memory context: its pixels from its (0, 0) over the client area; what lies
        // beyond its surface stays transparent. A window or screen context has none to read.
        plat::Rect client;
        if (!plat::getClientRect(hwnd, client) || client.width() <= 0 || client.height() <= 0) return;
        auto* source = static_cast<win32::HDC>(dc);
        win32::core::Surface* surface = win32::core::surfaceOfDC(source);
        const uint8* bits = surface ? win32::core::surfacePixels(surface) : nullptr;
        if (!bits) return;
        width = client.width();
        height = client.height();
        const win32::POINT origin = win32::core::originOfDC(source);
        const int32 stride = win32::core::surfaceStride(surface);
        const int32 surfaceWidth = win32::core::surfaceWidth(surface);
        const int32 surfaceHeight = win32::core::surfaceHeight(surface);
        handed.assign(static_cast<size_t>(width) * height, 0u);
        for (int32 y = 0; y < height; ++y) {
            // Rows and columns outside the surface are skipped and keep the zero they were filled
            // with. With an origin of y = -5, the first five rows stay transparent.
            const int32 sy = origin.y + y;
            if (sy < 0 || sy >= surfaceHeight) continue;
            for (int32 x = 0; x < width; ++x) {
                const int32 sx = origin.x + x;
                if (sx < 0 || sx >= surfaceWidth) continue;
                // Each pixel takes 4 bytes. Widening sy before the multiplication keeps a large
                // surface from overflowing 32 bits.
                std::memcpy(&handed[static_cast<size_t>(y) * width + x], bits + int64(sy) * stride + 4 * sx,
                            4);
            }
        }
        pixels = handed.data();
    }
    if (!pixels) return;
    plat::Rect outer;
    if (!plat::getWindowRect(hwnd, outer)) return;
    // Limited to 0 through 1 before scaling, because a value outside that range would not fit the
    // 8-bit alpha.
    float opacity = windowlinks::opacityOf(window);
    if (opacity < 0.0f) opacity = 0.0f;
    if (opacity > 1.0f) opacity = 1.0f;
    plat::presentLayered(hwnd, pixels, width, height, plat::Point{outer.left, outer.top},
                         static_cast<uint8>(static_cast<int32>(opacity * 255.0f)));
}

void MsWindow::dropOffscreen() {
    if (offscreenDC) {
        auto* dc = static_cast<win32::HDC>(offscreenDC);
        // The bitmap has to be out of the context before it is deleted, since GDI does not delete
        // one that is still selected.
        win32::SelectObject(dc, static_cast<win32::HGDIOBJ>(offscreenPrevious));
        win32::DeleteDC(dc);
    }
    if (offscreenBitmap) win32::DeleteObject(static_cast<win32::HBITMAP>(offscreenBitmap));
    // Everything is reset together so that getOffscreenDC starts afresh and a second call here
    // does nothing. The pixel pointer goes too, as its memory belonged to the bitmap.
    offscreenBitmap = nullptr;
    offscreenPrevious = nullptr;
    offscreenBits = nullptr;
    offscreenDC = nullptr;
    offscreenWidth = offscreenHeight = 0;
}
