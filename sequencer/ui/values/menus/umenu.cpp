#include "sequencer/ui/values/menus/umenu.h"

#include "sequencer/base/containers/bitset.h"
#include "sequencer/base/strings/textfunctions.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/settings/flocale.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/values/menus/iplatformmenu.h"

#include <cstring>

namespace {

PlatformMenuMaker theMaker = nullptr;

// The command ids of the living entries: the lowest free one from 100 on.
IDSet& commandIds() {
    static IDSet ids(100, 256);
    return ids;
}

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

uint32 initialFlags(uint32 flags) {
    return (flags & UMenuItem::kItemStatic) ? flags : flags | UMenuItem::kItemEnabled;
}

// The text the mnemonic is taken from: the title, or in the East Asian languages its English
// form (the translation's key, else the command's name).
String mnemonicSource(UMenuItem* item, bool eastAsian) {
    if (!eastAsian) return item->getTitle();
    if (FTranslator* translator = FTranslator::instance())
        if (const char16* key = translator->findKey(item->getTitle().text16())) return String(key);
    FObject* target = item->getTarget();
    if (target && target->isTypeOf("GCommand")) return static_cast<GCommand*>(target)->getName();
    return String();
}

bool isAsciiLetterOrDigit(char16 c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Whether the menu or one above it keeps its entries' states as set.
bool staticFromAbove(const UMenu* menu) {
    for (const UMenuItem* at = menu; at; at = at->getParentMenu())
        if (at->hasFlag(UMenuItem::kItemStatic)) return true;
    return false;
}

// Walks the leaves depth first; visit answers true to stop. Answers true when it was stopped.
template <typename Visit> bool walkLeaves(const UMenu& menu, int32 depth, int32& index, Visit&& visit) {
    // Menus cannot hold themselves through the operations here, but a deep chain of submenus
    // must not exhaust the stack either.
    if (depth > 64) return false;
    for (int32 i = 0; i < menu.countItems(); i++) {
        UMenuItem* item = menu.getItem(i);
        if (UMenu* sub = item->getSubMenu()) {
            if (walkLeaves(*sub, depth + 1, index, visit)) return true;
            continue;
        }
        if (visit(item, index)) return true;
        index++;
    }
    return false;
}

// Whether the menu holds an entry that is shown and no submenu, through its submenus (shown or
// hidden).
bool hasShownLeaf(const UMenu& menu, int32 depth) {
    if (depth > 64) return false;
    for (int32 i = 0; i < menu.countItems(); ++i) {
        UMenuItem* item = menu.getItem(i);
        if (UMenu* sub = item->getSubMenu()) {
            if (hasShownLeaf(*sub, depth + 1)) return true;
        } else if (!item->isHidden()) {
            return true;
        }
    }
    return false;
}

// Hides or shows an entry as the clean-up does, the shown form following as `setHidden` has it.
void tidyVisibility(UMenuItem* item, bool hide) {
    if (item->hasFlag(UMenuItem::kItemFixedVisibility) || item->isHidden() == hide) return;
    item->setHidden(hide);
}

} // namespace

PlatformMenuMaker setPlatformMenuMaker(PlatformMenuMaker maker) {
    PlatformMenuMaker previous = theMaker;
    theMaker = maker;
    return previous;
}

IPlatformMenu* createPlatformMenu(CmObject* owner) {
    return theMaker && owner ? theMaker(owner) : nullptr;
}

// ---- UMenuItem ----

UMenuItem::UMenuItem(const ConstString& text, uint32 itemFlags, const ConstString& iconName)
    : flags(initialFlags(itemFlags)), commandId(commandIds().allocateId()), icon(iconName) {
    setTitle(text);
}

UMenuItem::UMenuItem(const UMenuItem& other, uint32 itemFlags)
    : CmObject(other), title(other.title), name(other.name), mnemonic(other.mnemonic), flags(itemFlags),
      commandId(commandIds().allocateId()), parent(other.parent), secondText(other.secondText) {
    takeLookOf(other);
}

UMenuItem::~UMenuItem() {
    if (iconImage) iconImage->release();
    if (attributes) attributes->release();
    commandIds().releaseId(commandId);
}

void UMenuItem::setIconImage(FObject* image) {
    if (image == iconImage) return;
    if (image) image->addRef();
    if (iconImage) iconImage->release();
    iconImage = image;
    updateNative(IPlatformMenu::kTitleChanged);
}

void UMenuItem::takeLookOf(const UMenuItem& other) {
    icon = other.icon;
    setIconImage(other.iconImage);
    if (attributes) attributes->release();
    attributes = other.attributes ? new FAttributes(*other.attributes) : nullptr;
}

FAttributes& UMenuItem::useAttributes() {
    if (!attributes) attributes = new FAttributes;
    return *attributes;
}

int64 UMenuItem::getProperty(const char8* key, int64 fallback) const {
    int64 value = 0;
    return attributes && attributes->getInt(key, value) ? value : fallback;
}

void UMenuItem::setTitle(const ConstString& text) {
    String next(text);
    if (next.length() > kMaxTitleLength) {
        next.remove(kMaxTitleLength - 4);
        next.append(u"...");
    }
    if (next == title) return;
    title = next;
    updateNative(IPlatformMenu::kTitleChanged);
}

void UMenuItem::setMnemonic(char16 character) {
    if (character == mnemonic) return;
    mnemonic = character;
    updateNative(IPlatformMenu::kMnemonicChanged);
}

void UMenuItem::setEnabled(bool enable) {
    if (!enable && hasFlag(kItemKeepEnabled) && !hasFlag(kMenuBarDisabled)) return;
    if (isEnabled() == enable) return;
    flags = enable ? flags | kItemEnabled : flags & ~kItemEnabled;
    updateNative(IPlatformMenu::kEnabledChanged);
}

void UMenuItem::setHidden(bool hide) {
    if (hasFlag(kItemFixedVisibility) || isHidden() == hide) return;
    flags = hide ? flags | kItemHidden : flags & ~kItemHidden;
    if (hasFlag(kItemInNativeMenu) && parent && parent->getNativeMenu() &&
        parent->getNativeMenu()->updateItem(this, IPlatformMenu::kVisibilityChanged))
        return;
    if (!parent) return;
    if (hide && hasFlag(kItemInNativeMenu))
        parent->removeNative(this);
    else if (!hide && !hasFlag(kItemInNativeMenu))
        parent->insertNative(this);
}

UMenu* UMenuItem::getParentMenu() const {
    return dynamic_cast<UMenu*>(parent);
}

int32 UMenuItem::getIndexInParent() const {
    UMenu* menu = getParentMenu();
    return menu ? menu->indexOf(this) : -1;
}

bool UMenuItem::updateNative(int32 change) {
    if (!hasFlag(kItemInNativeMenu) || !parent) return true;
    IPlatformMenu* native = parent->getNativeMenu();
    if (!native) return true;
    if (!native->updateItem(this, change)) return false;
    parent->nativeChanged();
    return true;
}

void UMenuItem::assignMnemonics(UMenuItem* const* entries, int32 count) {
    const bool eastAsian = FLocale::getLanguageTraits(FLocale::instance()->getLanguageIndex());
    bool used[256] = {};
    for (int32 i = 0; i < count; ++i) {
        UMenuItem* item = entries[i];
        if (!item) continue;
        const String source = mnemonicSource(item, eastAsian);
        const bool keep = item->hasFlag(kItemNoMnemonic);
        char16 found = 0;
        for (const char16* p = source.text16(); p && *p; ++p) {
            if (!isAsciiLetterOrDigit(*p)) continue;
            const char16 upper = toUpper(*p);
            if (used[upper]) continue;
            used[upper] = true;
            found = eastAsian ? upper : *p;
            break;
        }
        if (keep) continue;
        if (found != item->mnemonic) item->setMnemonic(found);
    }
}

// ---- UCommandMenuItem ----

UCommandMenuItem::UCommandMenuItem(const ConstString& text, int32 itemTag, FObject* itemTarget,
                                   const ConstString& iconName, uint32 itemFlags)
    : UMenuItem(text, itemFlags, iconName), target(itemTarget), tag(itemTag) {}

UCommandMenuItem::UCommandMenuItem(const UCommandMenuItem& other)
    : UMenuItem(other, other.flags & ~(kItemOwnsTarget | kItemInNativeMenu)), target(other.target),
      tag(other.tag), key(other.key) {}

UCommandMenuItem::~UCommandMenuItem() {
    if (hasFlag(kItemOwnsTarget) && target) target->release();
}

CmObject* UCommandMenuItem::clone() const {
    return new UCommandMenuItem(*this);
}

bool UCommandMenuItem::isSeparator() const {
    return title == kSeparatorTitle;
}

void UCommandMenuItem::setChecked(bool check) {
    if (isChecked() == check) return;
    flags = check ? flags | kItemChecked : flags & ~kItemChecked;
    updateNative(IPlatformMenu::kCheckedChanged);
}

bool UCommandMenuItem::setTarget(FObject* object, bool owned) {
    if (object != target) {
        if (hasFlag(kItemOwnsTarget) && target) target->release();
        target = object;
    }
    flags = owned ? flags | kItemOwnsTarget : flags & ~kItemOwnsTarget;
    return true;
}

void UCommandMenuItem::setKey(const UKeyCode& stroke) {
    if (stroke.character == key.character && stroke.virtualKey == key.virtualKey &&
        stroke.modifiers == key.modifiers)
        return;
    key = stroke;
    updateNative(IPlatformMenu::kKeyChanged);
}

bool UCommandMenuItem::getKey(UKeyCode& out) const {
    if (key.isEmpty()) return false;
    out = key;
    return true;
}

bool UCommandMenuItem::canSelect() {
    if (hasFlag(kItemStatic)) return isEnabled();
    if (!target) return false;
    // The entry of a disabled command is not offered, whoever could carry the command out; an
    // entry that does not follow its command's state (a command that cannot be disabled) asks the
    // target only.
    const bool keepsState = hasFlag(kItemCommandKeepsState);
    if (!keepsState && target->isTypeOf("GCommand") && !static_cast<GCommand*>(target)->isEnabled())
        return false;
    const int32 answer = askTarget(this, target, kCanSelectMessage);
    if (answer == kCanSelectKeepState) return isEnabled();
    return answer == kCanSelectEnabled;
}

bool UCommandMenuItem::select() {
    if (!target) return true;
    // The target may drop the menu that holds the entry.
    addRef();
    askTarget(this, target, kSelectMessage);
    release();
    return true;
}

// ---- UMenu ----

UMenu::UMenu(const ConstString& text, uint32 menuFlags, const ConstString& iconName)
    : UMenuItem(text, menuFlags, iconName) {
    items.reserve(10);
}

UMenu::~UMenu() {
    detachNative();
    for (UMenuItem* item : items) {
        if (item->getParent() == this) item->setParent(nullptr);
        item->release();
    }
}

CmObject* UMenu::clone() const {
    auto* copy = new UMenu(title, flags & ~kItemInNativeMenu, icon);
    copy->name = name;
    copy->mnemonic = mnemonic;
    copy->parent = parent;
    copy->secondText = secondText;
    copy->tag = tag;
    copy->takeLookOf(*this);
    copy->items = items;
    for (UMenuItem* item : copy->items) item->addRef();
    return copy;
}

bool UMenu::canSelect() {
    if (hasFlag(kMenuBarDisabled)) return false;
    if (!staticFromAbove(this)) {
        // An entry's handler may change the menu: walk a snapshot of held entries.
        std::vector<UMenuItem*> snapshot = items;
        for (UMenuItem* item : snapshot) item->addRef();
        for (UMenuItem* item : snapshot) {
            if (item->canSelect())
                item->setEnabled(true);
            else if (!item->getSubMenu())
                item->setEnabled(false);
        }
        for (UMenuItem* item : snapshot) item->release();
    }
    // A drop-down of a bar keeps its state; a menu in a menu is there while it has entries.
    if (getParentMenu() || !parent) setEnabled(!items.empty());
    return isEnabled();
}

void UMenu::attachNative() {
    if (nativeMenu) return;
    assignMnemonics();
    nativeMenu = createPlatformMenu(this);
    if (!nativeMenu) return;
    for (UMenuItem* item : items) {
        if (item->isHidden()) continue;
        item->attachNative();
        if (nativeMenu->insertItem(item, getNativePosition(item)))
            item->setFlags(item->getFlags() | kItemInNativeMenu);
    }
    nativeMenu->complete();
}

void UMenu::detachNative() {
    if (!nativeMenu) return;
    for (UMenuItem* item : items) {
        if (item->hasFlag(kItemInNativeMenu)) nativeMenu->removeItem(item);
        item->setFlags(item->getFlags() & ~kItemInNativeMenu);
        item->detachNative();
    }
    IPlatformMenu* native = nativeMenu;
    nativeMenu = nullptr;
    native->release();
}

int32 UMenu::getNativePosition(const UMenuItem* item) const {
    int32 position = 0;
    for (const UMenuItem* at : items) {
        if (at == item) return position;
        if (at->hasFlag(kItemInNativeMenu)) ++position;
    }
    return -1;
}

void UMenu::insertNative(UMenuItem* item) {
    if (!nativeMenu || !item) return;
    assignMnemonics();
    item->attachNative();
    if (nativeMenu->insertItem(item, getNativePosition(item)))
        item->setFlags(item->getFlags() | kItemInNativeMenu);
}

void UMenu::removeNative(UMenuItem* item) {
    if (!nativeMenu || !item || !item->hasFlag(kItemInNativeMenu)) return;
    if (nativeMenu->removeItem(item)) item->setFlags(item->getFlags() & ~kItemInNativeMenu);
    item->detachNative();
}

UMenuItem* UMenu::insertItem(UMenuItem* item, int32 index) {
    if (!item) return nullptr;
    if (UMenu* sub = item->getSubMenu()) {
        const uint32 subFlags = sub->getFlags() & ~kItemNoMnemonic;
        sub->setFlags(hasFlag(kItemNoMnemonic) ? subFlags | kItemNoMnemonic : subFlags);
    }
    if (index < 0 || index >= countItems())
        items.push_back(item);
    else
        items.insert(items.begin() + index, item);
    item->setParent(this);
    if (nativeMenu && !item->isHidden()) insertNative(item);
    return item;
}

UMenuItem* UMenu::addItem(const ConstString& text, int32 itemTag, FObject* itemTarget,
                          const ConstString& iconName, uint32 itemFlags) {
    return insertItem(-1, text, itemTag, itemTarget, iconName, itemFlags);
}

UMenuItem* UMenu::insertItem(int32 index, const ConstString& text, int32 itemTag, FObject* itemTarget,
                             const ConstString& iconName, uint32 itemFlags) {
    if (text.text16() == nullptr) return nullptr;
    return insertItem(new UCommandMenuItem(text, itemTag, itemTarget, iconName, itemFlags), index);
}

void UMenu::addItems(const char16* const titles[]) {
    for (int32 i = 0; titles && titles[i]; ++i) addItem(String(titles[i]), 0, nullptr);
}

UMenuItem* UMenu::insertCommandItem(const char8* category, const char8* commandName, const char16* itemTitle,
                                    int32 index, int32 itemTag, const ConstString& iconName) {
    GCommandManager* manager = GCommandManager::instance();
    GCommand* command = manager ? manager->registerCommand(category, commandName, itemTitle) : nullptr;
    if (!command) return nullptr;
    String shown = itemTitle && *itemTitle ? String(itemTitle) : command->getTitle();
    uint32 itemFlags = kItemFixedVisibility;
    if (command->isStandardCommand()) itemFlags = command->isVisible() ? 0u : uint32(kItemHidden);
    // A command that cannot be disabled is always offered; any other starts as its command is.
    if (!command->canBeDisabled()) itemFlags |= kItemCommandKeepsState;
    auto* item = new UCommandMenuItem(shown, itemTag, command, iconName, itemFlags);
    if (!item->hasFlag(kItemCommandKeepsState) && !command->isEnabled()) item->setEnabled(false);
    // The shortcut is the key bound last, as the manager puts it on existing items.
    UKeyCode key;
    if (manager->getLastKey(category, commandName, key)) {
        key.character = toUpper(key.character);
        item->setKey(key);
    }
    return insertItem(item, index);
}

bool UMenu::removeItem(UMenuItem* item) {
    const int32 index = indexOf(item);
    if (index >= 0) removeItemAt(index);
    return true;
}

bool UMenu::removeItemAt(int32 index) {
    if (index < 0 || index >= countItems()) return false;
    UMenuItem* item = items[size_t(index)];
    if (nativeMenu && item->hasFlag(kItemInNativeMenu)) {
        nativeMenu->removeItem(item);
        item->setFlags(item->getFlags() & ~kItemInNativeMenu);
        item->detachNative();
    }
    items.erase(items.begin() + index);
    if (item->getParent() == this) item->setParent(nullptr);
    item->release();
    return true;
}

void UMenu::removeAllItems() {
    while (!items.empty()) removeItemAt(0);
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

int32 UMenu::indexOf(const UMenuItem* item) const {
    for (size_t i = 0; i < items.size(); i++)
        if (items[i] == item) return static_cast<int32>(i);
    return -1;
}

UMenuItem* UMenu::findItemByTag(int32 wanted) const {
    for (UMenuItem* item : items)
        if (!item->isSeparator() && item->getTag() == wanted) return item;
    for (UMenuItem* item : items)
        if (UMenu* sub = item->getSubMenu())
            if (UMenuItem* found = sub->findItemByTag(wanted)) return found;
    return nullptr;
}

UMenuItem* UMenu::findItemByTitle(const ConstString& wanted) const {
    for (UMenuItem* item : items)
        if (item->getTitle() == wanted) return item;
    return nullptr;
}

UMenuItem* UMenu::findItemByName(const char8* wanted) const {
    if (!wanted) return nullptr;
    const String text(wanted);
    for (UMenuItem* item : items)
        if (item->getName().compare(text, String::kCaseInsensitive) == 0) return item;
    return nullptr;
}

UMenuItem* UMenu::findItemByCommandId(int32 id) const {
    for (UMenuItem* item : items) {
        if (item->getCommandId() == id) return item;
        if (UMenu* sub = item->getSubMenu())
            if (UMenuItem* found = sub->findItemByCommandId(id)) return found;
    }
    return nullptr;
}

UMenu* UMenu::findSubMenu(const ConstString& wanted) const {
    for (UMenuItem* item : items)
        if (UMenu* sub = item->getSubMenu())
            if (sub->getTitle() == wanted) return sub;
    return nullptr;
}

int32 UMenu::countAllItems() const {
    int32 count = countItems();
    for (UMenuItem* item : items)
        if (UMenu* sub = item->getSubMenu()) count += sub->countAllItems();
    return count;
}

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

void UMenu::assignMnemonics() {
    UMenuItem::assignMnemonics(items.data(), countItems());
}

bool UMenu::tidy() {
    if (hasFlag(kMenuNoTidy)) return false;
    for (UMenuItem* item : items) {
        UMenu* sub = item->getSubMenu();
        if (!sub) continue;
        if (!sub->hasFlag(kMenuNoTidy)) sub->tidy();
        if (!hasShownLeaf(*sub, 0) && !sub->isHidden() && !sub->hasFlag(kItemFixedVisibility))
            sub->setHidden(true);
    }
    UMenuItem* last = nullptr;
    for (UMenuItem* item : items) {
        if (item->isSeparator()) {
            if (item->isHidden()) {
                if (last && !last->isSeparator()) tidyVisibility(item, false);
            } else if (!last || last->isSeparator()) {
                tidyVisibility(item, true);
            }
        }
        if (!item->isHidden()) last = item;
    }
    if (last && last->isSeparator()) tidyVisibility(last, true);
    return true;
}

int32 UMenu::popup(const UPoint& where, int32 checkIndex, int32* outTag, int32 defaultTag,
                   UMenuItem** outItem, UView* view) {
    if (items.empty()) return -1;
    if (checkIndex != -1)
        if (UMenuItem* checked = getItem(checkIndex)) checked->setChecked(true);
    // A "MenuSelect" handler may drop the menu's holder.
    addRef();
    const bool built = nativeMenu == nullptr;
    if (built) attachNative();
    int32 result = -1;
    if (nativeMenu) {
        if (defaultTag != kNoDefaultTag) {
            UMenuItem* entry = findItemByTag(defaultTag);
            for (UMenu* menu = entry ? entry->getParentMenu() : nullptr; entry && menu;
                 entry = menu, menu = menu->getParentMenu()) {
                if (IPlatformMenu* native = menu->getNativeMenu())
                    native->setDefaultItem(menu->getNativePosition(entry));
                if (menu == this) break;
            }
        }
        if (UMenuItem* chosen = nativeMenu->popup(this, where, view)) {
            chosen->addRef();
            if (outTag) *outTag = chosen->getTag();
            result = getLeafIndex(chosen);
            if (outItem)
                *outItem = chosen;
            else
                chosen->select();
            chosen->release();
        }
    }
    if (built) detachNative();
    release();
    return result;
}

UMenu* UMenu::copy(uint32 menuFlags, int32 copyFlags, ItemFilter filter, void* context) {
    auto* result = new UMenu(title, menuFlags, icon);
    result->tag = tag;
    result->takeLookOf(*this);
    for (UMenuItem* item : items) {
        if (item->isHidden()) continue;
        if (UMenu* sub = item->getSubMenu()) {
            if (UMenu* subCopy = sub->copy(menuFlags, copyFlags, filter, context)) result->addItem(subCopy);
            continue;
        }
        if (filter && !filter(item, context)) continue;
        if ((copyFlags & kCopySelectable) && !item->canSelect()) continue;
        auto* entry =
            new UCommandMenuItem(item->getTitle(), item->getTag(), item->getTarget(), item->getIcon(), 0);
        entry->setIconImage(item->getIconImage());
        entry->setChecked(item->isChecked());
        UKeyCode key;
        if (item->getKey(key)) entry->setKey(key);
        result->addItem(entry);
    }
    if ((copyFlags & kCopyDropEmpty) && result->countItems() == 0) {
        result->release();
        return nullptr;
    }
    return result;
}

bool UMenu::collectTitles(std::vector<String>& list, int32 copyFlags, ItemFilter filter, void* context) {
    const size_t before = list.size();
    for (UMenuItem* item : items) {
        if (item->isHidden()) continue;
        if (UMenu* sub = item->getSubMenu()) {
            if ((copyFlags & kCopyDropEmpty) && sub->collectTitles(list, copyFlags, filter, context))
                list.push_back(sub->getTitle());
            continue;
        }
        if (filter && !filter(item, context)) continue;
        if ((copyFlags & kCopySelectable) && !item->canSelect()) continue;
        list.push_back(item->getTitle());
    }
    return list.size() > before;
}
