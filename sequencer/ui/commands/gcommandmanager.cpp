/*
 * Keeps the commands in categories, and again in groups, and routes action messages to whoever
 * interprets them. Registration goes through registerOne, which either gives a known command
 * another key or has addCommand file a new one under its category, made on demand. For messages,
 * dispatch asks the windows, then the registered targets, then the application, and stops at the
 * first answer that is not 0. The process-wide instance installs its dispatcher in GAction, which
 * is how performed commands get here. Removal must clear keys and macro steps before the owning
 * lists release a command.
 */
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
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/window/core/icommandwindows.h"

#include <atomic>
#include <cstring>
#include <vector>

CMOBJECT_REGISTER(GCommandManager, CmObject, 0)

namespace {

// While this is null, GCommand sends actions through GAction; once set, the hook takes over both
// performing and asking. It is atomic so that a reader on another thread gets either the old or
// the new pointer.
std::atomic<GCommandManager::DispatchHook> dispatchHook{nullptr};
GCommandManager::AlternateSetLoader alternateSetLoader = nullptr;

bool isBlankText(const char8* text) {
    return !text || !*text;
}

bool isMacroCategory(const char8* name) {
    return name && std::strcmp(name, GCommandManager::kMacroCategory) == 0;
}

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
    // Targets are not owned, so whoever adds one has to take it off with removeCommandTarget
    // before it is destroyed.
    targets.setOwnership(CmContainer::kNotOwning);
    categories.setOwnership(CmContainer::kOwning);
    groups.setOwnership(CmContainer::kOwning);
    initKeyLists(nullptr);
    // The manager is its own first command target.
    targets.append(this);
}

GCommandManager::GCommandManager(const GCommandManager& other)
    : CmObject(other), categories(other.categories), groups(other.groups), flags(other.flags) {
    // The lists of categories and groups are copied with their commands, but the targets are
    // shared.
    initKeyLists(&other);
    targets.setOwnership(CmContainer::kNotOwning);
    targets.append(this);
    // The original is left out because the copy has already put itself first; otherwise messages
    // sent to the copy would reach the original as well.
    for (const CmLink* link = other.targets.getHead(); link; link = link->next)
        if (link->object != &other) targets.append(link->object);
}

GCommandManager::~GCommandManager() {
    // Only the manager whose dispatcher is installed takes it out again, so the end of a copy does
    // not cut off the process-wide one.
    if (GAction::getDispatcher() == &dispatcher) GAction::setDispatcher(nullptr);
}

GCommandManager* GCommandManager::instance() {
    static GCommandManager manager;
    // A static initializer runs this once, after the manager is complete. It is not done in the
    // constructor, where a copy or a second manager would take over the dispatcher. The comma
    // expression merely supplies a value for the bool.
    static const bool registered = (GAction::setDispatcher(manager.getDispatcher()), true);
    (void)registered;
    return &manager;
}

uint32 GCommandManager::addRef() {
    // The process-wide manager is a static object and must not be deleted by a falling count, so
    // it is not counted and answers 1. The constructor must not count references on itself:
    // instance() would then be entered again while its static is still being built.
    if (this == instance()) return 1;
    return CmObject::addRef();
}

uint32 GCommandManager::release() {
    if (this == instance()) return 1;
    return CmObject::release();
}

// The lock stops new commands and categories from coming in. Removing and renaming do not look at
// it, and a known command can still get a further key through registerCommand.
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

// The group gets a command object of its own, made from the same data as the one in the category.
// It must not be the same object, because both lists own and release what they hold.
void GCommandManager::addToGroup(const char8* category, const char8* name, const char16* title,
                                 const UKeyCode* key, const char8* group) {
    GCommandCategory* entry = findCategory(group, &groups);
    if (!entry) {
        entry = new GCommandCategory(group);
        if (!groups.append(entry)) {
            // The list did not take the new group, so its reference is still held here and has to
            // be given back.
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
        // A row without category or name is skipped and the rest of the table is still registered.
        if (isBlankText(row.category) || isBlankText(row.name)) continue;
        const char16* title = nullptr;
        // A row without title passes null on, which makes the command translate its own name
        // instead.
        if (row.title)
            title = FTranslator::instance()->translate(WideLiteralCache::instance()->wideString(row.title));
        // The key is built even from a row of zeros; registerOne treats an empty key as no key.
        const UKeyCode key(static_cast<char16>(row.keyCharacter), row.virtualKey, row.modifiers);
        registerOne(row.category, row.name, title, &key, row.group);
    }
}

GCommand* GCommandManager::registerOne(const char8* category, const char8* name, const char16* title,
                                       const UKeyCode* key, const char8* group) {
    const bool withKey = key && !key->isEmpty();
    // A known command only takes the key as a further default key; title and group are ignored.
    if (GCommand* known = findCommand(category, name)) {
        // The key joins the defaults whether or not bindKey accepts it, unlike for a new command
        // below.
        if (withKey) {
            known->addDefaultKey(*key);
            bindKey(category, name, *key);
        }
        return known;
    }
    GCommand* added = addCommand(makeCommand(category, name, title, withKey ? key : nullptr, group));
    // addCommand has already released the command when it answers null, so there is nothing to
    // clean up here.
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

// Takes over the caller's reference in every case. The command is filed first, then its pending
// keys are applied by category and name, and then the change is announced. On null the command may
// already be gone, so callers must use the returned pointer and not the one they passed.
GCommand* GCommandManager::addCommand(GCommand* command) {
    if (!command) return nullptr;
    if (isLocked()) {
        command->release();
        return nullptr;
    }
    const char8* categoryName = command->category.text8();
    if (!findCategory(categoryName)) addCategory(categoryName);
    // addCategory answers only a bool, so a category just made has to be looked up again.
    GCommandCategory* category = findCategory(categoryName);
    if (!category) {
        command->release();
        return nullptr;
    }
    // No release here: the category has already released a command that it could not append.
    if (!category->addCommand(command)) return nullptr;
    applyPendingKeys(command->category.text8(), command->name.text8());
    notifyChangedLater(1);
    return command;
}

// Does not check whether the name is taken; addCommand looks first. Of two categories with the
// same name, findCategory finds the one nearer the head of the list.
bool GCommandManager::addCategory(const char8* name) {
    if (isLocked()) return false;
    auto* category = new GCommandCategory(name);
    if (categories.append(category)) return true;
    category->release();
    return false;
}

GCommandCategory* GCommandManager::findCategory(const char8* name, const CmLinkedList* list) const {
    if (!name) return nullptr;
    // A null list stands for the categories; the group methods pass &groups.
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
    // A group's command carries its real category, not the group's name, which is what leads back
    // to the command proper.
    category.assign(command->category);
    return true;
}

// A category is preferred to a group of the same name. A hit in a group is only a second object,
// so it is looked up again in its category, and the answer is null when the category no longer has
// that command.
GCommand* GCommandManager::resolveCommand(const char8* categoryOrGroup, const char8* name) const {
    if (GCommand* command = findCommand(categoryOrGroup, name)) return command;
    String category;
    if (!findGroupCommand(categoryOrGroup, name, category)) return nullptr;
    return findCommand(category.text8(), name);
}

void GCommandManager::removeCommand(const char8* category, const char8* name) {
    GCommandCategory* entry = findCategory(category);
    if (GCommand* command = entry ? entry->findCommand(name) : nullptr) {
        // Keys and macro steps go first, while the command still exists; removeCommand below
        // releases it. The category text is read once more after that, so it must not point into
        // the command's own strings.
        unbindKeys(category, name);
        // No macro keeps a step of a command that goes.
        removeFromMacros(command);
        entry->removeCommand(command);
        notifyChangedLater(1);
    }
    if (isMacroCategory(category)) updateMacroMenus();
}

// Two passes over the commands: removeAll releases them, and the macros need valid pointers to
// find their steps.
void GCommandManager::removeCategoryCommands(GCommandCategory* category) {
    for (const CmLink* link = category->commands.getHead(); link; link = link->next)
        removeFromMacros(static_cast<GCommand*>(link->object));
    category->commands.removeAll();
}

bool GCommandManager::removeCategory(const char8* name) {
    // The key entries of its commands stay.
    if (GCommandCategory* entry = findCategory(name)) {
        removeCategoryCommands(entry);
        categories.removeObject(entry);
        if (isMacroCategory(name)) updateMacroMenus();
    }
    return false;
}

void GCommandManager::removeAllCommands() {
    clearKeys();
    // Every command leaves the macros before any goes, so a macro held elsewhere keeps no step of
    // a command released here, whichever category comes first.
    for (const CmLink* link = categories.getHead(); link; link = link->next) {
        auto* category = static_cast<GCommandCategory*>(link->object);
        for (const CmLink* command = category->commands.getHead(); command; command = command->next)
            removeFromMacros(static_cast<GCommand*>(command->object));
    }
    // The lists are emptied one by one before the categories go, so a category that is still held
    // elsewhere does not keep its commands.
    for (const CmLink* link = categories.getHead(); link; link = link->next)
        static_cast<GCommandCategory*>(link->object)->commands.removeAll();
    categories.removeAll();
    groups.removeAll();
    updateMacroMenus();
}

void GCommandManager::renameCommand(const char8* category, const char8* name, const char16* newName) {
    GCommand* command = findCommand(category, name);
    // An empty new name is ignored, since a command without a name could not be registered either.
    if (!command || !newName || !*newName) return;
    String narrow(newName);
    narrow.toMultiByte();
    // The bindings are renamed while the old name is still intact: name may point into the
    // command's own string, which the next line overwrites. After that the new name is read back
    // from the command.
    renameKeyBindings(category, name, narrow.text8());
    command->name.assign(narrow);
    // The title takes the new name as given, in wide text and without translation.
    command->title.assign(newName);
    // Its menu items show its last key.
    UKeyCode last;
    if (getLastKey(category, command->name.text8(), last)) updateMenuShortcut(command, last);
    notifyChangedLater(1);
}

namespace {

// A window's answer to the message; 0 without a window.
int32 askWindow(CmObject* window, FMessage* message) {
    return window ? window->handleMessage(message) : 0;
}

} // namespace

// Answers below 0 count too: if the popup answers 0 and the floating window -1, the result is -1
// and nobody further down is asked. A caller thus sees a refusal as -1 and gets 0 only when nobody
// interpreted the message.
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
            // That window was already asked above and answered 0, so it is not asked a second
            // time.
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

namespace {

// The targets as they are now: a target may remove itself or others while it answers, so the
// walks go over a copy and skip the removed.
std::vector<CmObject*> snapshotOf(const CmLinkedList& targets) {
    // The copy holds plain pointers without references. An entry may be used only after
    // containsIdentical has found it still in the live list.
    std::vector<CmObject*> snapshot;
    snapshot.reserve(static_cast<size_t>(targets.count()));
    for (const CmLink* link = targets.getHead(); link; link = link->next) snapshot.push_back(link->object);
    return snapshot;
}

} // namespace

int32 GCommandManager::sendToTargets(FMessage* message) {
    if (!message) return 0;
    for (CmObject* target : snapshotOf(targets)) {
        // Tested just before the call, because an earlier target's answer may have removed and
        // destroyed this one. A target added during the walk is first asked with the next message.
        if (!targets.containsIdentical(target)) continue;
        if (int32 answer = target->handleMessage(message)) return answer;
    }
    return 0;
}

// Finds the interpreter with a probe that carries the same action. The first target to answer the
// probe above 0 gets the real message, and its answer is final: if it then refuses, the result is
// false and later targets are not tried.
bool GCommandManager::interpretForEditor(int32, FMessage* message) {
    CmObject* action = message ? message->getObject(GAction::kActionAttribute) : nullptr;
    if (!action) return false;
    FMessage probe(kEditorCanInterpretMessage);
    probe.setObject(GAction::kActionAttribute, action, 0);
    for (CmObject* target : snapshotOf(targets)) {
        if (!targets.containsIdentical(target)) continue;
        if (target->handleMessage(&probe) > 0) return target->handleMessage(message) > 0;
    }
    return false;
}

void GCommandManager::addCommandTarget(CmObject* target) {
    // A target listed twice would get a message twice whenever it answers 0.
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
        // The cast above is unchecked, so the type is tested before the action is used as one.
        if (!action || !action->isTypeOf("GAction")) return 0;
        // For other actions the 0 lets sendToTargets go on to the next target; the manager usually
        // stands first in the list.
        if (!(action->getName() == kToggleAlternateKeyCommandsName)) return 0;
        if (message->isMessage(GAction::kCanInterpretMessage)) return 1;
        // Without a loader, or when the loader fails, the action is refused with -1, which also
        // ends the dispatch.
        return alternateSetLoader && alternateSetLoader() ? 1 : -1;
    }
    // This is the action that GCommand::perform posted during the idle step. It now takes the
    // normal way through GAction::send, and its outcome is dropped, as perform has already
    // answered its caller.
    if (message->isMessage(kPerformActionMessage)) {
        auto* action = static_cast<GAction*>(message->getObject(GAction::kActionAttribute));
        if (action && action->isTypeOf("GAction")) GAction::send(action, true);
        return 1;
    }
    return 0;
}
