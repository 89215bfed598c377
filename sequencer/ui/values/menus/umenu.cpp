#include "sequencer/ui/values/menus/umenu.h"

#include "sequencer/foundation/messages/fmessage.h"

namespace {

// Command ids start at 100 and are never given twice in a run, so that a late report of a
// destroyed item's id cannot reach another item.
int32 nextCommandId = 100;

int32 askTarget(UMenuItem* item, FObject* target, const char8* id) {
    CmObject* receiver = castToCmObject(target);
    if (!receiver) return 0;
    FMessage* message = new FMessage(id);
    message->setObject(UMenuItem::kItemAttribute, item, 0);
    message->setInt(UMenuItem::kTagAttribute, item->getTag());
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
    return (flags & kSeparator) != 0 || title == kSeparatorTitle;
}

bool UMenuItem::getKey(UKeyCode& out) const {
    if (key.isEmpty()) return false;
    out = key;
    return true;
}

bool UMenuItem::canSelect() {
    if (!target) return false;
    const int32 answer = askTarget(this, target, UMenuItem::kCanSelectMessage);
    if (answer == 100) return isEnabled();
    return answer == 1;
}

bool UMenuItem::select() {
    if (target) askTarget(this, target, UMenuItem::kSelectMessage);
    return true;
}

UMenuItem::~UMenuItem() {
    if (subMenu) subMenu->release();
}

void UMenuItem::setTitle(const ConstString& text) {
    title = text;
    if (title.length() > kMaxTitleLength) {
        title.remove(96);
        title.append(u"...");
    }
}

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

UMenuItem* UMenu::addItem(const ConstString& text, int32 itemTag, FObject* itemTarget,
                          const ConstString& iconName, int32 itemFlags) {
    auto* item = new UMenuItem(text, itemTag, itemTarget, itemFlags);
    item->setIcon(iconName);
    items.push_back(item);
    return item;
}

bool UMenu::insertItem(UMenuItem* item, int32 index) {
    if (!item) return false;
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
    for (UMenuItem* item : items)
        if (item->getSubMenu() && item->getSubMenu()->getTitle() == wanted) return item->getSubMenu();
    return nullptr;
}

UMenuItem* UMenu::getItem(int32 index, bool visibleOnly) const {
    if (index < 0) return nullptr;
    if (!visibleOnly) return index < countItems() ? items[size_t(index)] : nullptr;
    for (UMenuItem* item : items) {
        if (!item->isVisible()) continue;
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
    item->release();
    return true;
}

void UMenu::removeAllItems() {
    while (!items.empty()) removeItemAt(0);
}

UMenu* UMenu::subMenuOf(UMenuItem* item) {
    if (!item) return nullptr;
    if (item->getSubMenu()) return item->getSubMenu();
    if (item->isTypeOf("UMenu")) return static_cast<UMenu*>(item);
    return nullptr;
}

namespace {

// Walks the leaves depth first; visit answers true to stop. Answers true when it was stopped.
template <typename Visit> bool walkLeaves(const UMenu& menu, int32 depth, int32& index, Visit&& visit) {
    // Menus cannot hold themselves through the public operations, but a deep chain of submenus
    // must not exhaust the stack either.
    if (depth > 64) return false;
    for (int32 i = 0; i < menu.countItems(); i++) {
        UMenuItem* item = menu.getItem(i);
        if (UMenu* sub = UMenu::subMenuOf(item)) {
            if (walkLeaves(*sub, depth + 1, index, visit)) return true;
            continue;
        }
        if (visit(item, index)) return true;
        index++;
    }
    return false;
}

} // namespace

int32 UMenu::countLeaves() const {
    int32 count = 0;
    walkLeaves(*this, 0, count, [](UMenuItem*, int32) { return false; });
    return count;
}

UMenuItem* UMenu::getLeaf(int32 wanted) const {
    if (wanted < 0) return nullptr;
    UMenuItem* found = nullptr;
    int32 index = 0;
    walkLeaves(*this, 0, index, [&](UMenuItem* item, int32 at) {
        if (at != wanted) return false;
        found = item;
        return true;
    });
    return found;
}

int32 UMenu::getLeafIndex(const UMenuItem* wanted) const {
    int32 found = -1;
    int32 index = 0;
    walkLeaves(*this, 0, index, [&](UMenuItem* item, int32 at) {
        if (item != wanted) return false;
        found = at;
        return true;
    });
    return found;
}

bool UMenu::canSelect() {
    for (UMenuItem* item : items) {
        UMenu* sub = subMenuOf(item);
        if (sub && sub != item) {
            // A holder entry follows its submenu.
            if (sub->canSelect()) item->setEnabled(true);
            continue;
        }
        if (item->canSelect())
            item->setEnabled(true);
        else if (!sub)
            item->setEnabled(false);
    }
    setEnabled(!items.empty());
    return isEnabled();
}
