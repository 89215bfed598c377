// The command manager's key bindings, menu shortcuts and macros.

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/textfunctions.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandcategory.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/commands/gkeycommand.h"
#include "sequencer/ui/commands/gmacrocommand.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/values/menus/umenu.h"

#include <atomic>
#include <cstring>
#include <vector>

namespace {

std::atomic<GCommandManager::MenuCollector> menuCollector{nullptr};

// Shift, Ctrl or Alt pressed alone.
bool isBareModifierKey(const UKeyCode& key) {
    return key.virtualKey >= UKeyCode::kShiftKey && key.virtualKey <= UKeyCode::kAlt;
}

// A key as menus show it: a lower-case character upper-cased.
UKeyCode shownKey(const UKeyCode& key) {
    UKeyCode shown = key;
    shown.character = toUpper(shown.character);
    return shown;
}

// The macros of the manager's macro category, in order.
std::vector<GMacroCommand*> macrosOf(const GCommandManager& manager) {
    std::vector<GMacroCommand*> macros;
    GCommandCategory* category = manager.findCategory(GCommandManager::kMacroCategory);
    for (int32 i = 0; category && i < category->countCommands(); ++i)
        if (GCommand* command = category->getCommand(i); command && command->isTypeOf("GMacroCommand"))
            macros.push_back(static_cast<GMacroCommand*>(command));
    return macros;
}

// Walks every item of the menus (submenus too) and calls visit with each item that is no menu.
template <typename Visit> void forEachMenuItem(Visit visit) {
    GCommandManager::MenuCollector collect = menuCollector.load();
    if (!collect) return;
    CmLinkedList menus;
    collect(menus);
    std::vector<UMenu*> work;
    for (const CmLink* link = menus.getHead(); link; link = link->next)
        if (auto* menu = dynamic_cast<UMenu*>(link->object)) work.push_back(menu);
    for (size_t next = 0; next < work.size(); ++next) {
        UMenu* menu = work[next];
        for (int32 i = 0; i < menu->countItems(); ++i) {
            UMenuItem* item = menu->getItem(i);
            if (!item) continue;
            if (UMenu* sub = item->getSubMenu(); sub && sub != menu) {
                work.push_back(sub);
                continue;
            }
            visit(item);
        }
    }
}

} // namespace

void GCommandManager::initKeyLists(const GCommandManager* other) {
    keyCommands.setOwnership(CmContainer::kOwning);
    pendingKeys.setOwnership(CmContainer::kOwning);
    macroMenus.setOwnership(CmContainer::kNotOwning);
    if (!other) return;
    for (int32 i = 0; i < other->keyCommands.count(); ++i) keyCommands.add(other->keyCommands.at(i)->clone());
    for (const CmLink* link = other->pendingKeys.getHead(); link; link = link->next)
        pendingKeys.append(link->object->clone());
}

// ---- bindings

bool GCommandManager::bindKey(const char8* category, const char8* name, const UKeyCode& key) {
    if (isLocked()) return false;
    if (key.isEmpty()) return true;
    if (findKeyCommand(key)) return false;
    keyCommands.add(new GKeyCommand(category, name, key));
    return true;
}

GKeyCommand* GCommandManager::findKeyCommand(const UKeyCode& key) const {
    const int32 packed = GKeyCommand::packKey(key);
    if (packed == 0) return nullptr;
    for (int32 i = 0; i < keyCommands.count(); ++i) {
        auto* entry = static_cast<GKeyCommand*>(keyCommands.at(i));
        if (entry->getPackedKey() == packed) return entry;
    }
    return nullptr;
}

bool GCommandManager::unbindKey(const UKeyCode& key) {
    GKeyCommand* entry = findKeyCommand(key);
    return entry && keyCommands.removeIdentical(entry);
}

bool GCommandManager::findKeys(const char8* category, const char8* name, CmLinkedList& list) const {
    if (!category || !name) return false;
    GKeyCommand probe(category, name, UKeyCode());
    int32 index = keyCommands.indexOf(&probe);
    if (index < 0) return false;
    for (; index < keyCommands.count(); ++index) {
        CmObject* entry = keyCommands.at(index);
        if (!entry->isEqual(&probe)) break;
        list.append(entry);
    }
    return true;
}

bool GCommandManager::unbindKeys(const char8* category, const char8* name) {
    CmLinkedList found;
    if (!findKeys(category, name, found)) return false;
    for (const CmLink* link = found.getHead(); link; link = link->next)
        keyCommands.removeIdentical(link->object);
    return true;
}

bool GCommandManager::hasKeys(const char8* category, const char8* name) const {
    if (!category) return false;
    if (name) {
        CmLinkedList found;
        return findKeys(category, name, found);
    }
    for (int32 i = 0; i < keyCommands.count(); ++i)
        if (std::strcmp(static_cast<GKeyCommand*>(keyCommands.at(i))->getCategory().text8(), category) == 0)
            return true;
    return false;
}

bool GCommandManager::getLastKey(const char8* category, const char8* name, UKeyCode& key) const {
    CmLinkedList found;
    if (!findKeys(category, name, found)) return false;
    key = static_cast<GKeyCommand*>(found.getLast())->getKey();
    return true;
}

bool GCommandManager::clearKeys() {
    keyCommands.removeAll();
    pendingKeys.removeAll();
    return true;
}

bool GCommandManager::resetKeys() {
    clearKeys();
    for (const CmLink* link = categories.getHead(); link; link = link->next) {
        auto* category = static_cast<GCommandCategory*>(link->object);
        for (int32 i = 0; i < category->countCommands(); ++i) {
            GCommand* command = category->getCommand(i);
            for (int32 k = 0; k < command->getKeyCount(); ++k)
                bindKey(category->getName().text8(), command->getName().text8(), command->getKey(k));
        }
    }
    return true;
}

bool GCommandManager::getKeyText(const char8* category, const char8* name, String& text) const {
    CmLinkedList found;
    if (!findKeys(category, name, found)) return false;
    // The user's language once its key names are filled (at start-up), English before.
    const bool localized = !UKeyCode::getLocalizedKeyName(UKeyCode::kBackspace).isEmpty();
    text.assign(u"(");
    for (const CmLink* link = found.getHead(); link; link = link->next) {
        if (link != found.getHead()) text.append(String(u", "));
        String keyText;
        text.append(static_cast<GKeyCommand*>(link->object)->getKey().toString(keyText, localized));
    }
    text.append(u')');
    return true;
}

bool GCommandManager::takePendingKeys(const char8* category, const char8* name, CmLinkedList& list) const {
    bool found = false;
    for (const CmLink* link = pendingKeys.getHead(); link; link = link->next)
        if (static_cast<GKeyCommand*>(link->object)->isCommand(category, name)) {
            list.append(link->object);
            found = true;
        }
    return found;
}

void GCommandManager::applyPendingKeys(const char8* category, const char8* name) {
    CmLinkedList pending;
    if (!takePendingKeys(category, name, pending)) return;
    for (const CmLink* link = pending.getHead(); link; link = link->next) {
        auto* entry = static_cast<GKeyCommand*>(link->object);
        const UKeyCode key = entry->getKey();
        unbindKey(key);
        bindKey(category, name, key);
        pendingKeys.removeObject(entry); // releases it
    }
}

void GCommandManager::insertKeyCommand(GKeyCommand* entry) {
    unbindKey(entry->getKey());
    keyCommands.add(entry);
}

void GCommandManager::renameKeyBindings(const char8* category, const char8* name, const char8* newName) {
    CmLinkedList found;
    if (!newName || !findKeys(category, name, found)) return;
    // The new name may sort elsewhere: take the entries out, rename, and insert them again in
    // their binding order.
    for (const CmLink* link = found.getHead(); link; link = link->next) {
        link->object->addRef();
        keyCommands.removeIdentical(link->object);
    }
    for (const CmLink* link = found.getHead(); link; link = link->next) {
        static_cast<GKeyCommand*>(link->object)->setName(newName);
        keyCommands.add(link->object);
    }
}

bool GCommandManager::handleKey(const UKeyCode& key) {
    if (isBareModifierKey(key)) return false;
    GKeyCommand* entry = findKeyCommand(key);
    if (!entry) return false;
    GCommand* command = findCommand(entry->getCategory().text8(), entry->getName().text8());
    // A key whose command is gone is used up without effect.
    if (!command) return true;
    const int32 result = command->perform(static_cast<int32>(key.toInt()));
    if (result != 0) {
        if (UpdateHandler* updates = UpdateHandler::instance(true)) updates->deliverDeferedChanges(nullptr);
        return true;
    }
    return (key.modifiers & UKeyCode::kAlternate) != 0;
}

// ---- menu shortcuts

void GCommandManager::setMenuCollector(MenuCollector collector) {
    menuCollector.store(collector);
}

bool GCommandManager::getShownKey(const char8* category, const char8* name, UKeyCode& key) const {
    UKeyCode last;
    if (!getLastKey(category, name, last)) return false;
    key = shownKey(last);
    return true;
}

void GCommandManager::updateMenuShortcut(GCommand* command, const UKeyCode& key) {
    if (!command) return;
    const UKeyCode shown = shownKey(key);
    forEachMenuItem([&](UMenuItem* item) {
        if (item->getTarget() == static_cast<FObject*>(command)) item->setKey(shown);
    });
}

void GCommandManager::updateMenuShortcuts() {
    forEachMenuItem([&](UMenuItem* item) {
        // A target need not be a CmObject (any FObject may be one).
        auto* command = dynamic_cast<GCommand*>(item->getTarget());
        if (!command) return;
        UKeyCode key;
        getLastKey(command->getCategory().text8(), command->getName().text8(), key);
        item->setKey(shownKey(key));
    });
}

// ---- macros

void GCommandManager::removeFromMacros(GCommand* command) {
    if (!command) return;
    for (GMacroCommand* macro : macrosOf(*this))
        while (macro->removeCommand(command)) {
        }
}

GMacroCommand* GCommandManager::addMacro(const char8* name, const char16* title) {
    if (isLocked() || !areMacrosEnabled() || findCommand(kMacroCategory, name)) return nullptr;
    auto* macro = static_cast<GMacroCommand*>(addCommand(new GMacroCommand(name, title)));
    if (macro) updateMacroMenus();
    return macro;
}

UMenu* GCommandManager::createMacroMenu() {
    if (!areMacrosEnabled()) return nullptr;
    auto* menu = new UMenu(String(FTranslator::instance()->translate(u"Macros")));
    menu->setTag(kMacroMenuTag);
    macroMenus.append(menu);
    fillMacroMenu(menu);
    return menu;
}

bool GCommandManager::removeMacroMenu(UMenu* menu) {
    return menu && macroMenus.removeObject(menu);
}

void GCommandManager::updateMacroMenus() {
    // Also with macros off, when the menus are only emptied: they list their macros without
    // holding them, so no entry may outlive a macro that goes.
    for (const CmLink* link = macroMenus.getHead(); link; link = link->next)
        fillMacroMenu(static_cast<UMenu*>(link->object));
}

void GCommandManager::fillMacroMenu(UMenu* menu) {
    if (!menu) return;
    menu->removeAllItems();
    if (!areMacrosEnabled()) return;
    for (GMacroCommand* macro : macrosOf(*this)) {
        UMenuItem* item = menu->addItem(macro->getTitle(), -1, macro);
        UKeyCode key;
        if (item && getLastKey(kMacroCategory, macro->getName().text8(), key)) item->setKey(shownKey(key));
    }
}
