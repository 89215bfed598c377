/*
 * Turns the messages of a native window into calls on the window system. nativeWindowProc asks
 * handleNativeMessage first and gives the message to the default procedure when the answer is
 * kNotHandled. The destroy, erase, menu strip and key steps need no UWindow and come first; after
 * them the MsWindow in the window's user data leads to the UWindow, and a switch picks the
 * handler. Activation, focus and show state live behind windowlinks, so the handlers read them
 * afresh for each message and keep nothing between messages.
 */
#include "sequencer/win/window/nativewindowproc.h"
#include "sequencer/win/window/uwindowsplatformmenu.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/win/events/iplatformeventhandler.h"
#include "sequencer/win/events/modality.h"
#include "sequencer/win/events/mseventhandler.h"
#include "sequencer/win/plat/desktop.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/inputstate.h"
#include "sequencer/win/plat/tooltip.h"
#include "sequencer/win/plat/virtualkeys.h"
#include "sequencer/win/plat/window.h"
#include "sequencer/win/window/mscontrol.h"
#include "sequencer/win/window/mswindow.h"
#include "sequencer/win/window/windowlinks.h"

#include <limits>

namespace {

// The modifier keys held now, read from the platform: the controller's noted state comes from the
// last key event it saw, which misses keys pressed or released while another client had the focus.
int32 currentModifiers() {
    IPlatformEventHandler* platform = platformEventHandler();
    return platform ? platform->getModifiers() : 0;
}

// The modifier keys of the press or release being handled: those its event carried when it came from
// the server (a Ctrl let go straight after a quick click still makes a Ctrl+click), else, for a
// message made by the program, those held now.
int32 buttonModifiers(plat::HWnd hwnd, uint32 message) {
    // The current message can be a different one from the message handled here, for instance when
    // the program sends one while another is being handled. Its keys count only if window and
    // message number both match and KEYS_KNOWN marks them as filled in.
    const plat::Msg& current = plat::currentMessage();
    if (current.hwnd == hwnd && current.message == message && (current.keys & plat::KEYS_KNOWN))
        return MsEventHandler::modifiersOfKeys(current.keys);
    return currentModifiers();
}

void relayToTooltip(MsWindow& object, plat::HWnd hwnd, uint32 message, uint64 wParam, int64 lParam) {
    if (!object.getTooltip()) return;
    // Starts from a copy of the current message so that the fields not set below keep their
    // values.
    plat::Msg msg = plat::currentMessage();
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    plat::tooltipRelayEvent(object.getTooltip(), msg);
}

// The low half is x and the high half y, both signed, because a captured pointer can be left of or
// above the client area: 0x0014FFFB gives (-5, 20).
UPoint pointOf(int64 lParam) {
    return UPoint(plat::lowSigned(lParam), plat::highSigned(lParam));
}

// The button of a button message: 1 primary, 4 secondary, 2 middle.
int32 buttonOf(uint32 message) {
    switch (message) {
    case plat::WM_LBUTTONDOWN:
    case plat::WM_LBUTTONUP:
    case plat::WM_LBUTTONDBLCLK:
        return 1;
    case plat::WM_RBUTTONDOWN:
    case plat::WM_RBUTTONUP:
    case plat::WM_RBUTTONDBLCLK:
        return 4;
    default:
        return 2;
    }
}

// Uses the numbers of buttonOf as bits, so several buttons can be reported at once: primary and
// secondary held together give 1 | 4 = 5.
int32 buttonsOfKeys(uint64 keys) {
    int32 buttons = 0;
    if (keys & plat::MK_LBUTTON) buttons |= 1;
    if (keys & plat::MK_MBUTTON) buttons |= 2;
    if (keys & plat::MK_RBUTTON) buttons |= 4;
    return buttons;
}

bool isWindowKeyMessage(uint32 message) {
    return message >= plat::WM_KEYFIRST && message <= plat::WM_KEYLAST;
}

// The window that follows owner's activation (a palette of owner) whose native window is next;
// null for any other.
UWindow* followerOf(UWindow* owner, plat::HWnd next) {
    // A null handle, or one without an MsWindow, ends as null here. Only a direct child of owner
    // counts; a palette of a palette does not follow the outer owner.
    MsWindow* object = next ? MsWindow::fromHandle(next) : nullptr;
    UWindow* window = object ? object->getWindow() : nullptr;
    if (!window || window == owner || windowlinks::parentWindowOf(window) != owner) return nullptr;
    return windowlinks::styleOf(window) & kStyleFollowsOwnerActivation ? window : nullptr;
}

int64 onActivate(MsWindow& object, UWindow* window, uint64 wParam, int64 lParam) {
    // A hidden or closing window gets the default handling only, so its activation changes nothing
    // in the window system.
    if (!windowlinks::isShown(window) || windowlinks::isClosing(window)) return kNotHandled;
    if (windowlinks::styleOf(window) & kStyleNoActivate) return 0;
    // The low word tells how the activation changed; the high word, which tells whether the window
    // is minimized, is masked off.
    const uint32 how = static_cast<uint32>(wParam & 0xFFFF);
    const auto next = static_cast<plat::HWnd>(lParam);
    if (how == plat::WA_ACTIVE || how == plat::WA_CLICKACTIVE) {
        windowlinks::moveToFront(window);
        windowlinks::activate(window, true);
    } else if (followerOf(window, next)) {
        // The activation passes to this window's own palette: the window stays active for the
        // user, as its deactivation would hide the palette from under the click on it.
    } else {
        // A palette losing the activation elsewhere than to its owner (or the owner's other
        // palettes) takes its owner's with it, which hides the owner's palettes.
        UWindow* owner = windowlinks::styleOf(window) & kStyleFollowsOwnerActivation
                             ? windowlinks::parentWindowOf(window)
                             : nullptr;
        // Clearing owner here means that the owner stays active: the activation went to the owner
        // itself or to another palette of it.
        MsWindow* nextObject = next ? MsWindow::fromHandle(next) : nullptr;
        if (owner && ((nextObject && nextObject->getWindow() == owner) || followerOf(owner, next)))
            owner = nullptr;
        windowlinks::activate(window, false);
        // The owner was read before the call above, which can run other code, so it is looked up
        // by pointer with knowsWindow before isShown and isClosing use it.
        if (owner && windowlinks::knowsWindow(owner) && windowlinks::isShown(owner) &&
            !windowlinks::isClosing(owner))
            windowlinks::activate(owner, false);
    }
    (void)object;
    return 0;
}

void onSetFocus(MsWindow& object, UWindow* window, plat::HWnd hwnd, uint64 wParam) {
    if (windowlinks::isClosing(window)) return;
    // A child window does not keep the focus: it passes it to its native parent if that belongs to
    // a window the system knows. Otherwise the child goes on like a top-level window.
    if (object.getType() == kChildWindow) {
        const plat::HWnd parent = plat::getParent(hwnd);
        MsWindow* parentObject = MsWindow::fromHandle(parent);
        if (parentObject && windowlinks::knowsWindow(parentObject->getWindow())) {
            plat::setFocus(parent);
            return;
        }
    }
    const auto previous = static_cast<plat::HWnd>(wParam);
    // The focus came back from the window itself or from a native control inside it, so the
    // activation has not changed.
    if (previous && (previous == hwnd || plat::isChild(hwnd, previous))) return;
    // For a window that is already active only the focus inside it has to be put back. Render
    // windows, windows that never activate and the time while the desktop's focus flag is set are
    // left out.
    if (windowlinks::activeWindow() == window) {
        const uint32 style = windowlinks::styleOf(window);
        if (object.getType() != kRenderWindow && !(style & kStyleNoActivate) &&
            !windowlinks::desktopFocusFlag())
            windowlinks::restoreFocusOf(window);
        return;
    }
    windowlinks::moveToFront(window);
    windowlinks::activate(window, true);
}

// Clears the focus view only when it belongs to this window and the focus really leaves it. Moving
// to a native child keeps the view; a null next window counts as leaving.
void onKillFocus(MsWindow& object, UWindow* window, plat::HWnd hwnd, uint64 wParam) {
    if (object.getType() == kChildWindow || windowlinks::desktopFocusFlag()) return;
    UView* focus = windowlinks::focusView();
    if (!focus || focus->getWindow() != window) return;
    const auto next = static_cast<plat::HWnd>(wParam);
    if (next && (next == hwnd || plat::isChild(hwnd, next))) return;
    windowlinks::clearFocusView();
}

// Brings the stored show state (0 restored, 1 minimized, 2 maximized) in line with the native one.
// It is written only when it differs, so a plain resize of a restored window just updates the
// bounds.
void onSize(MsWindow& object, UWindow* window, uint64 wParam) {
    const int32 state = windowlinks::showStateOf(window);
    if (wParam == plat::SIZE_MINIMIZED) {
        if (state != 1) windowlinks::setShowState(window, 1);
    } else {
        if (wParam == plat::SIZE_MAXIMIZED && state != 2) windowlinks::setShowState(window, 2);
        if (wParam == plat::SIZE_RESTORED && state != 0) windowlinks::setShowState(window, 0);
        object.updateBounds(true);
    }
    // Comes after the state and bounds are updated, because the grip's place depends on the client
    // area and it is hidden while maximized.
    object.placeSizeGrip();
}

// Fills in the size limits in place. The limits are client sizes, minimum in left and top, maximum
// in right and bottom, while the native window wants outer sizes, so the frame is added. With
// limits (200, 100, 800, 600) and a frame of 16 by 39 the window may be tracked from 216 by 139 to
// 816 by 639.
void onGetMinMaxInfo(UWindow* window, plat::HWnd hwnd, int64 lParam) {
    auto* info = reinterpret_cast<plat::MinMaxInfo*>(static_cast<intptr_t>(lParam));
    if (!info) return;
    if (windowlinks::showStateOf(window) == 1) {
        // Minimized: an unframed window may grow to the primary work area's right and bottom.
        if (windowlinks::styleOf(window) & kStyleFramed) return;
        // The primary monitor's work area; the first monitor's when none is marked primary.
        const std::vector<plat::MonitorInfo> monitors = plat::monitors();
        for (size_t i = 0; i < monitors.size(); ++i)
            if (monitors[i].primary || i == 0)
                info->maxSize = plat::Point{monitors[i].work.right, monitors[i].work.bottom};
        return;
    }
    if (plat::isZoomed(hwnd)) return;
    plat::Rect outer, client;
    if (!plat::getWindowRect(hwnd, outer) || !plat::getClientRect(hwnd, client)) return;
    const int32 ncWidth = outer.width() - client.width();
    const int32 ncHeight = outer.height() - client.height();
    const FRect limits = windowlinks::sizeLimitsOf(window);
    // A maximum width of 0 or less means no limits at all; the minimum is then not applied either.
    if (limits.right <= 0) return;
    // Held in 64 bits so that the sums below can be tested without overflowing. A maximum of
    // 2147483647 with a frame width of 16 is cut to 2147483631, and the sum is again the largest
    // int32.
    int64 maxWidth = limits.right;
    int64 maxHeight = limits.bottom;
    constexpr int64 kMax = std::numeric_limits<int32>::max();
    // A limit that would overflow with the frame added is cut so that the sum still fits.
    if (maxWidth + ncWidth > kMax) maxWidth = kMax - ncWidth;
    if (maxHeight + ncHeight > kMax) maxHeight = kMax - ncHeight;
    info->minTrackSize = plat::Point{ncWidth + limits.left, ncHeight + limits.top};
    info->maxTrackSize =
        plat::Point{static_cast<int32>(ncWidth + maxWidth), static_cast<int32>(ncHeight + maxHeight)};
}

// wParam: the edge dragged (WMSZ_*); lParam: the proposed outer rectangle, changed in place.
int64 onSizing(UWindow* window, plat::HWnd hwnd, uint64 wParam, int64 lParam) {
    auto* proposal = reinterpret_cast<plat::Rect*>(static_cast<intptr_t>(lParam));
    if (!proposal) return kNotHandled;
    plat::Rect outer, client;
    if (!plat::getWindowRect(hwnd, outer) || !plat::getClientRect(hwnd, client)) return kNotHandled;
    const int32 ncWidth = outer.width() - client.width();
    const int32 ncHeight = outer.height() - client.height();
    // The proposal without its frame, moved to the origin, since constrainFrame works on the
    // client size.
    FRect size(0, 0, proposal->width() - ncWidth, proposal->height() - ncHeight);
    const FRect asked = size;
    // True leaves the proposal as it is; from here on size holds the corrected client size.
    if (windowlinks::constrainFrame(window, size)) return kNotHandled;
    // The bottom-right corner, 8 in Windows, is not listed because it takes the else branch on
    // both axes below.
    enum : uint64 {
        kLeft = 1,
        kRight = 2,
        kTop = 3,
        kTopLeft = 4,
        kTopRight = 5,
        kBottom = 6,
        kBottomLeft = 7
    };
    // The correction goes to the edge being dragged, so the opposite edge stays still. If 180 was
    // asked and 200 is allowed, dw is 20: a drag on the left edge moves left by -20, any other
    // moves right by +20.
    const int32 dh = size.getHeight() - asked.getHeight();
    const int32 dw = size.getWidth() - asked.getWidth();
    if (dh) {
        if (wParam == kTop || wParam == kTopLeft || wParam == kTopRight)
            proposal->top -= dh;
        else
            proposal->bottom += dh;
    }
    if (dw) {
        if (wParam == kLeft || wParam == kTopLeft || wParam == kBottomLeft)
            proposal->left -= dw;
        else
            proposal->right += dw;
    }
    return 1;
}

int64 onMouseActivate(MsWindow& object, UWindow* window) {
    // The press is still delivered; only the activation is refused.
    if (windowlinks::styleOf(window) & kStyleNoActivate) return plat::MA_NOACTIVATE;
    if (object.getType() == kChildWindow) return kNotHandled;
    // While a modal dialog blocks this window, the press is swallowed as well as the activation.
    // If the application is in the background, its frame is activated, so the click still brings
    // the application forward. Popups are exempt and stay usable.
    if (object.getType() != kPopupWindow && windowlinks::isModalDialogOpen(window)) {
        if (!windowlinks::isApplicationActive()) activateFrame();
        return plat::MA_NOACTIVATEANDEAT;
    }
    return kNotHandled;
}

// Decides how the caption is drawn. Answering 1 allows the change of activation; calling the
// default procedure with 1 first draws the caption as active even though the message may say
// otherwise.
int64 onNcActivate(MsWindow& object, UWindow* window, plat::HWnd hwnd, uint64 wParam) {
    // A modal window without its own loop has taken the activation inside the application, so the
    // main window keeps its active look.
    if (wParam == 0 && windowlinks::mainWindow() == window && windowlinks::isApplicationActive() &&
        windowlinks::hasModalWithoutLoop()) {
        plat::defWindowProc(hwnd, plat::WM_NCACTIVATE, 1, 0);
        return 1;
    }
    if (plat::isEnabled(hwnd)) {
        // Answering without the default procedure leaves the desktop's caption as it was drawn.
        // This applies only when the activation stays in the application and no modal section is
        // open.
        if (object.getType() == kDesktopWindow && wParam == 0 && windowlinks::isApplicationActive() &&
            modalSectionCount() == 0)
            return 1;
        // An enabled panel is drawn active whatever wParam says.
        if (object.getType() == kPanelWindow) {
            plat::defWindowProc(hwnd, plat::WM_NCACTIVATE, 1, 0);
            return 1;
        }
    }
    return kNotHandled;
}

int64 onCommand(UWindow* window, uint64 wParam, int64 lParam) {
    const uint32 code = static_cast<uint32>((wParam >> 16) & 0xFFFF);
    // No control handle means a menu or an accelerator; the high word then tells the two apart,
    // and is 0 for a menu.
    if (lParam == 0) {
        if (code != 0) return 1; // accelerators
        const auto id = static_cast<int32>(wParam & 0xFFFF);
        // The desktop leaves the system commands to the default handling.
        if (windowlinks::typeOf(window) == kDesktopWindow && id >= 0xF000 && id <= 0xF120) return kNotHandled;
        if (!windowlinks::hasMenuBar(window)) return 1;
        windowlinks::activate(window, true);
        windowlinks::runMenuCommand(window, id);
        return 0;
    }
    // For a control the high word is its notification code, and only 0, a button's click, is
    // passed on.
    if (code != 0) return 1;
    const auto control = static_cast<plat::HWnd>(lParam);
    if (MsControl* object = MsControl::fromUserData(plat::getWindowLong(control, plat::GWLP_USERDATA)))
        object->onCommand();
    return 0;
}

int64 onScroll(uint64 wParam, int64 lParam) {
    const auto control = static_cast<plat::HWnd>(lParam);
    MsControl* object =
        control ? MsControl::fromUserData(plat::getWindowLong(control, plat::GWLP_USERDATA)) : nullptr;
    // A scroll message without a control comes from a scroll bar of the window itself and is left
    // to the default procedure.
    if (!object) return kNotHandled;
    // Only the scroll code in the low word is passed on; the 16-bit thumb position in the high
    // word is not.
    object->onScroll(static_cast<int32>(wParam & 0xFFFF));
    return 0;
}

} // namespace

int64 handleNativeMessage(plat::HWnd hwnd, uint32 message, uint64 wParam, int64 lParam) {
    // Handled before the UWindow is looked up, so that the handle is forgotten and the drop target
    // revoked even if there is no UWindow.
    if (message == plat::WM_DESTROY) {
        if (MsWindow* object = MsWindow::fromHandle(hwnd)) object->nativeDestroyed();
        return 0;
    }
    // Claims the background as erased, so that nothing is filled in before the paint and the
    // window does not flicker.
    if (message == plat::WM_ERASEBKGND) return 1;
    // The window's menu strip: a press on a title, Alt with a mnemonic, or F10 opens its menu.
    if (message == plat::WM_NCLBUTTONDOWN && wParam == plat::HTMENU)
        if (UWindowsPlatformMenu* strip = UWindowsPlatformMenu::barOfWindow(hwnd)) {
            // Non-client presses carry screen coordinates, which are negative on a monitor left of
            // or above the primary one. The int16 casts keep the sign: 0xFFF6 becomes -10.
            strip->onStripPress(static_cast<int16>(lParam & 0xFFFF),
                                static_cast<int16>((lParam >> 16) & 0xFFFF));
            return 0;
        }
    if (message == plat::WM_SYSKEYDOWN || (message == plat::WM_KEYDOWN && wParam == 0x79))
        if (UWindowsPlatformMenu* strip = UWindowsPlatformMenu::barOfWindow(hwnd))
            if (strip->onMenuKey(static_cast<uint32>(wParam))) return 0;
    if (isWindowKeyMessage(message) && MsEventHandler::filterKeyMessage(hwnd, message, wParam, lParam))
        return 0;
    MsWindow* object = MsWindow::fromHandle(hwnd);
    UWindow* window = object ? object->getWindow() : nullptr;
    // Messages that arrive before the MsWindow is stored in the user data, such as those sent
    // during creation, or after it was forgotten end here.
    if (!window) return kNotHandled;

    switch (message) {
    case plat::WM_MOVE:
        object->updateBounds(false);
        return kNotHandled;
    case plat::WM_SIZE:
        onSize(*object, window, wParam);
        return kNotHandled;
    case plat::WM_ACTIVATE:
        return onActivate(*object, window, wParam, lParam);
    case plat::WM_SETFOCUS:
        onSetFocus(*object, window, hwnd, wParam);
        return kNotHandled;
    case plat::WM_KILLFOCUS:
        onKillFocus(*object, window, hwnd, wParam);
        return kNotHandled;
    case plat::WM_ENABLE:
        // The current modal window stays enabled unless its own enable operation disables it.
        if (wParam == 0 && getModalWindow() == hwnd) {
            // The WM_ENABLE that follows from this call has a nonzero wParam, so it does not come
            // back into this branch.
            plat::enableWindow(hwnd, true);
            return 0;
        }
        // Sent, not drawn directly, so that the exceptions of onNcActivate also hold when a window
        // is enabled or disabled.
        plat::sendMessage(hwnd, plat::WM_NCACTIVATE, wParam ? 1 : 0, 0);
        return kNotHandled;
    case plat::WM_PAINT: {
        if (object->getType() == kOverlayWindow) {
            // An overlay's pixels are presented from its bitmap, not painted here. The area must
            // still be validated, or WM_PAINT would keep coming.
            plat::validate(hwnd, nullptr);
            return 0;
        }
        std::vector<plat::Rect> rects;
        if (!plat::beginPaint(hwnd, rects)) return 0;
        // A window with its own context is drawn whole, whatever part of it was invalid.
        if (windowlinks::styleOf(window) & kStyleOwnContext) {
            plat::Rect client;
            rects.clear();
            // If the client rectangle cannot be read, the list stays empty and nothing is drawn,
            // but endPaint still closes the paint.
            if (plat::getClientRect(hwnd, client)) rects.push_back(client);
        }
        // Each rectangle gets a draw of its own, in client coordinates.
        for (const plat::Rect& r : rects)
            if (!r.empty()) windowlinks::draw(window, FRect(r.left, r.top, r.right, r.bottom));
        plat::endPaint(hwnd);
        return 0;
    }
    case plat::WM_CLOSE:
        // Only asks the window to close. Answering 0 keeps the default procedure from destroying
        // the native window at once.
        windowlinks::requestClose(window);
        return 0;
    case plat::WM_ACTIVATEAPP: {
        MsEventHandler::showFloatingWindows(wParam != 0);
        // A disabled window's caption is left alone.
        if (plat::isEnabled(hwnd)) plat::sendMessage(hwnd, plat::WM_NCACTIVATE, wParam ? 1 : 0, 0);
        return kNotHandled;
    }
    case plat::WM_SETCURSOR:
        // The low word is the hit-test code. Outside the client area the default procedure sets
        // the cursor, such as the sizing arrows on the frame.
        if ((lParam & 0xFFFF) == plat::HTCLIENT) {
            windowlinks::updateCursor();
            return 1;
        }
        return kNotHandled;
    case plat::WM_MOUSEACTIVATE:
        return onMouseActivate(*object, window);
    case plat::WM_GETMINMAXINFO:
        onGetMinMaxInfo(window, hwnd, lParam);
        return kNotHandled;
    case plat::WM_NCHITTEST:
        // Lets the mouse messages fall through to the window underneath, so the parent handles the
        // pointer for a child that sits in a view.
        if (object->getType() == kChildWindow && windowlinks::hasParentView(window))
            return plat::HTTRANSPARENT;
        return kNotHandled;
    case plat::WM_NCACTIVATE:
        return onNcActivate(*object, window, hwnd, wParam);
    case plat::WM_COMMAND:
        return onCommand(window, wParam, lParam);
    case plat::WM_HSCROLL:
    case plat::WM_VSCROLL:
        return onScroll(wParam, lParam);
    case plat::WM_MOUSEMOVE: {
        UWindow* tracking = windowlinks::trackingWindow();
        // While another window tracks the mouse, the capture is handed back to it. This move is
        // dropped, as its coordinates are relative to the wrong window; the next one arrives
        // there.
        if (tracking && tracking != window) {
            if (const plat::HWnd other = windowlinks::handleOf(tracking)) plat::setCapture(other);
            return 0;
        }
        // The second argument is the kind of event: 0 move, 1 leave, 2 press, 3 release. A move
        // passes all the buttons held, a press or release just its own.
        windowlinks::handleMouseEvent(window, 0, pointOf(lParam), buttonsOfKeys(wParam), 0);
        relayToTooltip(*object, hwnd, message, wParam, lParam);
        return 0;
    }
    // Windows sends a double click as down, up, double click, up. Treating the third as a press
    // gives each release its press.
    case plat::WM_LBUTTONDOWN:
    case plat::WM_RBUTTONDOWN:
    case plat::WM_MBUTTONDOWN:
    case plat::WM_LBUTTONDBLCLK:
    case plat::WM_RBUTTONDBLCLK:
    case plat::WM_MBUTTONDBLCLK:
        // A press with a Windows or menu key held belongs to the desktop's shortcuts.
        if (plat::isKeyHeld(plat::VK_APPS) || plat::isKeyHeld(plat::VK_LWIN) ||
            plat::isKeyHeld(plat::VK_RWIN))
            return kNotHandled;
        relayToTooltip(*object, hwnd, message, wParam, lParam);
        windowlinks::handleMouseEvent(window, 2, pointOf(lParam), buttonOf(message),
                                      buttonModifiers(hwnd, message));
        return 0;
    case plat::WM_LBUTTONUP:
    case plat::WM_RBUTTONUP:
    case plat::WM_MBUTTONUP:
        // Unlike a press, a release is not tested for the Windows and menu keys, so a drag still
        // ends when one of them is held by then.
        relayToTooltip(*object, hwnd, message, wParam, lParam);
        windowlinks::handleMouseEvent(window, 3, pointOf(lParam), buttonOf(message),
                                      buttonModifiers(hwnd, message));
        return 0;
    case plat::WM_MOUSEWHEEL:
        return MsEventHandler::routeMouseWheel(wParam, lParam) ? 0 : kNotHandled;
    case plat::WM_ENTERMENULOOP:
    case plat::WM_EXITMENULOOP:
        windowlinks::setInMenuLoop(message == plat::WM_ENTERMENULOOP);
        return kNotHandled;
    case plat::WM_SIZING:
        return onSizing(window, hwnd, wParam, lParam);
    case plat::WM_MOUSELEAVE:
        // The leave message has no position, so the point (0, 0) is only a filler.
        windowlinks::handleMouseEvent(window, 1, UPoint(0, 0), 0, 0);
        return 0;
    case plat::WM_ENTERSIZEMOVE:
        windowlinks::sizeStarted(window);
        return kNotHandled;
    case plat::WM_EXITSIZEMOVE:
        windowlinks::sizeEnded(window);
        return kNotHandled;
    default:
        return kNotHandled;
    }
}

// The default procedure runs after the handling here, so it meets the state already updated. No
// handler answers -1000 as a real result: they give 0, 1, an MA_ code or HTTRANSPARENT.
int64 nativeWindowProc(plat::HWnd hwnd, uint32 message, uint64 wParam, int64 lParam) {
    const int64 answer = handleNativeMessage(hwnd, message, wParam, lParam);
    if (answer == kNotHandled) return plat::defWindowProc(hwnd, message, wParam, lParam);
    return answer;
}
