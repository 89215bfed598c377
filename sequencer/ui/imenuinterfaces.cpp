/*
 * Carries calls between plug-ins and the menu objects in both directions. A plug-in's call arrives
 * at a part embedded in an entry and is forwarded to the owning object; pointers coming in pass
 * through toMenuItem, and objects going out through itemInterface or menuInterface. The other way,
 * an entry's messages reach UPluginMenuTarget, which calls the plug-in's target. The parts keep no
 * count of their own: addRef and release act on the owner, so a part lives exactly as long as its
 * entry.
 */
#include "sequencer/ui/imenuinterfaces.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/values/menus/umenu.h"

CMOBJECT_REGISTER(UPluginMenuTarget, CmObject, 0)

namespace {

// The class ids that make an entry and a menu for a plug-in; each answers its interface with the
// one reference of the new object.
FUnknown* newPluginMenuItem() {
    // The entry starts enabled, unlike the separator made in addItem, which gets no flags.
    auto* item = new UCommandMenuItem(String(), 0, nullptr, String(), UMenuItem::kItemEnabled);
    return menuinterfaces::itemInterface(item);
}

FUnknown* newPluginMenu() {
    auto* menu = new UMenu(String(), 0, String());
    return menuinterfaces::menuInterface(menu);
}

MetaClass pluginMenuItemById(nullptr, &newPluginMenuItem, &IMenuItem::iid, nullptr);
MetaClass pluginMenuById(nullptr, &newPluginMenu, &IMenu::iid, nullptr);

} // namespace

// ---- UPluginMenuTarget ----

UPluginMenuTarget::UPluginMenuTarget(IMenuTarget* target) : target(target) {
    if (target) target->addRef();
}

UPluginMenuTarget::UPluginMenuTarget(const UPluginMenuTarget& other) : CmObject(other), target(other.target) {
    // Each copy needs its own reference, because each destructor releases one.
    if (target) target->addRef();
}

UPluginMenuTarget::~UPluginMenuTarget() {
    if (target) target->release();
}

int32 UPluginMenuTarget::handleMessage(FMessage* message) {
    const bool canSelect = message->isMessage(UMenuItem::kCanSelectMessage);
    // Other messages leave with 0 before the target is tested, so -1 can only answer the two menu
    // messages.
    if (!canSelect && !message->isMessage(UMenuItem::kSelectMessage)) return 0;
    if (!target) return -1;
    CmObject* object = message->getObject(UMenuItem::kItemAttribute);
    // Without a usable entry item stays null: the can-select branch then answers 0, while the
    // select branch skips the plug-in and still answers 1.
    UMenuItem* item = object && object->isTypeOf("UMenuItem") ? static_cast<UMenuItem*>(object) : nullptr;
    if (canSelect) {
        if (!item) return 0;
        const tresult answer = target->canSelect(menuinterfaces::itemInterface(item));
        // kResultOk is 0, so the answer must be compared and not tested as a truth value: 0 turns
        // into 1 here, and kResultFalse, which is 1, turns into 0.
        if (answer == kResultOk) return 1;
        return answer == kNotImplemented ? 100 : 0;
    }
    if (item) target->select(menuinterfaces::itemInterface(item));
    return 1;
}

// ---- turning interface pointers into objects ----

namespace menuinterfaces {

UMenuItem* toMenuItem(FUnknown* pointer) {
    CmObject* object = castToCmObject(pointer);
    // The static cast checks nothing itself, so the class name has to be tested first; other
    // objects can answer the object interface too.
    return object && object->isTypeOf("UMenuItem") ? static_cast<UMenuItem*>(object) : nullptr;
}

UMenu* toMenu(FUnknown* pointer) {
    CmObject* object = castToCmObject(pointer);
    return object && object->isTypeOf("UMenu") ? static_cast<UMenu*>(object) : nullptr;
}

IMenuItem* itemInterface(UMenuItem* item) {
    // The null test lets callers pass on a lookup that found nothing, as findItemByTag and getItem
    // do.
    return item ? item->getInterfaces().getItem() : nullptr;
}

IMenu* menuInterface(UMenu* menu) {
    return menu ? menu->getInterfaces().getMenu() : nullptr;
}

} // namespace menuinterfaces

// ---- the parts ----

tresult UMenuItem::queryInterface(const TUID& iid, void** obj) {
    // The menu interfaces are tried first; other ids go on to CmObject, among them the object
    // interface by which toMenuItem recognises an entry.
    if (interfaces.query(iid, obj) == kResultOk) return kResultOk;
    return CmObject::queryInterface(iid, obj);
}

tresult UMenuItemInterfaces::query(const TUID& iid, void** obj) {
    UMenuItem* owner = self;
    if (iid == IMenuItem::iid) {
        // The reference goes to the owner, since the part has no count. The cast before the store
        // matters as well: the caller reads the void pointer back as exactly this interface.
        owner->addRef();
        *obj = static_cast<IMenuItem*>(&item);
        return kResultOk;
    }
    // Every entry contains the menu and popup parts, but their methods cast the owner to UMenu
    // unchecked, so they may be handed out for a menu only.
    if (owner->isTypeOf("UMenu")) {
        if (iid == IMenu::iid) {
            owner->addRef();
            *obj = static_cast<IMenu*>(&menu);
            return kResultOk;
        }
        if (iid == IPopupMenu::iid) {
            owner->addRef();
            *obj = static_cast<IPopupMenu*>(&popup);
            return kResultOk;
        }
    }
    *obj = nullptr;
    return kNoInterface;
}

IMenu* UMenuItemInterfaces::getMenu() {
    return self->isTypeOf("UMenu") ? &menu : nullptr;
}

// Item part.

tresult UMenuItemInterfaces::ItemPart::queryInterface(const TUID& iid, void** obj) {
    // Asks the owner and not query, so a part also answers the ids CmObject handles, and each part
    // of a menu leads to the others.
    return owner->queryInterface(iid, obj);
}

uint32 UMenuItemInterfaces::ItemPart::addRef() {
    return owner->addRef();
}

uint32 UMenuItemInterfaces::ItemPart::release() {
    return owner->release();
}

int32 UMenuItemInterfaces::ItemPart::getType() {
    // Tested first, so an entry with a submenu is a menu whatever isSeparator says.
    if (owner->getSubMenu()) return kTypeMenu;
    return owner->isSeparator() ? kTypeSeparator : kTypeEntry;
}

const char16* UMenuItemInterfaces::ItemPart::getTitle() {
    return owner->getTitle().text16();
}

int32 UMenuItemInterfaces::ItemPart::setTitle(const char16* title) {
    owner->setTitle(title);
    return kResultOk;
}

IMenu* UMenuItemInterfaces::ItemPart::getParentMenu() {
    return menuinterfaces::menuInterface(owner->getParentMenu());
}

int32 UMenuItemInterfaces::ItemPart::getState() {
    // The flags go out untranslated, so this relies on the two item flags having the same values
    // as kStateEnabled and kStateChecked.
    return owner->getFlags() & (UMenuItem::kItemEnabled | UMenuItem::kItemChecked);
}

int32 UMenuItemInterfaces::ItemPart::setState(int32 state) {
    // The state replaces both bits and is no mask of changes. For an entry that is enabled and
    // unchecked, 3 only checks it, 2 disables and checks it, and 0 only disables it.
    const int32 flags = owner->getFlags();
    const bool enable = (state & kStateEnabled) != 0;
    const bool check = (state & kStateChecked) != 0;
    if (((flags & UMenuItem::kItemEnabled) != 0) != enable) owner->setEnabled(enable);
    if (((flags & UMenuItem::kItemChecked) != 0) != check) owner->setChecked(check);
    return kResultOk;
}

int32 UMenuItemInterfaces::ItemPart::getTag() {
    return owner->getTag();
}

int32 UMenuItemInterfaces::ItemPart::setTag(int32 tag) {
    // A command entry and a menu keep their tags; other entries have none.
    owner->setTag(tag);
    return kResultOk;
}

int32 UMenuItemInterfaces::ItemPart::setTarget(IMenuTarget* target) {
    if (!target) {
        owner->setTarget(nullptr, false);
        return kResultOk;
    }
    // The entry owns the wrapper, which holds the plug-in's target.
    auto* wrapper = new UPluginMenuTarget(target);
    // When the entry refuses the wrapper, its one reference is still held here; releasing it
    // destroys the wrapper, which in turn gives back the plug-in's target.
    if (!owner->setTarget(wrapper, true)) wrapper->release();
    return kResultOk;
}

IMenuTarget* UMenuItemInterfaces::ItemPart::getTarget() {
    FObject* target = owner->getTarget();
    // An entry can also have a target that is no wrapper; only a UPluginMenuTarget has an
    // IMenuTarget to answer.
    if (!target || !target->isTypeOf("UPluginMenuTarget")) return nullptr;
    return static_cast<UPluginMenuTarget*>(target)->getTarget();
}

// Menu part.

UMenu* UMenuItemInterfaces::MenuPart::self() const {
    // Unchecked, and valid only because query and getMenu give this part out for menus alone.
    return static_cast<UMenu*>(owner);
}

tresult UMenuItemInterfaces::MenuPart::queryInterface(const TUID& iid, void** obj) {
    return owner->queryInterface(iid, obj);
}

uint32 UMenuItemInterfaces::MenuPart::addRef() {
    return owner->addRef();
}

uint32 UMenuItemInterfaces::MenuPart::release() {
    return owner->release();
}

tresult UMenuItemInterfaces::MenuPart::addItem(IMenuItem* item, int32 index) {
    if (!item) {
        // A separator: at the index when there is one, else at the end.
        auto* separator = new UCommandMenuItem(String(UMenuItem::kSeparatorTitle), 0, nullptr, String(), 0);
        // The menu takes over the new object's reference, so none is released here.
        self()->insertItem(separator, index);
        return kResultOk;
    }
    UMenuItem* entry = menuinterfaces::toMenuItem(item);
    // A refused item is not released, so its reference stays with the caller.
    if (!entry) return kInvalidArgument;
    self()->insertItem(entry, index);
    return kResultOk;
}

IMenuItem* UMenuItemInterfaces::MenuPart::addCommandItem(const char8* category, const char8* name,
                                                         int32 index) {
    return menuinterfaces::itemInterface(
        self()->insertCommandItem(category, name, nullptr, index, 0, String()));
}

tresult UMenuItemInterfaces::MenuPart::removeItem(IMenuItem* item) {
    UMenuItem* entry = menuinterfaces::toMenuItem(item);
    if (!entry) return kInvalidArgument;
    // Only the kind of object was tested above; whether the entry belongs to this menu is left to
    // UMenu.
    self()->removeItem(entry);
    return kResultOk;
}

tresult UMenuItemInterfaces::MenuPart::removeAllItems() {
    self()->removeAllItems();
    return kResultOk;
}

IMenuItem* UMenuItemInterfaces::MenuPart::findItemByTag(int32 tag) {
    return menuinterfaces::itemInterface(self()->findItemByTag(tag));
}

int32 UMenuItemInterfaces::MenuPart::countItems() {
    return self()->countItems();
}

IMenuItem* UMenuItemInterfaces::MenuPart::getItem(int32 index) {
    return menuinterfaces::itemInterface(self()->getItem(index));
}

int32 UMenuItemInterfaces::MenuPart::countLeaves() {
    // Leaf numbers differ from item numbers. With entry A, a submenu holding B and C, and entry D,
    // there are 3 items and 4 leaves; item 1 is the submenu, leaf 1 is B.
    return self()->countLeaves();
}

IMenuItem* UMenuItemInterfaces::MenuPart::getLeaf(int32 index) {
    return menuinterfaces::itemInterface(self()->getLeaf(index));
}

int32 UMenuItemInterfaces::MenuPart::getLeafIndex(IMenuItem* item) {
    UMenuItem* entry = menuinterfaces::toMenuItem(item);
    return entry ? self()->getLeafIndex(entry) : -1;
}

// Popup part.

tresult UMenuItemInterfaces::PopupPart::queryInterface(const TUID& iid, void** obj) {
    return owner->queryInterface(iid, obj);
}

uint32 UMenuItemInterfaces::PopupPart::addRef() {
    return owner->addRef();
}

uint32 UMenuItemInterfaces::PopupPart::release() {
    return owner->release();
}

tresult UMenuItemInterfaces::PopupPart::popup(int32 x, int32 y, int32 checkIndex, int32* outTag,
                                              int32 defaultTag) {
    // The chosen entry is selected (no entry output), so its target hears the choice.
    const int32 chosen =
        static_cast<UMenu*>(owner)->popup(UPoint(x, y), checkIndex, outTag, defaultTag, nullptr, nullptr);
    // Choice 0 is a valid one, so the test is for a negative number: 0 gives kResultOk, -1 gives
    // kResultFalse.
    return chosen >= 0 ? kResultOk : kResultFalse;
}
