/*
 * Runs a menu as a modal tree popup under a host control and writes the accepted item into the
 * host's value. `popup` builds a controller, a content view and a window, then blocks in the
 * window's loop; `scroll`, `focusHasSubItems`, `openFocused` and `close` are meant for calls made
 * from inside that loop and find the tree through `window`. The outcome goes through `finish`,
 * which the `finished` flag lets act once per run. `window` and `controller` are null again when
 * `popup` returns.
 */
#include "sequencer/ui/trees/window/umenutreepopupselector.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/trees/window/gtreeview.h"
#include "sequencer/ui/trees/window/gtreeviewer.h"
#include "sequencer/ui/trees/window/umenutreeinformer.h"
#include "sequencer/ui/trees/window/upopupmenutreecontroller.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/menus/umenuvalue.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/popups/uoptionmenu.h"
#include "sequencer/ui/window/popups/upopupwindow.h"
#include "sequencer/win/urect.h"

#include <algorithm>
#include <cstdlib>

CMOBJECT_REGISTER(UMenuTreePopupupSelector, CmObject, 0)

namespace {

// Gives the viewer of the first tree view found inside view, or null when view is null or holds no
// tree.
GTreeViewerBase* selectorViewerOf(UView* view) {
    if (!view) return nullptr;
    CmArray trees;
    view->collectSubViewsOfClass("GTreeViewBase", trees, true);
    return trees.count() > 0 ? static_cast<GTreeViewBase*>(trees.at(0))->getViewer() : nullptr;
}

} // namespace

UMenuTreePopupupSelector::UMenuTreePopupupSelector() = default;

UMenuTreePopupupSelector::UMenuTreePopupupSelector(UOptionMenu* served, UMenu* shown, int32 monitorIndex)
    : host(served), menu(shown), monitor(monitorIndex) {
    if (host) host->addRef();
    if (menu) menu->addRef();
}

// `controller` and `window` need no release here: `popup` holds a reference on the selector while
// they are set and drops both itself.
UMenuTreePopupupSelector::~UMenuTreePopupupSelector() {
    if (listener) listener->release();
    if (menu) menu->release();
    if (host) host->release();
}

tresult UMenuTreePopupupSelector::queryInterface(const TUID& id, void** obj) {
    // Each interface is a base class of its own, so the cast selects the pointer that belongs to
    // it. The reference added is the caller's to release.
    if (id == IMenuPopupSelector::iid) {
        addRef();
        *obj = static_cast<IMenuPopupSelector*>(this);
        return kResultOk;
    }
    if (id == IPopupCloser::iid) {
        addRef();
        *obj = static_cast<IPopupCloser*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(id, obj);
}

tresult UMenuTreePopupupSelector::popup() {
    if (window) return kResultFalse;
    if (!host || !menu || !menu->canSelect()) return kInvalidArgument;
    controller = new UPopupMenuTreeController(menu);
    UView* content = UPopupMenuTreeController::createSelectorView(controller);
    if (!content) {
        controller->release();
        controller = nullptr;
        return kResultFalse;
    }
    // Below the host, on the given monitor (else the host's).
    UPoint below(0, host->getFrameRect().rect.getHeight());
    // The point starts as the host's bottom left corner in local coordinates, (0, 20) for a height
    // of 20, and is converted in place.
    host->frameToScreen(below);
    URect area;
    if (UDesktop* desktop = UDesktop::instance()) {
        // A negative `monitor` means the one under the point. When that gives none, or its
        // rectangle can't be had, the whole screen bounds the popup.
        const int32 used = monitor >= 0 ? monitor : desktop->findMonitor(below);
        if (used < 0 || !desktop->getMonitorRect(used, area, true)) desktop->getScreenRect(area);
    }
    const int32 width = content->getFrameRect().rect.getWidth();
    const URect frame =
        UPopupMenuTreeController::placePopup(area, below, width, controller->getPreferredHeight(content));
    auto* shown = new UPopupWindow(frame, 0, nullptr);
    shown->setController(controller->getController());
    // The content takes the size of the placed frame, which may differ from the size asked for.
    content->setSize(URect(FRect(0, 0, frame.rect.getWidth(), frame.rect.getHeight())), true);
    GTreeViewerBase* viewer = selectorViewerOf(content);
    if (!shown->addSubView(content)) content->release();
    if (viewer) shown->setFocusView(viewer);
    // Reset for each run, else `finish` would do nothing the second time the selector is shown.
    finished = false;
    // Kept until the loop is over; the creation reference goes to the window system.
    addRef();
    shown->addRef();
    // Set before the window opens, so that calls arriving from inside the loop find it and a
    // nested `popup` is refused.
    window = shown;
    if (shown->open()) {
        controller->getInformer()->prepareOpen();
        UPopupWindow::runPopup(shown);
    } else {
        // The window did not open, so the creation reference is dropped here; the one added above
        // is released further down.
        shown->release();
    }
    // A popup closed by a click on a leaf, by Escape or from outside accepts what was chosen.
    finish(true);
    // Cleared only after `finish`, which may still read the focused entry through it.
    window = nullptr;
    shown->release();
    controller->release();
    controller = nullptr;
    // This may delete the selector, so no member is touched afterwards.
    release();
    return kResultOk;
}

tresult UMenuTreePopupupSelector::scroll(int32 n) {
    if (n == 0) return kInvalidArgument;
    GTreeViewerBase* viewer = window ? selectorViewerOf(window) : nullptr;
    if (!viewer) return kResultFalse;
    UKeyCode key;
    // Steps are sent as arrow keys, so the viewer's own key handling moves the focus. With 3 rows,
    // n = -5 sends Up three times. Widening n before `abs` keeps the lowest int32 from
    // overflowing.
    key.virtualKey = n < 0 ? UKeyCode::kUp : UKeyCode::kDown;
    // More steps than rows end at the first or the last row: the count is bounded by the rows.
    const int64 steps = std::min<int64>(std::abs(int64(n)), std::max<int64>(viewer->getRowCount(), 1));
    for (int64 i = 0; i < steps; ++i) viewer->onKeyDown(key);
    return kResultOk;
}

tresult UMenuTreePopupupSelector::focusHasSubItems() {
    GTreeViewerBase* viewer = window ? selectorViewerOf(window) : nullptr;
    GTreeEntry* focus = viewer ? viewer->getFocusEntry() : nullptr;
    return focus && focus->subEntryCount() > 0 ? kResultOk : kResultFalse;
}

tresult UMenuTreePopupupSelector::openFocused() {
    GTreeViewerBase* viewer = window ? selectorViewerOf(window) : nullptr;
    return viewer && viewer->openFocus() ? kResultOk : kResultFalse;
}

tresult UMenuTreePopupupSelector::close(bool accept) {
    if (!window) return kResultFalse;
    // The outcome is settled while the tree still exists. The later `finish(true)` in `popup` then
    // finds `finished` set, so a close without accepting stays that way.
    finish(accept);
    if (window->isWindowOpen()) window->close();
    return kResultOk;
}

tresult UMenuTreePopupupSelector::closePopup() {
    // Accepts only an item the informer already recorded as chosen; a leaf that merely has the
    // focus does not count here.
    const bool chosen = controller && controller->getInformer()->getChosenItem();
    return close(chosen);
}

tresult UMenuTreePopupupSelector::setListener(IMenuPopupListener* newListener) {
    // The new listener is referenced before the old one is released, so setting the same one again
    // can't destroy it in between.
    if (newListener) newListener->addRef();
    if (listener) listener->release();
    listener = newListener;
    return kResultOk;
}

void UMenuTreePopupupSelector::finish(bool accept) {
    if (finished || !controller) return;
    finished = true;
    UMenuItem* item = nullptr;
    if (accept) {
        item = controller->getInformer()->getChosenItem();
        if (!item && window) {
            // Else the focused entry's item, when it is a leaf.
            GTreeViewerBase* viewer = selectorViewerOf(window);
            GTreeEntry* focus = viewer ? viewer->getFocusEntry() : nullptr;
            UMenuItem* focused = focus ? UMenuTreeInformer::asMenuItem(focus->getObject()) : nullptr;
            if (focused && !focused->getSubMenu()) item = focused;
        }
    }
    if (item && host) {
        UMenuValue* value = UMenuValue::asMenuValue(host->getValue());
        if (value) {
            // In tag mode the value is the item's tag, otherwise its leaf index shifted by the
            // minimum: index 2 with a minimum of 10 gives 12.
            const int32 choice =
                value->isTagMode() ? item->getTag() : menu->getLeafIndex(item) + value->getMin();
            // The extra reference keeps the value alive through whatever the edit sets off.
            value->addRef();
            value->beginEdit();
            value->setValueWith(choice, true);
            value->endEdit(true);
            value->release();
            host->invalidate();
        }
    }
    if (IMenuPopupListener* told = listener) {
        // The member is emptied before the call, so the listener hears one outcome, and a listener
        // set during the call is kept for the next. The reference moves to `told` and is released
        // after the call.
        listener = nullptr;
        told->menuPopupEnded(item, accept && item);
        told->release();
    }
}
