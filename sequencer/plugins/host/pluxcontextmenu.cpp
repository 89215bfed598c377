/*
 * Keeps three things in step: a host menu tree, a flat list of command ids over it, and the action
 * objects of the plug-in's entries. addItem wraps the plug-in's target and passes it to addEntry,
 * which extends the tree at currentMenu and rebuilds the list; readItem goes the other way, from a
 * flat index through the id to the entry. A choice by the user arrives as a select message at
 * PluxContextMenuTarget, while executeMenuItem starts from a tag. Where a call may run plug-in
 * code, the object holds a reference on itself until the call is over.
 */
#include "sequencer/plugins/host/pluxcontextmenu.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/plugins/sdk/pluxtext.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/window/core/idesktopwindows.h"

#include <string>

CMOBJECT_REGISTER(PluxContextMenuTarget, CmObject, 0)

// ---- PluxContextMenuTarget ----

PluxContextMenuTarget::PluxContextMenuTarget(IPluxContextMenuTarget* plain, int32 itemTag, bool isBorrowed)
    : target(plain), tag(itemTag), borrowed(isBorrowed) {
    if (target && !borrowed) target->addRef();
}

PluxContextMenuTarget::PluxContextMenuTarget(IPluxContextMenuTargetEx* extended, int32 itemTag,
                                             bool isBorrowed)
    : targetEx(extended), tag(itemTag), borrowed(isBorrowed) {
    if (targetEx && !borrowed) targetEx->addRef();
}

PluxContextMenuTarget::~PluxContextMenuTarget() {
    if (borrowed) return;
    if (target) target->release();
    if (targetEx) targetEx->release();
}

int32 PluxContextMenuTarget::handleMessage(FMessage* message) {
    if (!message || !message->isMessage(UMenuItem::kSelectMessage)) return 0;
    // The plug-in's call may drop the menu that holds this target.
    addRef();
    // At most one of the two pointers is set, depending on the constructor used. With neither set
    // nothing runs, yet the message still counts as handled.
    if (target)
        target->executeMenuItem(tag);
    else if (targetEx)
        targetEx->executeMenuItem(tag);
    // This may be the last reference, so no member is touched after it.
    release();
    return 1;
}

// ---- PluxContextMenu ----

PluxContextMenu::PluxContextMenu(FUnknown* menuOwner, CmObject* menuView)
    : owner(menuOwner), view(menuView), rootMenu(new UMenu) {
    if (owner) owner->addRef();
    if (view) view->addRef();
    currentMenu = rootMenu;
}

PluxContextMenu::~PluxContextMenu() {
    // Let go first, while the action objects that its entries point to are still held through
    // targets.
    rootMenu->release();
    if (owner) owner->release();
    if (view) view->release();
    for (PluxContextMenuTarget* bound : targets) bound->release();
}

tresult PluxContextMenu::queryInterface(const TUID& iid, void** obj) {
    if (!obj) return kInvalidArgument;
    void* part = nullptr;
    if (iid == IPluxContextMenu::iid)
        part = static_cast<IPluxContextMenu*>(this);
    else if (iid == IPluxContextMenuEx::iid)
        part = static_cast<IPluxContextMenuEx*>(this);
    else if (iid == IPluxContextMenuTarget::iid)
        part = static_cast<IPluxContextMenuTarget*>(this);
    else if (iid == IPluxContextMenuTargetEx::iid)
        part = static_cast<IPluxContextMenuTargetEx*>(this);
    if (!part) return CmObject::queryInterface(iid, obj);
    addRef();
    *obj = part;
    return kResultOk;
}

int32 PluxContextMenu::getItemCount() {
    return static_cast<int32>(itemIds.size());
}

tresult PluxContextMenu::readItem(int32 index, Plux::ContextMenuItem& item,
                                  PluxContextMenuTarget** boundTarget) {
    *boundTarget = nullptr;
    if (index < 0 || index >= getItemCount()) return kResultFalse;
    const int32 id = itemIds[static_cast<size_t>(index)];
    // Cleared before the flags are combined below with |=. An index out of range returns earlier
    // and leaves the caller's item untouched.
    item = Plux::ContextMenuItem{};
    if (id == kGroupEndId) {
        item.flags = Plux::kContextItemGroupEnd;
        return kResultOk;
    }
    UMenuItem* entry = rootMenu->findItemByCommandId(id);
    if (!entry) return kResultFalse;
    item.tag = entry->getTag();
    if (entry->isSeparator()) {
        item.flags = Plux::kContextItemSeparator;
    } else {
        // text16 may answer null, from which a std::u16string must not be built, so an empty text
        // takes its place.
        const std::u16string title(entry->getTitle().text16() ? entry->getTitle().text16() : u"");
        Plux::copyText(item.name, Plux::kString128Units, title);
        if (!entry->isEnabled()) item.flags |= Plux::kContextItemDisabled;
        if (entry->getSubMenu()) item.flags |= Plux::kContextItemGroupStart;
    }
    FObject* action = entry->getTarget();
    // Host entries can have action objects of other classes; the type test is what makes the
    // downcast valid.
    if (action && action->isTypeOf("PluxContextMenuTarget"))
        *boundTarget = static_cast<PluxContextMenuTarget*>(action);
    return kResultOk;
}

tresult PluxContextMenu::getItem(int32 index, Plux::ContextMenuItem& item, IPluxContextMenuTarget** target) {
    PluxContextMenuTarget* bound = nullptr;
    const tresult result = readItem(index, item, &bound);
    // An entry added through the other target interface has no target of this kind, so it reads
    // with the menu's own. The pointer is handed out without an added reference.
    if (result == kResultOk && target)
        *target =
            bound && bound->getTarget() ? bound->getTarget() : static_cast<IPluxContextMenuTarget*>(this);
    return result;
}

tresult PluxContextMenu::getItem(int32 index, Plux::ContextMenuItem& item,
                                 IPluxContextMenuTargetEx** target) {
    PluxContextMenuTarget* bound = nullptr;
    const tresult result = readItem(index, item, &bound);
    if (result == kResultOk && target)
        *target = bound && bound->getTargetEx() ? bound->getTargetEx()
                                                : static_cast<IPluxContextMenuTargetEx*>(this);
    return result;
}

tresult PluxContextMenu::addItem(const Plux::ContextMenuItem& item, IPluxContextMenuTarget* target) {
    if (!currentMenu) return kResultFalse;
    // The menu's own target, handed out for host entries, is borrowed: the menu owns the entry.
    const bool own = target == static_cast<IPluxContextMenuTarget*>(this);
    // The new object's reference passes to addEntry, which either keeps it in targets or releases
    // it.
    return addEntry(item, new PluxContextMenuTarget(target, item.tag, own));
}

tresult PluxContextMenu::addItem(const Plux::ContextMenuItem& item, IPluxContextMenuTargetEx* target) {
    if (!currentMenu) return kResultFalse;
    const bool own = target == static_cast<IPluxContextMenuTargetEx*>(this);
    return addEntry(item, new PluxContextMenuTarget(target, item.tag, own));
}

tresult PluxContextMenu::addEntry(const Plux::ContextMenuItem& item, PluxContextMenuTarget* bound) {
    // Done before the kind of item is looked at, so a group start as the first item also gets its
    // separator. currentMenu is still the root here, since only the code below moves it.
    if (!separatorAdded) {
        currentMenu->addItem(String(UMenuItem::kSeparatorTitle), 0, nullptr);
        separatorAdded = true;
    }
    // The plug-in may have left its text unterminated: at most the buffer is read.
    const std::u16string name = Plux::boundedText(item.name, Plux::kString128Units);
    const String title(name.c_str());
    // All bits of a kind must be present, because the kinds overlap: a group end (0x11) contains
    // the separator bit (1), and a group start (0xA) contains the disabled bit (2). A disabled
    // entry with flags 2 gives 2 & 0xA = 2, which is not 0xA, so it opens no submenu. For the same
    // reason group end must be tested before separator.
    const auto has = [&item](int32 bits) { return (item.flags & bits) == bits; };
    if (has(Plux::kContextItemGroupStart)) {
        auto* submenu = new UMenu(title);
        currentMenu->addItem(submenu);
        currentMenu = submenu;
    } else if (has(Plux::kContextItemGroupEnd)) {
        currentMenu = currentMenu->getParentMenu();
    } else if (has(Plux::kContextItemSeparator)) {
        currentMenu->addItem(String(UMenuItem::kSeparatorTitle), 0, nullptr);
    } else {
        // The entry keeps the state the plug-in gave it: it is not asked "MenuCanSelect".
        const uint32 flags =
            UMenuItem::kItemStatic | (has(Plux::kContextItemDisabled) ? 0u : UMenuItem::kItemEnabled);
        // From here targets owns the reference until the menu is destroyed. Setting bound to null
        // afterwards keeps the release below for groups and separators, which have no use for an
        // action object.
        targets.push_back(bound);
        UMenuItem* entry = currentMenu->addItem(title, item.tag, bound, String(), flags);
        if (entry && has(Plux::kContextItemChecked)) entry->setChecked(true);
        bound = nullptr;
    }
    if (bound) bound->release();
    updateItemIds();
    return kResultOk;
}

tresult PluxContextMenu::removeItem(const Plux::ContextMenuItem&, IPluxContextMenuTarget*) {
    return kNotImplemented;
}

tresult PluxContextMenu::removeItem(const Plux::ContextMenuItem&, IPluxContextMenuTargetEx*) {
    return kNotImplemented;
}

tresult PluxContextMenu::popup(int32 x, int32 y) {
    if (!view || rootMenu->countItems() == 0) return kResultFalse;
    UPoint where(x, y);
    UView* shownIn = nullptr;
    if (IDesktopWindows* desktop = IDesktopWindows::instance()) shownIn = desktop->viewToScreen(view, where);
    // The shown form starts and ends with no separator.
    rootMenu->tidy();
    rootMenu->attachNative();
    // This early return comes before addRef, so there is no reference to give back.
    if (!rootMenu->getNativeMenu()) return kResultFalse;
    // A chosen entry may make the plug-in release this menu.
    addRef();
    rootMenu->popup(where, -1, nullptr, UMenu::kNoDefaultTag, nullptr, shownIn);
    rootMenu->detachNative();
    release();
    return kResultOk;
}

tresult PluxContextMenu::executeMenuItem(int32 tag) {
    if (executing) return kResultFalse;
    UMenuItem* entry = rootMenu->findItemByTag(tag);
    if (!entry) return kResultFalse;
    addRef();
    // The entry is held as well as the menu, since the code it runs may change the menu and drop
    // the entry.
    entry->addRef();
    executing = true;
    const bool run = entry->select();
    // Reset before the releases, because the last one may destroy this object.
    executing = false;
    entry->release();
    release();
    return run ? kResultOk : kResultFalse;
}

void PluxContextMenu::updateItemIds() {
    itemIds.clear();
    collectIds(rootMenu);
}

// Walks the tree depth first. Entries with ids 5, 6 and 8, where 6 opens a submenu holding 7, give
// 5, 6, 7, -1, 8. The -1 comes from the submenu itself, so a group the plug-in has not closed yet
// also reads with an end.
void PluxContextMenu::collectIds(UMenu* menu) {
    for (int32 i = 0; i < menu->countItems(); ++i) {
        UMenuItem* entry = menu->getItem(i);
        if (!entry) continue;
        itemIds.push_back(entry->getCommandId());
        if (UMenu* submenu = entry->getSubMenu()) {
            collectIds(submenu);
            itemIds.push_back(kGroupEndId);
        }
    }
}
