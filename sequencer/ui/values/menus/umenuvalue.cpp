#include "sequencer/ui/values/menus/umenuvalue.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/values/uvalueproxy.h"

#include <climits>

CMOBJECT_REGISTER(UMenuValue, UIntValue, 0)

namespace {

constexpr const char16* kNoChoiceText = u" - ";

// The first leaf carrying the tag, with its leaf index; null when none does.
UMenuItem* findLeafByTag(const UMenu& menu, int32 tag, int32* indexOut = nullptr) {
    const int32 count = menu.countLeaves();
    for (int32 i = 0; i < count; i++) {
        UMenuItem* leaf = menu.getLeaf(i);
        if (leaf && leaf->getTag() == tag) {
            if (indexOut) *indexOut = i;
            return leaf;
        }
    }
    return nullptr;
}

bool isSubMenu(UMenuItem* item) {
    return item->getSubMenu() || item->isTypeOf("UMenu");
}

} // namespace

UMenuValue::UMenuValue(UMenu* newMenu, int32 newMenuFlags) : UIntValue(0, 1), menuFlags(newMenuFlags) {
    setMenu(newMenu);
}

UMenuValue::UMenuValue(const UMenuValue& other)
    : UIntValue(other), menu(other.menu), menuFlags(other.menuFlags) {
    if (menu) menu->addRef();
}

UMenuValue::~UMenuValue() {
    if (menu) menu->release();
}

tresult UMenuValue::queryInterface(const TUID& id, void** obj) {
    if (id == IMenuValue::iid) {
        addRef();
        *obj = static_cast<IMenuValue*>(&menuValuePart);
        return kResultOk;
    }
    return UIntValue::queryInterface(id, obj);
}

IMenu* UMenuValue::MenuValuePart::getMenu() {
    return menuinterfaces::menuInterface(owner->getMenu());
}

void UMenuValue::setMenu(UMenu* newMenu) {
    if (newMenu) newMenu->addRef();
    if (menu) menu->release();
    menu = newMenu ? newMenu : new UMenu;
    menu->setFlags(menu->getFlags() | UMenuItem::kItemNoMnemonic);
    updateRange();
}

void UMenuValue::setTagMode(bool on) {
    menuFlags = on ? (menuFlags | kTagMode) : (menuFlags & ~kTagMode);
}

void UMenuValue::updateRange() {
    const int32 oldMin = min, oldMax = max, oldValue = value;
    if (isTagMode()) {
        // The value is left alone: any tag is a valid value.
        int32 lowest = INT32_MAX, highest = INT32_MIN;
        const int32 count = menu ? menu->countLeaves() : 0;
        for (int32 i = 0; i < count; i++) {
            const int32 tag = menu->getLeaf(i)->getTag();
            if (tag < lowest) lowest = tag;
            if (tag > highest) highest = tag;
        }
        if (count == 0) lowest = highest = 0;
        min = lowest;
        max = highest;
    } else {
        // A value above the new maximum stays: the menu may be filled again before the popup.
        min = 0;
        max = (menu ? menu->countLeaves() : 0) - 1;
        if (max >= min && value < min) value = min;
    }
    if (min != oldMin || max != oldMax || value != oldValue) notifyChanged(kChanged);
}

void UMenuValue::sendPopupMessage(const char8* id) {
    if (!(menuFlags & kPopupMessages) || !controller) return;
    auto* message = new FMessage(id);
    message->setObject(UValue::kValueAttribute, this, 0);
    controller->handleMessage(message);
    message->release();
    updateRange();
}

void UMenuValue::beforePopup() {
    sendPopupMessage("MenuValueBeforePopup");
    if ((menuFlags & kRefreshBeforePopup) && menu) menu->canSelect();
}

void UMenuValue::afterPopup() {
    sendPopupMessage("MenuValueAfterPopup");
}

int32 UMenuValue::limitValue(int32 newValue) const {
    if (isTagMode()) return newValue;
    return UIntValue::limitValue(newValue);
}

UMenuItem* UMenuValue::getChosenItem() const {
    if (!menu) return nullptr;
    if (!isTagMode()) return menu->getLeaf(value);
    // The menu's own entries win over those of its submenus. A submenu is never a choice (a
    // menu's tag reads 0, so a value of 0 would name the first submenu and show its title):
    // then the first leaf with the tag is.
    UMenuItem* item = menu->findItemByTag(value);
    if (!item || isSubMenu(item)) item = findLeafByTag(*menu, value);
    return item;
}

void UMenuValue::chooseLeaf(int32 index) {
    UMenuItem* leaf = menu ? menu->getLeaf(index) : nullptr;
    if (!leaf) return;
    plugSetValueEdited(isTagMode() ? leaf->getTag() : index);
}

int32 UMenuValue::chosenLeafIndex(bool& found) const {
    found = true;
    if (!isTagMode()) return value;
    UMenuItem* chosen = getChosenItem();
    found = chosen != nullptr;
    return chosen ? menu->getLeafIndex(chosen) : -1;
}

void UMenuValue::decrement() {
    if (!menu) return;
    bool found = false;
    const int32 index = chosenLeafIndex(found);
    if (!found) return;
    for (int32 i = index - 1; i >= 0; i--) {
        UMenuItem* leaf = menu->getLeaf(i);
        if (!leaf) return;
        if (!leaf->isSeparator()) return chooseLeaf(i);
    }
}

void UMenuValue::increment() {
    if (!menu) return;
    bool found = false;
    const int32 index = chosenLeafIndex(found);
    if (!found) return;
    // A value below the first leaf (-1, nothing chosen) starts before it.
    if (index < -1) return;
    const int32 count = menu->countLeaves();
    for (int32 i = index + 1; i < count; i++) {
        UMenuItem* leaf = menu->getLeaf(i);
        if (!leaf->isSeparator()) return chooseLeaf(i);
    }
}

void UMenuValue::toString(String& out) {
    if (textFromConverter(out)) return;
    if (!menu) return;
    UMenuItem* chosen = getChosenItem();
    if (chosen && !chosen->isSeparator())
        out = chosen->getTitle();
    else
        out = kNoChoiceText;
}

void UMenuValue::plugSetText(const char16* text) {
    if (textToConverter(text)) return;
    if (!menu || max == -1 || !text) return;
    const int32 count = menu->countLeaves();
    for (int32 i = 0; i < count; i++) {
        if (menu->getLeaf(i)->getTitle() == text) return chooseLeaf(i);
    }
}

UMenuValue* UMenuValue::asMenuValue(UValue* value) {
    if (!value) return nullptr;
    if (value->isTypeOf("UMenuValue")) return static_cast<UMenuValue*>(value);
    if (value->isTypeOf("UValueProxy")) {
        UValue* target = static_cast<UValueProxy*>(value)->getTarget();
        if (target && target->isTypeOf("UMenuValue")) return static_cast<UMenuValue*>(target);
    }
    return nullptr;
}

UMenu* UMenuValue::makeMenu(UValue* value, FObject* target, int32 columns, bool noCheck) {
    if (!value) return nullptr;
    if (UMenuValue* menuValue = asMenuValue(value)) {
        UMenu* own = menuValue->getMenu();
        if (!own) return nullptr;
        if (!noCheck) {
            // One check mark: the current choice's, none left over from an earlier popup.
            UMenuItem* chosen = menuValue->getChosenItem();
            const int32 count = own->countLeaves();
            for (int32 i = 0; i < count; i++) {
                UMenuItem* leaf = own->getLeaf(i);
                const int32 flags = leaf->getFlags() & ~UMenuItem::kItemChecked;
                leaf->setFlags(leaf == chosen ? flags | UMenuItem::kItemChecked : flags);
            }
        }
        own->addRef();
        return own;
    }

    auto* built = new UMenu;
    built->setFlags(UMenuItem::kItemNoMnemonic | (columns == 1 ? uint32(UMenuItem::kItemColumnBreak) : 0u));
    UValue::State saved;
    value->saveState(saved);
    const bool wasOff = value->hasFlag(UValue::kNotifyOff);
    value->enableNotification(false);
    const int32 remembered = value->getValue();
    const int64 first = value->getMin();
    const int64 last = value->getMax();
    String title;
    // In 64 bits, so that a range ending at the int32 limit ends too.
    for (int64 i = first; i <= last; i++) {
        value->setValue(static_cast<int32>(i));
        title.remove(0);
        value->toString(title);
        UMenuItem* item = built->addItem(title, static_cast<int32>(i), target);
        int32 flags = item->getFlags();
        if (!noCheck && value->getValue() == remembered) flags |= UMenuItem::kItemChecked;
        const int64 position = i - first;
        if (columns > 1 && position > 0 && position % columns == 0) flags |= UMenuItem::kItemColumnBreak;
        item->setFlags(flags);
    }
    const int32 count = built->countItems();
    if (count > 0) {
        for (UMenuItem* end : {built->getItem(0), built->getItem(count - 1)})
            if (end->getTitle() == UMenuItem::kSeparatorTitle)
                end->setFlags(end->getFlags() | UMenuItem::kItemHidden);
    }
    value->setValue(remembered);
    value->restoreState(saved);
    value->enableNotification(!wasOff);
    return built;
}

UMenuValue::PopupScope::PopupScope(UMenuValue* popupValue) : value(popupValue) {
    if (value) value->beforePopup();
}

UMenuValue::PopupScope::~PopupScope() {
    if (value) value->afterPopup();
}
