// Hands the command manager the menus of every menu bar (the application's and each window's),
// whose items show the commands' keys.

#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/umenubar.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"

namespace {

// A null bar ends the loop before its first step, so callers pass `getMenuBar()` unchecked. A menu
// shared by several bars is added once, compared by identity.
void addMenusOf(const UMenuBar* bar, CmLinkedList& menus) {
    for (int32 i = 0; bar && i < bar->countMenus(); ++i)
        if (UMenu* menu = bar->getMenu(i); menu && !menus.containsIdentical(menu)) menus.append(menu);
}

void collectMenuBarMenus(CmLinkedList& menus) {
    if (UController* controller = UController::instance()) addMenusOf(controller->getMenuBar(), menus);
    UDesktop* desktop = UDesktop::instance();
    if (!desktop) return;
    CmLinkedList windows;
    // Asking for this class by name is what justifies the static cast below.
    desktop->collectWindowsOfClass("UWindow", &windows);
    for (const CmLink* link = windows.getHead(); link; link = link->next)
        addMenusOf(static_cast<UWindow*>(link->object)->getMenuBar(), menus);
}

// The comma expression installs the collector while static objects are initialised, so no other
// code has to call it; the constant itself is never read.
[[maybe_unused]] const bool kMenuCollectorInstalled =
    (GCommandManager::setMenuCollector(&collectMenuBarMenus), true);

} // namespace
