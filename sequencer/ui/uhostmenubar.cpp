/*
 * Carries a module's requests over to the application's menu bar through the one installed support
 * object, which is borrowed and looked up again on each call. Adding an item stamps it with the
 * module's id as text, and removal compares that same text, so both sides must form it with the
 * same helper.
 */
#include "sequencer/ui/uhostmenubar.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/values/menus/umenu.h"

#include <cinttypes>
#include <cstdio>

namespace {

IHostMenuSupport* menuSupport = nullptr;

// The menu-bar interface of the UI controller.
constexpr TUID kMenuBarIid = makeTUID(0xD176AC71, 0x054647A3, 0x85B4951A, 0xC8F95AA8);

String idText(uint64 id) {
    // The largest 64-bit number has 20 digits, so the text and its null fit.
    char8 text[24];
    std::snprintf(text, sizeof(text), "%" PRIu64, id);
    return String(text);
}

} // namespace

FUnknown* UHostMenuBar::newInstance() {
    return static_cast<FObject*>(new UHostMenuBar);
}
MetaClass UHostMenuBar::metaClass("UHostMenuBar", &UHostMenuBar::newInstance, &IHostMenuBar::iid,
                                  &CmObject::metaClass, 0);
const MetaClass* UHostMenuBar::getMetaClass() const {
    return &UHostMenuBar::metaClass;
}

void setHostMenuSupport(IHostMenuSupport* support) {
    menuSupport = support;
}

tresult UHostMenuBar::queryInterface(const TUID& iid, void** obj) {
    if (iid == IHostMenuBar::iid) {
        addRef();
        *obj = static_cast<IHostMenuBar*>(this);
        return kResultOk;
    }
    // This interface belongs to the menu bar itself: the request is passed on, and the reference
    // is the bar's to count, not this object's.
    if (iid == kMenuBarIid) {
        UMenu* bar = menuSupport ? menuSupport->getMenuBar() : nullptr;
        if (!bar) {
            *obj = nullptr;
            return kNoInterface;
        }
        return bar->queryInterface(iid, obj);
    }
    return CmObject::queryInterface(iid, obj);
}

tresult UHostMenuBar::addMenuItem(uint64 id, const char8* menuName, bool flag, int32 position,
                                  const char8* category, const char8* name) {
    UMenu* bar = menuSupport ? menuSupport->getMenuBar() : nullptr;
    if (!bar) return kResultFailed;
    UMenu* menu = menuName ? bar->findSubMenu(String(menuName)) : nullptr;
    if (!menu) return kInvalidArgument;
    // The position counts visible items; past them the item is appended.
    int32 index = menu->indexOf(menu->getItem(position, true));
    // The command is registered before an item is made for it.
    menuSupport->registerCommand(category, name);
    if (UMenuItem* item = menuSupport->insertMenuItem(menu, category, name, flag, index)) {
        item->setName(idText(id));
        item->setFlags(item->getFlags() | kModuleItem);
    }
    return kResultOk;
}

tresult UHostMenuBar::removeMenuItems(uint64 id) {
    // The support object may do the whole removal; the walk below is the fallback when it
    // declines.
    if (menuSupport && menuSupport->removeModuleItems(id)) return kResultOk;
    UMenu* bar = menuSupport ? menuSupport->getMenuBar() : nullptr;
    if (!bar) return kResultFailed;
    String text = idText(id);
    for (int32 m = 0; m < bar->countItems(); m++) {
        UMenu* menu = bar->getItem(m)->getSubMenu();
        if (!menu) continue;
        // Runs from the end because a removal moves the later items down one place. Only the items
        // directly in each menu are compared, not those of deeper submenus.
        for (int32 i = menu->countItems() - 1; i >= 0; i--)
            if (menu->getItem(i)->getName() == text) menu->removeItemAt(i);
    }
    return kResultOk;
}
