// The desktop's side of `IDesktopWindows`, installed while static data is initialised: each call
// asks the newest live desktop (and the window manager) at the time it is made.
#include "sequencer/ui/window/core/idesktopwindows.h"

#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/umenubar.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/application/uwindowmanager.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"

#include <cstring>

namespace {

// The first item of the menu (and its submenus) carrying tag whose command, when it has one,
// has that name.
UMenuItem* findToggleItem(const UMenu* menu, int32 tag, const char8* name) {
    // Also ends the recursion, as an item's submenu is passed on without a test.
    if (!menu) return nullptr;
    for (int32 i = 0; i < menu->countItems(); ++i) {
        UMenuItem* item = menu->getItem(i);
        if (!item) continue;
        if (item->getTag() == tag) {
            FObject* target = item->getTarget();
            const bool isCommand = target && target->isTypeOf("GCommand");
            // The type test above has to come before this cast. An item with no target, or with a
            // target that is no GCommand, matches by its tag alone.
            if (!isCommand || std::strcmp(static_cast<GCommand*>(target)->getName().text8(), name) == 0)
                return item;
        }
        // Depth first: an item's submenu is searched before the next item, also when the tag
        // matched but the command's name did not.
        if (UMenuItem* found = findToggleItem(item->getSubMenu(), tag, name)) return found;
    }
    return nullptr;
}

// Sets at most one item per bar: the search stops at the first menu with a match, and a further
// match in a later menu keeps its state.
void checkInBar(const UMenuBar* bar, int32 tag, const char8* name, bool checked) {
    if (!bar) return;
    for (int32 i = 0; i < bar->countMenus(); ++i) {
        if (UMenuItem* item = findToggleItem(bar->getMenu(i), tag, name)) {
            item->setChecked(checked);
            return;
        }
    }
}

} // namespace

// A modal window of the desktop.
class UDesktopModalWindowFilter : public UWindowFilter {
public:
    bool accept(UWindow* window) override { return window && window->isModal(); }
};

// Objects cross this interface as CmObject and are cast back without a type test, except in
// viewToScreen. Callers must therefore pass a real desktop or window, not null; getDesktop can
// return null, so its result has to be tested before it is handed back in.
class UDesktopWindows : public IDesktopWindows {
public:
    UDesktopWindows() { IDesktopWindows::install(this); }
    ~UDesktopWindows() { IDesktopWindows::install(nullptr); }

    CmObject* getDesktop() override { return UDesktop::instance(); }
    bool isBusyCursorShown(CmObject* desktop) override {
        return static_cast<UDesktop*>(desktop)->isBusyCursorShown();
    }
    void setBusyCursor(CmObject* desktop, bool on) override {
        static_cast<UDesktop*>(desktop)->setBusyCursor(on);
    }
    void updateCursor(CmObject* desktop) override { static_cast<UDesktop*>(desktop)->updateCursor(); }

    void redrawWindows() override {
        UDesktop* desktop = UDesktop::instance();
        if (!desktop) return;
        for (int32 index = 0; index < desktop->getWindowCount(); index++) {
            UWindow* window = desktop->getWindowAt(index);
            // Windows of type 2 and modal windows are passed over. The count is read again on each
            // pass, so the index stays within the list if a redraw changes it.
            if (!window || window->getWindowType() == 2 || window->isModal()) continue;
            window->redraw();
        }
    }
    FUnknown* findWindowByModel(const char8* className, CmObject* model) override {
        UDesktop* desktop = UDesktop::instance();
        UWindow* window = desktop ? desktop->findWindowByModel(className, model) : nullptr;
        // The cast goes by way of FObject to name which base supplies the FUnknown pointer. No
        // reference is added here.
        return window ? static_cast<FUnknown*>(static_cast<FObject*>(window)) : nullptr;
    }
    void invalidateWindowByModel(const char8* className, CmObject* model) override {
        UDesktop* desktop = UDesktop::instance();
        if (!desktop) return;
        if (UWindow* window = desktop->findWindowByModel(className, model)) window->invalidate();
    }
    bool collectWindowsByControllerClass(const char8* className, CmContainer* out) override {
        UDesktop* desktop = UDesktop::instance();
        return desktop && desktop->collectWindowsByControllerClass(className, out);
    }
    // Searches afresh after each close instead of walking the list, which closing may change.
    // Example: with two matching windows and maxClosed 3, two are closed and the third search
    // finds none; maxClosed 0 closes nothing.
    void closeWindowsByControllerClass(const char8* className, int32 maxClosed) override {
        UDesktop* desktop = UDesktop::instance();
        if (!desktop) return;
        UWindow* last = nullptr;
        for (int32 guard = 0; guard < maxClosed; ++guard) {
            UWindow* window = desktop->findWindowByControllerClass(className);
            // Finding the same window again means that close did not take it off the desktop, so
            // another try would only repeat itself. The old pointer is merely compared, never
            // followed, since its window may be gone.
            if (!window || window == last) break;
            last = window;
            window->close();
        }
    }
    // Counts only windows for which isModal holds; the command side's method of the same name also
    // accepts those modal without a loop.
    CmObject* findModalWindow() override {
        UDesktop* desktop = UDesktop::instance();
        if (!desktop) return nullptr;
        UDesktopModalWindowFilter filter;
        return desktop->findWindow(filter);
    }
    void setWindowEnabled(CmObject* window, bool enabled) override {
        static_cast<UWindow*>(window)->setEnabled(enabled);
    }
    void setCollectingUpdates(CmObject* window, bool collecting) override {
        static_cast<UWindow*>(window)->collectUpdates(collecting);
    }
    void redrawWindow(CmObject* window) override { static_cast<UWindow*>(window)->redraw(); }
    // Converts point in place from the view's client coordinates. For null or an object that is no
    // view the result is null and point keeps its value.
    UView* viewToScreen(CmObject* object, UPoint& point) override {
        if (!object || !object->isTypeOf("UView")) return nullptr;
        auto* view = static_cast<UView*>(object);
        view->clientToScreen(point);
        return view;
    }

    // The same command can stand in several bars, so every window's bar is updated and then the
    // controller's. checkInBar accepts null, so windows without a menu bar need no test here.
    void showMenuCheckMark(int32 tag, const char8* name, bool checked) override {
        if (UDesktop* desktop = UDesktop::instance())
            for (int32 i = 0; i < desktop->getWindowCount(); ++i)
                if (UWindow* window = desktop->getWindowAt(i))
                    checkInBar(window->getMenuBar(), tag, name, checked);
        // Done apart from the desktop branch, so the controller's bar is updated even when no
        // desktop exists.
        if (UController* controller = UController::instance())
            checkInBar(controller->getMenuBar(), tag, name, checked);
    }

    void setDocumentOpen(bool open) override {
        if (UWindowManager* windows = UWindowManager::instance()) windows->setDocumentOpen(open);
    }
};

namespace {
// The single instance: constructing it installs the interface, destroying it at program exit takes
// it out again. It keeps no desktop pointer, so it can exist before any desktop does.
UDesktopWindows desktopWindowsSide;
} // namespace
