/*
 * Builds a context menu by sending one message object from the asked view up through its parents,
 * then shows it. The collected menu goes through two passes: submenus left without entries are
 * disabled, and surplus separators are tidied away just before the popup. A menu built elsewhere
 * joins the same path at those two passes. The list of requests is shared state that grows with
 * each request to show a view's menu until it is cleared.
 */
#include "sequencer/ui/views/ucontextmenu.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/settings/flocale.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"

namespace {

std::vector<ContextMenuRequest>& contextMenuRequests() {
    static std::vector<ContextMenuRequest> list;
    return list;
}

// A submenu is there while it has entries; the entries' own states stay as their views set them
// (a view that adds an entry decides whether it can be chosen now).
void disableEmptyContextSubMenus(UMenu& menu) {
    for (int32 i = 0; i < menu.countItems(); ++i) {
        UMenu* sub = UMenu::subMenuOf(menu.getItem(i));
        if (!sub) continue;
        // Nested levels are handled first, but only the entry count decides: a submenu whose
        // entries are all disabled still stays enabled.
        disableEmptyContextSubMenus(*sub);
        sub->setEnabled(sub->countItems() > 0);
    }
}

UPoint contextClientOrigin(const UView& view) {
    UPoint origin(0, 0);
    view.clientToScreen(origin);
    return origin;
}

// The mouse in screen coordinates; the view's client origin when it cannot be read.
UPoint contextMouseOnScreen(const UView& view) {
    UPoint where;
    UDesktop* desktop = UDesktop::instance();
    if (desktop && desktop->getMouseLocation(where)) return where;
    return contextClientOrigin(view);
}

void bringContextWindowForward(UView& view) {
    UWindow* window = view.getWindow();
    UDesktop* desktop = UDesktop::instance();
    if (window && desktop && desktop->getActiveWindow() != window) window->bringToFront();
}

bool popUpContextMenu(UMenu& menu, const UPoint& where, UView* view) {
    if (menu.countItems() == 0) return false;
    // The shown form starts and ends with no separator.
    menu.tidy();
    menu.popup(where, -1, nullptr, UMenu::kNoDefaultTag, nullptr, view);
    return true;
}

} // namespace

UMenu* buildContextMenu(UView* view, const UPoint* screenPoint, bool* handled) {
    if (!view) return nullptr;
    UWindow* window = view->getWindow();
    const UPoint screen = screenPoint ? *screenPoint : contextClientOrigin(*view);
    auto* menu = new UMenu;
    // Japanese, Chinese and Korean captions show their shortcut letters in parentheses instead.
    if (FLocale::getLanguageTraits(FLocale::instance()->getLanguageIndex()))
        menu->setFlags(UMenuItem::kItemNoMnemonic);
    auto* message = new FMessage(kContextMenuMessage);
    // The menu goes in with 2, so the reference held here outlives the message and can be returned
    // to the caller; the views and the window go in with 0.
    message->setObject(kContextMenuKey, menu, 2);
    message->setObject(kContextBaseViewKey, view, 0);
    message->setObject(kContextWindowKey, window, 0);
    int32 lastCount = 0;
    bool discarded = false;
    for (UView* receiver = view; receiver; receiver = receiver->getParent()) {
        // Only a changed count earns a separator. If the first view adds 3 entries, the separator
        // makes 4 and lastCount becomes 4; a parent that adds nothing leaves 4, so no second
        // separator follows. One left at the end is removed by tidy before the popup.
        if (menu->countItems() != lastCount) {
            menu->addItem(String(UMenuItem::kSeparatorTitle), 0, nullptr);
            lastCount = menu->countItems();
        }
        // Each receiver starts again from the screen point, so conversions do not add up along the
        // parent chain.
        UPoint where = screen;
        receiver->screenToClient(where);
        message->setObject(kContextWhereKey, new UPoint(where), 1);
        message->setObject(kContextViewKey, receiver, 0);
        const int32 answer = receiver->handleMessage(message);
        if (answer == kContextMenuComplete) {
            // Only ever set to true here, so the caller must initialise it.
            if (handled) *handled = true;
            break;
        }
        if (answer == kContextMenuCancel) {
            discarded = true;
            break;
        }
    }
    message->release();
    if (discarded) {
        menu->release();
        return nullptr;
    }
    disableEmptyContextSubMenus(*menu);
    return menu;
}

bool showContextMenu(UView* view, bool atMouse) {
    if (!view) return false;
    // Recorded before the menu is built, so discarded and empty menus are listed too.
    contextMenuRequests().push_back({view, atMouse});
    UPoint where;
    if (atMouse) {
        where = contextMouseOnScreen(*view);
        bringContextWindowForward(*view);
    } else {
        where = contextClientOrigin(*view);
    }
    bool handled = false;
    UMenu* menu = buildContextMenu(view, &where, &handled);
    // A null menu here means a view discarded it, and handled is then still false.
    if (!menu) return handled;
    const bool shown = popUpContextMenu(*menu, where, view);
    menu->release();
    return shown || handled;
}

bool popupContextMenu(UMenu* menu, UView* view) {
    if (!menu || !view) return false;
    const UPoint where = contextMouseOnScreen(*view);
    bringContextWindowForward(*view);
    // The caller keeps its reference on the menu; nothing here releases it.
    disableEmptyContextSubMenus(*menu);
    return popUpContextMenu(*menu, where, view);
}

const std::vector<ContextMenuRequest>& getContextMenuRequests() {
    return contextMenuRequests();
}

void clearContextMenuRequests() {
    contextMenuRequests().clear();
}
