#include "sequencer/ui/commands/gcommandmanager.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/settings/fsettingsfile.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandcategory.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/window/core/icommandwindows.h"

#include <atomic>
#include <cstring>

CMOBJECT_REGISTER(GCommandManager, CmObject, 0)

namespace {

std::atomic<GCommandManager::DispatchHook> dispatchHook{nullptr};
GCommandManager::AlternateSetLoader alternateSetLoader = nullptr;

bool isBlankText(const char8* text) {
    return !text || !*text;
}

// The virtual keys of the bare modifier keys Shift, Ctrl and Alt.
constexpr uint8 kFirstModifierKey = 54;
constexpr uint8 kLastModifierKey = 56;

// The process-wide manager exists from start-up on.
[[maybe_unused]] GCommandManager* const kMadeAtStartUp = GCommandManager::instance();

} // namespace

void GCommandManager::setDispatchHook(DispatchHook hook) {
    dispatchHook.store(hook);
}

GCommandManager::DispatchHook GCommandManager::getDispatchHook() {
    return dispatchHook.load();
}

void GCommandManager::setAlternateSetLoader(AlternateSetLoader loader) {
    alternateSetLoader = loader;
}

GCommandManager::AlternateSetLoader GCommandManager::getAlternateSetLoader() {
    return alternateSetLoader;
}

GCommandManager::GCommandManager() {
    targets.setOwnership(CmContainer::kNotOwning);
    categories.setOwnership(CmContainer::kOwning);
    groups.setOwnership(CmContainer::kOwning);
    // The manager is its own first command target.
    targets.append(this);
}

GCommandManager::GCommandManager(const GCommandManager& other)
    : CmObject(other), categories(other.categories), groups(other.groups), flags(other.flags),
      keyBindings(other.keyBindings), keyCommandsFile(other.keyCommandsFile) {
    targets.setOwnership(CmContainer::kNotOwning);
    targets.append(this);
    for (const CmLink* link = other.targets.getHead(); link; link = link->next)
        if (link->object != &other) targets.append(link->object);
}

GCommandManager::~GCommandManager() {
    if (GAction::getDispatcher() == &dispatcher) GAction::setDispatcher(nullptr);
}

GCommandManager* GCommandManager::instance() {
    static GCommandManager manager;
    static const bool registered = (GAction::setDispatcher(manager.getDispatcher()), true);
    (void)registered;
    return &manager;
}

uint32 GCommandManager::addRef() {
    if (this == instance()) return 1;
    return CmObject::addRef();
}

uint32 GCommandManager::release() {
    if (this == instance()) return 1;
    return CmObject::release();
}

void GCommandManager::setLocked(bool state) {
    if (state)
        flags |= kLocked;
    else
        flags &= ~kLocked;
}

void GCommandManager::setMacrosEnabled(bool state) {
    if (state)
        flags |= kMacrosEnabled;
    else
        flags &= ~kMacrosEnabled;
}

GCommand* GCommandManager::makeCommand(const char8* category, const char8* name, const char16* title,
                                       const UKeyCode* key, const char8* group) {
    return new GCommand(category, name, title, key, group);
}

void GCommandManager::addToGroup(const char8* category, const char8* name, const char16* title,
                                 const UKeyCode* key, const char8* group) {
    GCommandCategory* entry = findCategory(group, &groups);
    if (!entry) {
        entry = new GCommandCategory(group);
        if (!groups.append(entry)) {
            entry->release();
            return;
        }
    }
    entry->addCommand(makeCommand(category, name, title, key, group));
}

void GCommandManager::registerCommands(const GCommandRow* rows, int32 count) {
    if (isLocked() || !rows || count <= 0) return;
    for (int32 i = 0; i < count; ++i) {
        const GCommandRow& row = rows[i];
        if (isBlankText(row.category) || isBlankText(row.name)) continue;
        const char16* title = nullptr;
        if (row.title)
            title = FTranslator::instance()->translate(WideLiteralCache::instance()->wideString(row.title));
        const UKeyCode key(static_cast<char16>(row.keyCharacter), row.virtualKey, row.modifiers);
        registerOne(row.category, row.name, title, &key, row.group);
    }
}

GCommand* GCommandManager::registerOne(const char8* category, const char8* name, const char16* title,
                                       const UKeyCode* key, const char8* group) {
    const bool withKey = key && !key->isEmpty();
    // A known command only takes the key as a further default key; title and group are ignored.
    if (GCommand* known = findCommand(category, name)) {
        if (withKey) {
            known->addDefaultKey(*key);
            bindKey(category, name, *key);
        }
        return known;
    }
    GCommand* added = addCommand(makeCommand(category, name, title, withKey ? key : nullptr, group));
    if (!added) return nullptr;
    if (!isBlankText(group)) addToGroup(category, name, title, withKey ? key : nullptr, group);
    // A key another command holds does not stay among the new command's defaults.
    if (withKey && !bindKey(category, name, *key)) added->removeDefaultKey(*key);
    return added;
}

GCommand* GCommandManager::registerCommand(const char8* category, const char8* name, const char16* title,
                                           const UKeyCode* key, const char8* group) {
    if (isBlankText(category) || isBlankText(name)) return nullptr;
    return registerOne(category, name, title, key, group);
}

GCommand* GCommandManager::addCommand(GCommand* command) {
    if (!command) return nullptr;
    if (isLocked()) {
        command->release();
        return nullptr;
    }
    const char8* categoryName = command->category.text8();
    if (!findCategory(categoryName)) addCategory(categoryName);
    GCommandCategory* category = findCategory(categoryName);
    if (!category) {
        command->release();
        return nullptr;
    }
    if (!category->addCommand(command)) return nullptr;
    takePendingKeys(command);
    notifyChangedLater(1);
    return command;
}

bool GCommandManager::addCategory(const char8* name) {
    if (isLocked()) return false;
    auto* category = new GCommandCategory(name);
    if (categories.append(category)) return true;
    category->release();
    return false;
}

GCommandCategory* GCommandManager::findCategory(const char8* name, const CmLinkedList* list) const {
    if (!name) return nullptr;
    for (const CmLink* link = (list ? list : &categories)->getHead(); link; link = link->next) {
        auto* category = static_cast<GCommandCategory*>(link->object);
        if (std::strcmp(category->name.text8(), name) == 0) return category;
    }
    return nullptr;
}

GCommand* GCommandManager::findCommand(const char8* category, const char8* name) const {
    GCommandCategory* entry = findCategory(category);
    return entry ? entry->findCommand(name) : nullptr;
}

bool GCommandManager::findGroupCommand(const char8* group, const char8* name, String& category) const {
    GCommandCategory* entry = findCategory(group, &groups);
    GCommand* command = entry ? entry->findCommand(name) : nullptr;
    if (!command) return false;
    category.assign(command->category);
    return true;
}

GCommand* GCommandManager::resolveCommand(const char8* categoryOrGroup, const char8* name) const {
    if (GCommand* command = findCommand(categoryOrGroup, name)) return command;
    String category;
    if (!findGroupCommand(categoryOrGroup, name, category)) return nullptr;
    return findCommand(category.text8(), name);
}

void GCommandManager::removeCommand(const char8* category, const char8* name) {
    GCommandCategory* entry = findCategory(category);
    if (GCommand* command = entry ? entry->findCommand(name) : nullptr) {
        removeKeyBindings(category, name);
        // No macro keeps a step of a command that goes.
        removeFromMacros(command);
        entry->removeCommand(command);
        notifyChangedLater(1);
    }
    if (category && std::strcmp(category, kMacroCategory) == 0) updateMacroMenus();
}

void GCommandManager::removeCategoryCommands(GCommandCategory* category) {
    for (const CmLink* link = category->commands.getHead(); link; link = link->next)
        removeFromMacros(static_cast<GCommand*>(link->object));
    category->commands.removeAll();
}

bool GCommandManager::removeCategory(const char8* name) {
    // The key bindings of its commands stay.
    if (GCommandCategory* entry = findCategory(name)) {
        removeCategoryCommands(entry);
        categories.removeObject(entry);
    }
    return false;
}

void GCommandManager::removeAllCommands() {
    keyBindings.clear();
    for (const CmLink* link = categories.getHead(); link; link = link->next)
        removeCategoryCommands(static_cast<GCommandCategory*>(link->object));
    categories.removeAll();
    groups.removeAll();
}

bool GCommandManager::getKeyText(const char8* category, const char8* name, String& text) const {
    std::vector<UKeyCode> keys;
    if (!getKeyCommands(category, name, keys)) return false;
    text.assign(u"(");
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i > 0) text.append(String(", "));
        String keyText;
        text.append(keys[i].toString(keyText));
    }
    text.append(u')');
    return true;
}

bool GCommandManager::bindKey(const char8* category, const char8* name, const UKeyCode& key) {
    if (isBlankText(category) || isBlankText(name) || key.isEmpty()) return false;
    for (const KeyBinding& binding : keyBindings)
        if (UKeyCode::isEqual(binding.key, key)) return false;
    keyBindings.push_back({category, name, key});
    return true;
}

bool GCommandManager::getKeyCommands(const char8* category, const char8* name,
                                     std::vector<UKeyCode>& keys) const {
    if (!category || !name) return false;
    bool found = false;
    for (const KeyBinding& binding : keyBindings)
        if (binding.category == category && binding.name == name) {
            keys.push_back(binding.key);
            found = true;
        }
    return found;
}

int32 GCommandManager::countKeys(const char8* category, const char8* name) const {
    std::vector<UKeyCode> keys;
    getKeyCommands(category, name, keys);
    return static_cast<int32>(keys.size());
}

GCommand* GCommandManager::findCommandForKey(const UKeyCode& key) const {
    if (key.isEmpty()) return nullptr;
    for (const KeyBinding& binding : keyBindings)
        if (UKeyCode::isEqual(binding.key, key))
            return findCommand(binding.category.c_str(), binding.name.c_str());
    return nullptr;
}

bool GCommandManager::performKey(const UKeyCode& key) {
    // A modifier key on its own (Shift, Ctrl, Alt) never performs a command.
    if (key.character == 0 && key.virtualKey >= kFirstModifierKey && key.virtualKey <= kLastModifierKey)
        return false;
    GCommand* command = findCommandForKey(key);
    if (!command) return false;
    command->perform(packKey(key));
    return true;
}

void GCommandManager::removeKeyBindings(const char8* category, const char8* name) {
    if (!category || !name) return;
    for (auto it = keyBindings.begin(); it != keyBindings.end();)
        it = (it->category == category && it->name == name) ? keyBindings.erase(it) : it + 1;
}

int32 GCommandManager::packKey(const UKeyCode& key) {
    return static_cast<int32>(static_cast<uint32>(key.character) |
                              (static_cast<uint32>(key.virtualKey) << 16) |
                              (static_cast<uint32>(key.modifiers) << 24));
}

UKeyCode GCommandManager::unpackKey(int64 code) {
    const auto bits = static_cast<uint32>(code);
    return UKeyCode(static_cast<char16>(bits & 0xffff), static_cast<uint8>((bits >> 16) & 0xff),
                    static_cast<uint8>(bits >> 24));
}

void GCommandManager::renameCommand(const char8* category, const char8* name, const char16* newName) {
    GCommand* command = findCommand(category, name);
    if (!command || !newName || !*newName) return;
    String narrow(newName);
    narrow.toMultiByte();
    renameKeyBindings(category, name, narrow.text8());
    command->name.assign(narrow);
    command->title.assign(newName);
    // Its menu items show its last key.
    std::vector<UKeyCode> keys;
    if (getKeyCommands(category, command->name.text8(), keys)) updateMenuShortcut(command, keys.back());
    notifyChangedLater(1);
}

namespace {

// A window's answer to the message; 0 without a window.
int32 askWindow(CmObject* window, FMessage* message) {
    return window ? window->handleMessage(message) : 0;
}

} // namespace

int32 GCommandManager::dispatch(FMessage* message) {
    if (!message) return 0;
    if (ICommandWindows* side = ICommandWindows::instance()) {
        // A window running a modal loop has the last word.
        if (CmObject* modal = side->findModalWindow()) return askWindow(modal, message);
        CmObject* popup = side->findWindowOfType(kPopupWindow);
        if (int32 answer = askWindow(popup, message)) return answer;
        CmObject* floating = side->findWindowOfType(kFloatingWindow);
        if (int32 answer = askWindow(floating, message)) return answer;
        CmObject* window = nullptr;
        if (side->getApplicationKind() == kActiveWindowApplicationKind) {
            window = side->getActiveWindow();
            if (!window) window = side->findWindowOfType(kChildWindow);
            if (window == popup || window == floating) window = nullptr;
        } else {
            window = side->findWindowOfType(kDocumentWindow);
        }
        if (int32 answer = askWindow(window, message)) return answer;
    }
    if (int32 answer = sendToTargets(message)) return answer;
    ICommandWindows* side = ICommandWindows::instance();
    return askWindow(side ? side->getApplication() : nullptr, message);
}

int32 GCommandManager::sendToTargets(FMessage* message) {
    if (!message) return 0;
    // A target may remove itself or others while it answers: walk a copy, skipping the removed.
    std::vector<CmObject*> snapshot;
    snapshot.reserve(static_cast<size_t>(targets.count()));
    for (const CmLink* link = targets.getHead(); link; link = link->next) snapshot.push_back(link->object);
    for (CmObject* target : snapshot) {
        if (!targets.containsIdentical(target)) continue;
        if (int32 answer = target->handleMessage(message)) return answer;
    }
    return 0;
}

bool GCommandManager::interpretForEditor(int32, FMessage* message) {
    CmObject* action = message ? message->getObject(GAction::kActionAttribute) : nullptr;
    if (!action) return false;
    FMessage probe(kEditorCanInterpretMessage);
    probe.setObject(GAction::kActionAttribute, action, 0);
    std::vector<CmObject*> snapshot;
    for (const CmLink* link = targets.getHead(); link; link = link->next) snapshot.push_back(link->object);
    for (CmObject* target : snapshot) {
        if (!targets.containsIdentical(target)) continue;
        if (target->handleMessage(&probe) > 0) return target->handleMessage(message) > 0;
    }
    return false;
}

void GCommandManager::addCommandTarget(CmObject* target) {
    if (!target || targets.containsIdentical(target)) return;
    targets.append(target);
}

void GCommandManager::removeCommandTarget(CmObject* target) {
    if (target) targets.removeObject(target);
}

int32 GCommandManager::handleMessage(FMessage* message) {
    if (!message) return 0;
    if (message->isMessage(GAction::kInterpretMessage) || message->isMessage(GAction::kCanInterpretMessage)) {
        auto* action = static_cast<GAction*>(message->getObject(GAction::kActionAttribute));
        if (!action || !action->isTypeOf("GAction")) return 0;
        if (!(action->getName() == kToggleAlternateKeyCommandsName)) return 0;
        if (message->isMessage(GAction::kCanInterpretMessage)) return 1;
        return alternateSetLoader && alternateSetLoader() ? 1 : -1;
    }
    if (message->isMessage(kPerformActionMessage)) {
        auto* action = static_cast<GAction*>(message->getObject(GAction::kActionAttribute));
        if (action && action->isTypeOf("GAction")) GAction::send(action, true);
        return 1;
    }
    return 0;
}

// --- key commands, macros, the key file ---

void GCommandManager::removeFromMacros(GCommand*) {}

void GCommandManager::updateMacroMenus() {}

void GCommandManager::updateMenuShortcut(GCommand*, const UKeyCode&) {}

void GCommandManager::takePendingKeys(GCommand*) {}

void GCommandManager::renameKeyBindings(const char8* category, const char8* name, const char8* newName) {
    if (!category || !name || !newName) return;
    for (KeyBinding& binding : keyBindings)
        if (binding.category == category && binding.name == name) binding.name = newName;
}

// ---- the user's key commands

bool GCommandManager::restoreKeyCommands() {
    if (!keyCommandsFile) return false;
    FAttributes tree;
    if (!loadSettingsTree(kKeyCommandsFile, kKeyCommandsRoot, &tree)) return false;
    return restoreKeyCommands(tree);
}

bool GCommandManager::storeKeyCommands() const {
    if (!keyCommandsFile) return false;
    FAttributes tree;
    storeKeyCommands(tree);
    return saveSettingsTree(kKeyCommandsFile, kKeyCommandsRoot, &tree, false);
}

void GCommandManager::storeKeyCommands(FAttributes& tree) const {
    tree.remove("Keys");
    for (const KeyBinding& binding : keyBindings) {
        auto* row = new FAttributes;
        row->setString8("Category", binding.category.c_str());
        row->setString8("Name", binding.name.c_str());
        row->setInt("Key", packKey(binding.key));
        tree.addToSubList("Keys", row);
    }
}

bool GCommandManager::restoreKeyCommands(FAttributes& tree) {
    struct Row {
        std::string category;
        std::string name;
        UKeyCode key;
    };
    std::vector<Row> rows;
    bool whole = true;
    const int32 stored = tree.getListCount("Keys");
    if (stored > kMaxStoredKeys) whole = false;
    const int32 count = stored < kMaxStoredKeys ? stored : kMaxStoredKeys;
    tree.rewindList("Keys");
    for (int32 i = 0; i < count; ++i) {
        FAttributes* row = tree.getNextFromSubList("Keys");
        if (!row) {
            whole = false;
            break;
        }
        String category;
        String name;
        int64 packed = 0;
        const bool complete = row->getString("Category", category) && row->getString("Name", name) &&
                              row->getInt("Key", packed) && packed >= 0 && packed <= 0xffffffffLL;
        row->release();
        if (!complete) {
            whole = false;
            continue;
        }
        const UKeyCode key = unpackKey(packed);
        if (key.isEmpty() || !findCommand(category.text8(), name.text8())) continue;
        rows.push_back({category.text8(), name.text8(), key});
    }
    // The commands the file names take exactly the file's keys; a key the file gives to one of
    // them leaves the command that had it by default.
    for (const Row& row : rows) removeKeyBindings(row.category.c_str(), row.name.c_str());
    for (const Row& row : rows) {
        for (auto it = keyBindings.begin(); it != keyBindings.end();)
            it = UKeyCode::isEqual(it->key, row.key) ? keyBindings.erase(it) : it + 1;
        keyBindings.push_back({row.category, row.name, row.key});
    }
    return whole;
}
