// `UWindow::openView`: opening a content view (`UBaseView`) in a window of the kind its open
// state names, moving it between kinds of window, and taking it out of its window again.
#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/dialogs/umodaldialog.h"
#include "sequencer/ui/values/controllers/icontroller.h"
#include "sequencer/ui/views/ubaseview.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/popups/upopupwindow.h"
#include "sequencer/ui/window/windows/udocumentwindow.h"
#include "sequencer/ui/window/windows/ufullscreenwindow.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/plugview/uplugview.h"

#include <memory>

namespace {

// The window type a state opens, or -1 for a state that opens no window of its own.
int32 windowTypeOf(int32 state) {
    switch (state) {
    case UBaseView::kDocumentWindow:
        return UWindow::kDocument;
    case UBaseView::kFloatingWindow:
        return UWindow::kFloating;
    case UBaseView::kPopupWindow:
        return UWindow::kPopup;
    case UBaseView::kModalWindow:
        return UWindow::kModal;
    case UBaseView::kFullScreenWindow:
        return UWindow::kFullScreen;
    // openView uses -1 as its test for states it cannot open. It deals with kSavedState and
    // kNoWindow before making that test on the final state.
    default:
        return -1;
    }
}

// The controller must not be null; both calls in openView check this. An object of the own class
// library is called directly, while others are asked for IController, and the reference gained by
// that query is released after the call.
void tellController(FUnknown* controller, FMessage* message) {
    if (CmObject* object = castToCmObject(controller)) {
        object->handleMessage(message);
        return;
    }
    void* found = nullptr;
    if (controller->queryInterface(IController::iid, &found) != kResultOk || !found) return;
    static_cast<IController*>(found)->handleMessage(message);
    static_cast<IController*>(found)->release();
}

// A plug-in view inside the view that may be resized makes the window sizable and maximizable.
bool hostsResizablePlugIn(UBaseView* view) {
    CmLinkedList found;
    view->collectSubViewsOfClass("UPlugView", found, true);
    std::unique_ptr<CmIterator> it(found.newIterator());
    while (!it->isDone()) {
        auto* plug = static_cast<UView*>(it->next());
        // A plug-in view without this attribute counts as not resizable. One resizable plug-in is
        // enough to end the search.
        FStringIDAttribute* cell =
            findAttributeValue(static_cast<const UView*>(plug)->getAttributeList(), UPlugView::kCanResize);
        if (cell && cell->getInt() != 0) return true;
    }
    return false;
}

// Takes the view out of its window and closes the window; the view keeps its frame. The window
// stays valid until the next idle step, so that the caller may still compare or read it.
UWindow* leaveWindow(UBaseView* view, UWindow* window) {
    // Copied first, because removing the view and closing the window may change its frame; it is
    // put back after both.
    const URect frame(view->getFrameRect().rect);
    // Keeps the window alive through removal and closing. With a controller present, this
    // reference is passed on to releaseLater instead of being released here.
    window->addRef();
    // The view goes out before the close, so that closing the window no longer involves it.
    window->removeSubView(view);
    window->close();
    view->setSize(frame, false);
    if (UController* controller = UController::instance())
        controller->releaseLater(window);
    else
        window->release();
    return window;
}

// Builds the window from the view's current frame, style and name, so openView must have finished
// changing these before the call. The window is not opened here.
UWindow* createViewWindow(UBaseView* view, int32 state) {
    const URect frame(view->getFrameRect().rect);
    const uint32 style = view->getWindowStyle();
    const char16* title = view->getName().text16();
    switch (state) {
    case UBaseView::kDocumentWindow:
        return new UDocWindow(frame, style, title);
    case UBaseView::kFloatingWindow:
        return new UPanel(frame, style, title);
    case UBaseView::kModalWindow: {
        // A dialog is built with style 0 and receives the view's style through a separate call,
        // which has to come before it opens.
        auto* dialog = new UModalDialog(frame, 0, title);
        dialog->setStyleBeforeOpen(style);
        return dialog;
    }
    case UBaseView::kFullScreenWindow: {
        const int32 monitor = view->getMonitorAttribute();
        auto* window = new UFullScreenWindow(style, monitor);
        // A negative number means that no monitor is chosen, so the one under the middle of the
        // view's frame is used. A frame from 100, 200 to 500, 600 gives the point 300, 400.
        if (monitor < 0) {
            const FRect& r = frame.rect;
            window->moveToMonitorAt(UPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        }
        return window;
    }
    case UBaseView::kPopupWindow:
        return new UPopupWindow(frame, style, title);
    default:
        return nullptr;
    }
}

} // namespace

// Settles the state, takes the view out of its current window if it has one, then builds, fills
// and announces the new window. For kNoWindow the result is the closed window the view left, or
// null if it had none; otherwise it is the new window, or null if the state cannot be opened.
UWindow* UWindow::openView(UBaseView* view, int32 state, bool center, bool openNow, UWindow* owner) {
    if (!view) return nullptr;
    view->deriveSettingsName();

    if (state == UBaseView::kSavedState) {
        view->setViewFlags(UBaseView::kRemembersState, true);
        state = view->readSavedState(UBaseView::kDocumentWindow);
        if (state == UBaseView::kFullScreenWindow && !(view->getViewFlags() & UBaseView::kFullScreenAllowed))
            state = UBaseView::kDocumentWindow;
        // A saved state that names no window kind opens a document window.
        if (windowTypeOf(state) < 0) state = UBaseView::kDocumentWindow;
        // A view without a set position has no place to return to, so it is centred whatever the
        // caller asked for.
        if (!(view->getViewFlags() & UBaseView::kPositionSet)) center = true;
    }

    UView* parent = view->getParent();
    // Only a window that is the direct parent counts; a view nested in another view is treated as
    // not being in a window.
    UWindow* current = parent && parent->isTypeOf("UWindow") ? static_cast<UWindow*>(parent) : nullptr;

    if (state == UBaseView::kNoWindow) {
        UWindow* left = current ? leaveWindow(view, current) : nullptr;
        view->setOpenState(state);
        return left;
    }
    if (windowTypeOf(state) < 0) return nullptr;

    UPoint target(view->getFrameRect().rect.left, view->getFrameRect().rect.top);
    bool moved = false;
    if (current) {
        // A view already in a window can change only to a document, floating or full screen
        // window. Other states stop here, before the current window is touched.
        if (state != UBaseView::kDocumentWindow && state != UBaseView::kFloatingWindow &&
            state != UBaseView::kFullScreenWindow)
            return nullptr;
        // The owner of the current window takes precedence over the argument, so a change of kind
        // keeps the ownership.
        if (UWindow* currentOwner = current->getOwner()) owner = currentOwner;
        // Leaving full screen restores the geometry stored earlier. Leaving any other kind stores
        // the geometry now, so that a later return from full screen can find it.
        if (current->getWindowType() == kFullScreen) {
            const UPoint& size = view->getSavedSize();
            FRect frame = view->getFrameRect().rect;
            // A stored extent of zero or less counts as not set and keeps the current one. With
            // left at 50 and a stored width of 800, right becomes 850.
            if (size.x > 0) frame.right = frame.left + size.x;
            if (size.y > 0) frame.bottom = frame.top + size.y;
            view->setSize(URect(frame), false);
            target = view->getSavedPosition();
        } else {
            UPoint position;
            UPoint size;
            current->getPosition(position);
            current->getSize(size);
            view->setSavedGeometry(position, size);
            target = position;
        }
        // Sent while the view is still in its old window, so the controller can act on that window
        // before it closes.
        if (FUnknown* controller = view->getController()) {
            FMessage* message = new FMessage(WindowMessage::kTypeChange);
            message->setObject(WindowMessage::kWindowAttribute, current, 0);
            message->setInt("NewType", windowTypeOf(state));
            tellController(controller, message);
            message->release();
        }
        FRect frame = view->getFrameRect().rect;
        // createViewWindow reads its rectangle from this frame, so the frame is moved to the
        // target first; leaveWindow then preserves it.
        frame.moveTo(FPoint(target.x, target.y));
        view->setSize(URect(frame), false);
        leaveWindow(view, current);
        view->moved();
        moved = true;
    }

    // Has to come before createViewWindow, which reads the style. The added bits stay in the
    // view's own style.
    if (hostsResizablePlugIn(view)) view->setWindowStyle(view->getWindowStyle() | kSizable | kMaximizeBox);

    UWindow* window = createViewWindow(view, state);
    if (!window) return nullptr;
    // The full screen window has picked its monitor already. Its position replaces the old target,
    // so that setPosition further down does not use the former window's place.
    if (state == UBaseView::kFullScreenWindow) window->getPosition(target);

    // Full screen is not written as the remembered state, so the kind saved before it is kept.
    if ((view->getViewFlags() & UBaseView::kRemembersState) && state != UBaseView::kFullScreenWindow)
        view->saveState(state, true);

    if (UScheme* scheme = view->getScheme()) window->setScheme(scheme);
    window->setTitle(view->getName().text16());
    window->setController(view->getController());
    window->setPersistenceName(view->getSettingsName().text16());
    window->setPersistenceVersion(view->getSettingsVersion());
    window->setSizeLimits(view->getSizeLimits());
    if ((view->getViewFlags() & UBaseView::kOwnBackground) && view->getBackgroundBrush(nullptr))
        window->setBackground(*view->getBackgroundBrush(nullptr));
    if (!view->getHelpKey().isEmpty()) window->setHelpKey(view->getHelpKey().text16());

    // The view gets the size of the client area before it is attached to all sides and added. A
    // client area of 640 by 480 gives the frame 0, 0, 640, 480.
    view->setSize(URect(FRect(0, 0, window->getClientWidth(), window->getClientHeight())), false);
    view->setAttach(kAttachAll);
    window->addSubView(view);
    if (center)
        window->center();
    else
        view->setPosition(target);
    if (owner) owner->addChildWindow(window);
    if (moved) window->setStateFlags(kStateRestored, true);
    // The controller hears of the new window once it is set up and holds the view, but before it
    // opens, so it can still adjust it.
    if (FUnknown* controller = view->getController()) {
        FMessage* message = new FMessage(WindowMessage::kWindowized);
        message->setObject(WindowMessage::kWindowAttribute, window, 0);
        tellController(controller, message);
        message->release();
    }
    // Without openNow the window is returned complete but unopened, and opening it is left to the
    // caller.
    if (openNow) window->open();
    view->setOpenState(state);
    return window;
}
