#include "sequencer/ui/commands/gcommandmanager.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandcategory.h"
#include "sequencer/ui/localization/ftranslator.h"

#include <atomic>
#include <cstring>

CMOBJECT_REGISTER(GCommandManager, CmObject, 0)

namespace {

std::atomic<GCommandManager::DispatchHook> dispatchHook{nullptr};

bool isBlank(const char8* text) {
    return !text || !*text;
}

// The process-wide manager exists from start-up on.
[[maybe_unused]] GCommandManager* const kMadeAtStartUp = GCommandManager::instance();

} // namespace

void GCommandManager::setDispatchHook(DispatchHook hook) {
    dispatchHook.store(hook);
}

GCommandManager::GCommandManager() {
    categories.setOwnership(CmContainer::kOwning);
    groups.setOwnership(CmContainer::kOwning);
}

GCommandManager::GCommandManager(const GCommandManager& other)
    : CmObject(other), categories(other.categories), groups(other.groups), flags(other.flags) {}

GCommandManager::~GCommandManager() {
    if (GAction::getDispatcher() == this) GAction::setDispatcher(nullptr);
}

GCommandManager* GCommandManager::instance() {
    static GCommandManager manager;
    static const bool registered = (GAction::setDispatcher(&manager), true);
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
        if (isBlank(row.category) || isBlank(row.name)) continue;
        const char16* title = nullptr;
        if (row.title)
            title = FTranslator::instance()->translate(WideLiteralCache::instance()->wideString(row.title));
        // A row of a known command only adds its key, and keys come with key bindings.
        if (findCommand(row.category, row.name)) continue;
        GCommand* added = addCommand(makeCommand(row.category, row.name, title, nullptr, row.group));
        if (added && !isBlank(row.group)) addToGroup(row.category, row.name, title, nullptr, row.group);
    }
}

GCommand* GCommandManager::registerCommand(const char8* category, const char8* name, const char16* title,
                                           const UKeyCode* key, const char8* group) {
    if (isBlank(category) || isBlank(name)) return nullptr;
    if (GCommand* existing = findCommand(category, name)) return existing;
    GCommand* added = addCommand(makeCommand(category, name, title, key, group));
    if (added && !isBlank(group)) addToGroup(category, name, title, key, group);
    return added;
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
    GCommand* command = entry ? entry->findCommand(name) : nullptr;
    if (!command) return;
    entry->removeCommand(command);
    notifyChangedLater(1);
}

bool GCommandManager::removeCategory(const char8* name) {
    if (GCommandCategory* entry = findCategory(name)) categories.removeObject(entry);
    return false;
}

void GCommandManager::removeAllCommands() {
    for (const CmLink* link = categories.getHead(); link; link = link->next)
        static_cast<GCommandCategory*>(link->object)->commands.removeAll();
    categories.removeAll();
    groups.removeAll();
}

bool GCommandManager::getKeyText(const char8*, const char8*, String&) const {
    return false;
}

int32 GCommandManager::dispatch(GCommand& command, int32 keyCode, bool execute) {
    DispatchHook hook = dispatchHook.load();
    return hook ? hook(command, keyCode, execute) : 0;
}

void GCommandManager::addCommandTarget(CmObject* target) {
    if (!target) return;
    for (CmObject* known : commandTargets)
        if (known == target) return;
    commandTargets.push_back(target);
}

void GCommandManager::removeCommandTarget(CmObject* target) {
    for (auto it = commandTargets.begin(); it != commandTargets.end(); ++it)
        if (*it == target) {
            commandTargets.erase(it);
            return;
        }
}

int32 GCommandManager::handleMessage(FMessage* message) {
    if (!message || !(message->isMessage("Interpret") || message->isMessage("CanInterpret")))
        return CmObject::handleMessage(message);
    // A target may remove itself or others while it answers: walk a copy, skipping the removed.
    const std::vector<CmObject*> snapshot = commandTargets;
    for (CmObject* target : snapshot) {
        bool present = false;
        for (CmObject* known : commandTargets)
            if (known == target) present = true;
        if (!present) continue;
        if (int32 answer = target->handleMessage(message)) return answer;
    }
    return 0;
}
