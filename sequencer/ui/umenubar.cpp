#include "sequencer/ui/umenubar.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/textfunctions.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/values/menus/umenu.h"

#include <algorithm>

CMOBJECT_REGISTER(UMenuBar, CmObject, 0)

namespace {

// The title without its mnemonic marks ("&File" reads "File").
String plainTitle(const String& title) {
    String plain;
    const char16* text = title.text16();
    for (int32 i = 0; text && text[i]; ++i)
        if (text[i] != u'&') plain.append(text[i]);
    return plain;
}

bool selectByKey(UMenu* menu, const UKeyCode& stroke) {
    for (int32 i = 0; i < menu->countItems(); ++i) {
        UMenuItem* item = menu->getItem(i);
        UKeyCode key;
        if (item->getKey(key)) {
            if (UKeyCode::isEqual(key, stroke)) {
                item->select();
                return true;
            }
        } else if (UMenu* sub = item->getSubMenu()) {
            if (selectByKey(sub, stroke)) return true;
        }
    }
    return false;
}

UMenuItem* findByCommand(UMenu* menu, int32 commandId) {
    for (int32 i = 0; i < menu->countItems(); ++i) {
        UMenuItem* item = menu->getItem(i);
        if (!item->isVisible()) continue;
        if (UMenu* sub = item->getSubMenu()) {
            if (UMenuItem* found = findByCommand(sub, commandId)) return found;
        } else if (item->getCommandId() == commandId) {
            return item;
        }
    }
    return nullptr;
}

bool containsMenu(UMenu* menu, const UMenu* wanted) {
    if (menu == wanted) return true;
    for (int32 i = 0; i < menu->countItems(); ++i)
        if (UMenu* sub = menu->getItem(i)->getSubMenu())
            if (containsMenu(sub, wanted)) return true;
    return false;
}

// Refreshes the enabled state of the menu's entries from their targets.
void refresh(UMenu* menu) {
    for (int32 i = 0; i < menu->countItems(); ++i) {
        UMenuItem* item = menu->getItem(i);
        if (item->getSubMenu()) continue;
        if (item->getTarget()) item->setEnabled(item->canSelect());
    }
}

} // namespace

UMenuBar::UMenuBar() {
    menus.reserve(10);
}

UMenuBar::UMenuBar(const UMenuBar& other)
    : CmObject(other), menus(other.menus), windowsMenu(other.windowsMenu), helpMenu(other.helpMenu),
      frameWindow(other.frameWindow), flags(other.flags) {
    for (UMenu* menu : menus) menu->addRef();
}

UMenuBar::~UMenuBar() {
    for (UMenu* menu : menus) menu->release();
}

bool UMenuBar::addMenu(UMenu* menu) {
    if (!menu || std::find(menus.begin(), menus.end(), menu) != menus.end()) return false;
    menus.push_back(menu);
    return true;
}

bool UMenuBar::setHelpMenu(UMenu* menu) {
    if (!addMenu(menu)) return false;
    helpMenu = menu;
    return true;
}

bool UMenuBar::removeMenu(UMenu* menu) {
    auto it = std::find(menus.begin(), menus.end(), menu);
    if (it == menus.end()) return false;
    menus.erase(it);
    if (helpMenu == menu) helpMenu = nullptr;
    if (windowsMenu == menu) windowsMenu = nullptr;
    return true;
}

UMenu* UMenuBar::getMenu(int32 index) const {
    if (index < 0 || index >= countMenus()) return nullptr;
    return menus[static_cast<size_t>(index)];
}

UMenu* UMenuBar::findMenuByName(const char8* name) const {
    if (!name) return nullptr;
    const String wanted(name);
    for (UMenu* menu : menus)
        if (plainTitle(menu->getTitle()).compare(wanted, String::kCaseInsensitive) == 0) return menu;
    return nullptr;
}

bool UMenuBar::attach(UWindow* window) {
    frameWindow = window;
    flags |= kBarAttached;
    return true;
}

bool UMenuBar::detach() {
    flags &= ~kBarAttached;
    return true;
}

bool UMenuBar::tidyAll() {
    return true;
}

bool UMenuBar::handleKey(const UKeyCode& key) {
    if ((flags & kBarNoNativeBar) && key.virtualKey == UKeyCode::kAlt && key.character == 0) return true;
    for (UMenu* menu : menus)
        if (selectByKey(menu, key)) return true;
    return false;
}

bool UMenuBar::handleCommand(int32 nativeMenuId, int32 commandId) {
    if (!isAttached() || nativeMenuId != 0) return false;
    for (UMenu* menu : menus) {
        if (!menu->isVisible()) continue;
        if (UMenuItem* item = findByCommand(menu, commandId)) {
            item->select();
            return true;
        }
    }
    return false;
}

bool UMenuBar::prepareMenu(void*, void* menuHandle) {
    // Until native menus exist, a drop-down's handle is its menu.
    auto* wanted = static_cast<const UMenu*>(menuHandle);
    if (!wanted) return false;
    for (UMenu* menu : menus)
        if (containsMenu(menu, wanted)) {
            refresh(const_cast<UMenu*>(wanted));
            return true;
        }
    return false;
}

void UMenuBar::addWindowEntry(UWindow* window) {
    if (!window || std::find(windowEntries.begin(), windowEntries.end(), window) != windowEntries.end())
        return;
    windowEntries.push_back(window);
}

void UMenuBar::removeWindowEntry(UWindow* window) {
    auto it = std::find(windowEntries.begin(), windowEntries.end(), window);
    if (it != windowEntries.end()) windowEntries.erase(it);
}

bool UMenuBar::updateWindowEntry(UWindow* window) {
    return std::find(windowEntries.begin(), windowEntries.end(), window) != windowEntries.end();
}

UWindow* UMenuBar::getWindowEntry(int32 index) const {
    if (index < 0 || index >= countWindowEntries()) return nullptr;
    return windowEntries[static_cast<size_t>(index)];
}
