// The preference tree, its settings round trip, its presets and its key commands.
#include "sequencer/ui/preferences/gpreferencemanager.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/textsubstitution.h"
#include "sequencer/base/strings/translatedliteral.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/preferences/gpreference.h"
#include "sequencer/ui/preferences/ipreferenceviews.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/core/imainloop.h"

#include <vector>

// Holds the program's preferences in one tree and moves their values between the live objects, the
// settings pool and preset attribute sets. findEntry walks the tree by shown text, so an English
// path has to pass through GPreferencePath first to meet the translated folders. Bulk work
// flattens the tree with collectAll and then visits the preferences one by one. The settings pool
// comes in through two callbacks that look up the installed manager when they run. Key commands
// depend on order: addPreference names a command only while they are enabled, and handleMessage
// later finds the preference by that name.
CMOBJECT_REGISTER(GPreferenceManager, CmObject, 0)

TRANSLATED(GPreferenceManager::kActivatedText, "Activated: %s");
TRANSLATED(GPreferenceManager::kDeactivatedText, "Deactivated: %s");
TRANSLATED(GPreferenceManager::kChangedText, "Changed: %s");

namespace {

// Holds no reference. The destructor clears it when it names the object being destroyed, so the
// two settings callbacks find null instead of a stale pointer.
GPreferenceManager* installedManager = nullptr;

// The list is created on first use, so a hook can be added from another source file's static
// initialiser whatever the order of initialisation.
std::vector<GPreferenceManager::CreationHook>& creationHooks() {
    static std::vector<GPreferenceManager::CreationHook> hooks;
    return hooks;
}

// The settings pool's steps: after the file was read every preference takes its stored setting,
// before it is written every one writes its own.
bool restorePreferencesAfterLoad() {
    if (GPreferenceManager* manager = GPreferenceManager::instance()) manager->restoreAll();
    return true;
}

bool storePreferencesBeforeSave() {
    if (GPreferenceManager* manager = GPreferenceManager::instance()) manager->storeAll();
    return true;
}

// The comma expression runs both registrations while static data is initialised and then yields
// true; the constant's value itself tells nothing.
const bool settingsStepsRegistered = (FDefaultPool::addAfterLoadCallback(&restorePreferencesAfterLoad),
                                      FDefaultPool::addBeforeSaveCallback(&storePreferencesBeforeSave), true);

// Null stands for no entry, an entry without an object and an object of another class alike, so a
// findEntry result can be passed in unchecked. The class test has to come first, as static_cast
// checks nothing.
GPreference* preferenceOf(const GTreeEntry* entry) {
    CmObject* object = entry ? entry->getObject() : nullptr;
    return object && object->isTypeOf("GPreference") ? static_cast<GPreference*>(object) : nullptr;
}

// A preference comes before those below it, and the start entry itself is not reported. A root
// holding a folder with P1 and P2, followed by P3, gives P1, P2, P3.
void collectDepthFirst(const GTreeEntry* entry, std::vector<GPreference*>& out) {
    for (GTreeEntry* sub = entry->getFirstSubEntry(); sub; sub = sub->getNextSibling()) {
        if (GPreference* preference = preferenceOf(sub)) out.push_back(preference);
        collectDepthFirst(sub, out);
    }
}

// Keeps the entries rather than their objects, because storeAttributes reads the marks, which
// folders carry too.
void collectEntries(GTreeEntry* entry, std::vector<GTreeEntry*>& out) {
    for (GTreeEntry* sub = entry->getFirstSubEntry(); sub; sub = sub->getNextSibling()) {
        out.push_back(sub);
        collectEntries(sub, out);
    }
}

// The English key of a shown text, or the text itself.
String englishKey(const String& text) {
    if (FTranslator* translator = FTranslator::instance())
        if (const char16* found = translator->findKey(text.text16()); found && found[0]) return String(found);
    return text;
}

// Accepts null so that storeAttributes can pass every sub-entry through preferenceOf. A preference
// without a preset key is left out of the set.
void storePreference(FAttributes& attributes, GPreference* preference) {
    String key;
    if (preference && preference->getPresetKey(key)) attributes.storeObject(key.text8(), preference);
}

void notifyUser(const String& text) {
    if (IMainLoop* loop = IMainLoop::instance())
        loop->postPopupMessage(text.text16(), GPreferenceManager::kNotificationDuration);
}

} // namespace

//------------------------------------------------------------------------------------------------
// GPreferencePath

GPreferencePath::GPreferencePath(const char16* englishPath) {
    // A null path leaves no names; elements then yields only the closing null, which findEntry
    // takes as the root.
    if (!englishPath) return;
    const FTranslator* translator = FTranslator::instance();
    const char16* start = englishPath;
    // The end of the text counts as a separator, so the last name is taken before the loop breaks.
    // "Editing/Audio" is cut at 7 and at 13, giving 7 characters from 0 and 5 from 8.
    for (const char16* at = englishPath;; ++at) {
        if (*at != u'/' && *at != 0) continue;
        // Empty pieces are dropped: "/A//B/" gives just A and B.
        if (at > start) {
            const String english(start, static_cast<int32>(at - start), false);
            // A name without a translation is kept in English, so the path still has an element at
            // that depth.
            const char16* shown = translator ? translator->translate(english.text16()) : nullptr;
            names.emplace_back(shown && shown[0] ? String(shown) : english);
        }
        if (*at == 0) break;
        start = at + 1;
    }
}

// Null becomes an empty name that still counts as a path element, unlike an empty piece in the
// constructor.
GPreferencePath& GPreferencePath::add(const char16* shownName) {
    names.emplace_back(shownName ? shownName : u"");
    return *this;
}

const char16** GPreferencePath::elements() {
    // Rebuilt on each call, because the pointers lead into the strings of names and add may move
    // those. The returned array holds until the next call of add or elements, or until the path
    // object goes.
    pointers.clear();
    for (const String& name : names) pointers.push_back(name.text16());
    pointers.push_back(nullptr);
    return pointers.data();
}

//------------------------------------------------------------------------------------------------
// GPreferenceManager

GPreferenceManager::GPreferenceManager() : tree(new GTree(kTreeName, nullptr, GTree::kOwnsObjects)) {
    (void)settingsStepsRegistered;
}

// keyCommandsEnabled starts off because the copy is not a command target, and the destructor goes
// by that flag. restored is not taken over either, so the copy's storeAll writes nothing until its
// own restoreAll ran.
GPreferenceManager::GPreferenceManager(const GPreferenceManager& other)
    : CmObject(other), tree(other.tree), presetsEnabled(other.presetsEnabled),
      storeMarkedOnly(other.storeMarkedOnly), keyCommandsEnabled(false) {
    tree->addRef();
}

GPreferenceManager::~GPreferenceManager() {
    // The comparison matters for copies: one that goes leaves the installed manager in place.
    if (installedManager == this) installedManager = nullptr;
    if (keyCommandsEnabled)
        if (GCommandManager* commands = GCommandManager::instance()) commands->removeCommandTarget(this);
    // Drops only this manager's reference; a copy may still share the tree.
    tree->release();
}

GPreferenceManager* GPreferenceManager::instance() {
    return installedManager;
}

void GPreferenceManager::install(GPreferenceManager* manager) {
    installedManager = manager;
    if (!manager) return;
    // The pointer is already set, so a hook can file its preferences through instance. Hooks run
    // again at each install of a manager.
    for (CreationHook hook : creationHooks()) hook();
}

// Only remembers the hook: one added while a manager is installed is first called at the next
// install.
void GPreferenceManager::addCreationHook(CreationHook hook) {
    if (!hook) return;
    std::vector<CreationHook>& hooks = creationHooks();
    for (CreationHook known : hooks)
        if (known == hook) return;
    hooks.push_back(hook);
}

// The result refers to the preference's or the entry's own string and lives no longer than that.
// entry must not be null.
const String& GPreferenceManager::entryText(const GTreeEntry* entry) {
    if (const GPreference* preference = preferenceOf(entry)) return preference->getTitle();
    return entry->getOwnName();
}

GTreeEntry* GPreferenceManager::findEntry(const char16** path, bool create) const {
    GTreeEntry* current = tree->getRoot();
    if (!path) return current;
    for (const char16** element = path; *element; ++element) {
        GTreeEntry* match = nullptr;
        for (GTreeEntry* sub = current->getFirstSubEntry(); sub; sub = sub->getNextSibling()) {
            // Compares the shown text, the title for a preference. Among siblings with the same
            // text the first one wins.
            if (entryText(sub) == *element) {
                match = sub;
                break;
            }
        }
        if (!match) {
            if (!create) return nullptr;
            // An entry made here has a name but no object, which is what makes it a folder to
            // preferenceOf. With only "Editing" present, the path "Editing", "Audio" adds the
            // second below the first.
            match = tree->addEntry(current, *element, -1);
            if (!match) return nullptr;
        }
        current = match;
    }
    return current;
}

GPreference* GPreferenceManager::findPreference(const char16** path) const {
    return preferenceOf(findEntry(path, false));
}

bool GPreferenceManager::collectPreferences(const char16** path, std::vector<GPreference*>& out) const {
    if (const GTreeEntry* entry = findEntry(path, false))
        for (GTreeEntry* sub = entry->getFirstSubEntry(); sub; sub = sub->getNextSibling())
            if (GPreference* preference = preferenceOf(sub)) out.push_back(preference);
    return !out.empty();
}

void GPreferenceManager::collectAll(std::vector<GPreference*>& out) const {
    collectDepthFirst(tree->getRoot(), out);
}

bool GPreferenceManager::addPreference(GPreference* preference, const char16** path, const char8* sortKey,
                                       bool noKeyCommand) {
    if (!preference) return false;
    GTreeEntry* parent = findEntry(path, true);
    if (!parent) {
        // The tree has not taken the preference yet, so the caller's reference is dropped here.
        preference->release();
        return false;
    }
    // Runs before addEntry, which takes over the reference: if that fails, the preference may be
    // gone. The parent is needed because its name is the first half of the command's name.
    if (keyCommandsEnabled && !noKeyCommand && preference->isTypeOf("GPreferenceValue")) {
        auto* valuePreference = static_cast<GPreferenceValue*>(preference);
        const int32 kind = valuePreference->getControlKind();
        if (kind == GPreferenceValue::kCheckBox || kind == GPreferenceValue::kOptionMenu)
            registerKeyCommand(valuePreference, parent);
    }
    // The tree takes over the caller's reference, also when it cannot add the entry.
    GTreeEntry* entry = tree->addEntry(parent, preference, preference->getTitle().text16(), -1);
    if (!entry) return false;
    // A value preference has no page of its own. The cleared flag also makes storeAttributes pass
    // over it as an entry and reach it through its folder.
    if (preference->isValuePreference()) entry->setFlag(GTreeEntry::kExpandable, false);
    if (sortKey) preference->setSortKey(sortKey);
    // Filed after the settings were read (a device made later): it takes its stored setting now,
    // as the others did when the file was read.
    if (FDefaultPool* pool = FDefaultPool::instance(); pool && pool->isLoaded()) preference->restore();
    return true;
}

bool GPreferenceManager::removePreference(GPreference* preference) {
    return preference && tree->removeObject(preference);
}

// Builds two texts: the name from English keys, which identifies the command in any language, and
// the title from the shown texts. Keys "Editing" and "Snap" give the name "Editing - Snap",
// whatever the title reads.
void GPreferenceManager::registerKeyCommand(GPreferenceValue* preference, const GTreeEntry* parent) {
    const String& folder = entryText(parent);
    String name = englishKey(folder);
    name.append(u" - ");
    name.append(englishKey(preference->getTitle()));
    preference->setCommandName(name.text16());
    String title(folder);
    title.append(u" - ");
    title.append(preference->getTitle());
    if (GCommandManager* commands = GCommandManager::instance())
        commands->registerCommand(kCommandCategory, name.text8(), title.text16());
}

void GPreferenceManager::restoreAll() {
    // Set even when the tree is still empty, since preferences filed after the pool was loaded are
    // restored by addPreference.
    restored = true;
    std::vector<GPreference*> all;
    collectAll(all);
    for (GPreference* preference : all) preference->restore();
}

void GPreferenceManager::storeAll() {
    if (!restored) return;
    std::vector<GPreference*> all;
    collectAll(all);
    for (GPreference* preference : all) preference->store();
}

void GPreferenceManager::setKeyCommandsEnabled(bool state) {
    // Returning on an unchanged state keeps the manager from being added twice as a command
    // target.
    if (state == keyCommandsEnabled) return;
    keyCommandsEnabled = state;
    GCommandManager* commands = GCommandManager::instance();
    if (!commands) return;
    if (state)
        commands->addCommandTarget(this);
    else
        commands->removeCommandTarget(this);
}

bool GPreferenceManager::showEditor(const char16* pageName) {
    IPreferenceViews* views = IPreferenceViews::instance();
    return views && views->runEditor(*this, pageName);
}

bool GPreferenceManager::storeAttributes(FAttributes& attributes) {
    if (!storeMarkedOnly) {
        std::vector<GPreference*> all;
        collectAll(all);
        for (GPreference* preference : all) storePreference(attributes, preference);
        return true;
    }
    std::vector<GTreeEntry*> entries;
    collectEntries(tree->getRoot(), entries);
    for (GTreeEntry* entry : entries) {
        // Value preferences are not expandable and are skipped here, even if marked.
        if (!entry->isExpandable() || !entry->hasFlag(GTreeEntry::kMark)) continue;
        // A marked page preference stores itself alone; the entries below it need marks of their
        // own.
        if (GPreference* own = preferenceOf(entry)) {
            storePreference(attributes, own);
            continue;
        }
        // A marked folder stores its direct preferences. With values A and B and a subfolder C, A
        // and B are stored, while the contents of C wait for a mark on C.
        for (GTreeEntry* sub = entry->getFirstSubEntry(); sub; sub = sub->getNextSibling())
            storePreference(attributes, preferenceOf(sub));
    }
    return true;
}

// Does not look at storeMarkedOnly: a preset made from marked pages lacks the other keys, and
// those preferences keep their values.
bool GPreferenceManager::restoreAttributes(FAttributes& attributes) {
    std::vector<GPreference*> all;
    collectAll(all);
    for (GPreference* preference : all) {
        String key;
        if (!preference->getPresetKey(key)) continue;
        // Only a nested set is read back; anything else stored under the key is left alone.
        if (!attributes.getAttributes(key.text8())) continue;
        // The touched flag is what makes the dialog's applyTouched apply the restored preference.
        if (attributes.restoreObject(key.text8(), preference)) preference->setTouched(true);
    }
    return true;
}

int32 GPreferenceManager::handleMessage(FMessage* message) {
    if (!message) return 0;
    const bool interpret = message->isMessage(GAction::kInterpretMessage);
    if (!interpret && !message->isMessage(GAction::kCanInterpretMessage)) return 0;
    CmObject* object = message->getObject(GAction::kActionAttribute);
    if (!object || !object->isTypeOf("GAction")) return 0;
    auto* action = static_cast<GAction*>(object);
    if (!(action->getCategory() == kCommandCategory)) return 0;
    // The query is answered by category alone, without looking for the preference.
    if (!interpret) return 1;
    const String actionName(action->getName());
    std::vector<GPreference*> all;
    collectAll(all);
    GPreferenceValue* found = nullptr;
    for (GPreference* preference : all) {
        if (!preference->isTypeOf("GPreferenceValue")) continue;
        auto* candidate = static_cast<GPreferenceValue*>(preference);
        // Matches the English name set by registerKeyCommand; the first match in depth-first order
        // is used.
        if (candidate->getCommandName() == actionName) {
            found = candidate;
            break;
        }
    }
    if (!found) {
        notifyUser(withText(FTranslatedString::get(kChangedText), action->getTitle()));
        return 0;
    }
    const int32 state = found->step();
    // While the dialog shows the preference the command changes nothing, and still counts.
    if (state < 0) return 1;
    if (found->getControlKind() == GPreferenceValue::kCheckBox) {
        // A non-zero state counts as on: for the title "Editing - Snap" the user reads "Activated:
        // Editing - Snap".
        FTranslatedString& text = state ? kActivatedText : kDeactivatedText;
        notifyUser(withText(FTranslatedString::get(text), action->getTitle()));
    } else {
        String text(action->getTitle());
        text.append(u": ");
        String entry;
        // Read after step, so the text names the entry the value holds now.
        found->getValue()->toString(entry);
        text.append(entry);
        notifyUser(text);
    }
    return 1;
}
