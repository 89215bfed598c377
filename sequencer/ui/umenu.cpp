/*
 * Implements menu items and the menus that hold them; a menu is itself an item, so it has a title,
 * a tag and a command id too. Choosing an item, or asking whether it can be chosen, becomes a
 * message to its borrowed target. A menu owns one reference on each of its items and releases it
 * on removal or in its destructor.
 */
#include "sequencer/ui/umenu.h"

#include "sequencer/foundation/messages/fmessage.h"

namespace {

// Command ids start at 100 and are never given twice in a run, so that a late report of a
// destroyed item's id cannot reach another item.
int32 nextCommandId = 100;

// Sends the target a message with the item and its tag and returns its answer; a target that is no
// CmObject counts as 0, not handled.
int32 askTarget(UMenuItem* item, FObject* target, const char8* id) {
    CmObject* receiver = castToCmObject(target);
    if (!receiver) return 0;
    FMessage* message = new FMessage(id);
    message->setObject("MenuItem", item, 0);
    message->setInt("Tag", item->getTag());
    const int32 answer = receiver->handleMessage(message);
    message->release();
    return answer;
}

} // namespace

UMenuItem::UMenuItem(const ConstString& text, int32 tag, FObject* target, int32 flags)
    : tag(tag), target(target), flags(flags), commandId(nextCommandId++) {
    setTitle(text);
}

bool UMenuItem::isSeparator() const {
    return (flags & kSeparator) != 0 || title == u"~-~";
}

// Without a key, out is left as it was.
bool UMenuItem::getKey(UKeyCode& out) const {
    if (key.isEmpty()) return false;
    out = key;
    return true;
}

bool UMenuItem::canSelect() {
    if (!target) return false;
    const int32 answer = askTarget(this, target, "MenuCanSelect");
    // 100 leaves the decision to the item's own enabled state; otherwise only 1 means yes.
    if (answer == 100) return isEnabled();
    return answer == 1;
}

bool UMenuItem::select() {
    if (target) askTarget(this, target, "MenuSelect");
    return true;
}

UMenuItem::~UMenuItem() {
    if (subMenu) subMenu->release();
}

void UMenuItem::setTitle(const ConstString& text) {
    title = text;
    // A title over the limit keeps its first 96 characters and gets three dots, 99 in all.
    if (title.length() > kMaxTitleLength) {
        title.remove(96);
        title.append(u"...");
    }
}

// Takes over the caller's reference on the new menu; the destructor releases it.
void UMenuItem::setSubMenu(UMenu* menu) {
    if (subMenu) subMenu->release();
    subMenu = menu;
}

UMenu::UMenu(const ConstString& text, int32 tag, const ConstString& iconName) : UMenuItem(text, tag) {
    icon = iconName;
}

UMenu::~UMenu() {
    for (UMenuItem* item : items) item->release();
}

// The menu keeps the new item's only reference, so the returned pointer is borrowed.
UMenuItem* UMenu::addItem(const ConstString& text, int32 itemTag, FObject* itemTarget,
                          const ConstString& iconName, int32 itemFlags) {
    auto* item = new UMenuItem(text, itemTag, itemTarget, itemFlags);
    item->setIcon(iconName);
    items.push_back(item);
    return item;
}

bool UMenu::insertItem(UMenuItem* item, int32 index) {
    if (!item) return false;
    // Any index outside the list appends, -1 and the current count included.
    if (index < 0 || index >= countItems())
        items.push_back(item);
    else
        items.insert(items.begin() + index, item);
    return true;
}

UMenuItem* UMenu::findItemByTag(int32 wanted) const {
    for (UMenuItem* item : items)
        if (item->getTag() == wanted) return item;
    return nullptr;
}

UMenu* UMenu::findSubMenu(const ConstString& wanted) const {
    // Compares the title of the submenu, not that of the item that holds it.
    for (UMenuItem* item : items)
        if (item->getSubMenu() && item->getSubMenu()->getTitle() == wanted) return item->getSubMenu();
    return nullptr;
}

UMenuItem* UMenu::getItem(int32 index, bool visibleOnly) const {
    if (index < 0) return nullptr;
    if (!visibleOnly) return index < countItems() ? items[size_t(index)] : nullptr;
    for (UMenuItem* item : items) {
        if (!item->isVisible()) continue;
        // The index counts down on visible items only: with the second of three items hidden,
        // index 1 gives the third.
        if (index-- == 0) return item;
    }
    return nullptr;
}

int32 UMenu::indexOfItem(const UMenuItem* item) const {
    for (size_t i = 0; i < items.size(); i++)
        if (items[i] == item) return static_cast<int32>(i);
    return -1;
}

bool UMenu::removeItem(UMenuItem* item) {
    return removeItemAt(indexOfItem(item));
}

bool UMenu::removeItemAt(int32 index) {
    if (index < 0 || index >= countItems()) return false;
    UMenuItem* item = items[size_t(index)];
    items.erase(items.begin() + index);
    // Released last, since this may destroy the item.
    item->release();
    return true;
}
