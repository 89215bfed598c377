// The preferences filed by path and name.
#include "sequencer/ui/preferences/gpreferencemanager.h"

#include "sequencer/ui/preferences/gpreference.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributes.h"

#include <vector>

// Made by the program only: a manager made by class name would take the process's place.
CMOBJECT_REGISTER_ABSTRACT(GPreferenceManager, CmObject, 0)

namespace {

GPreferenceManager* thePreferenceManager = nullptr;

std::vector<GPreferenceManager::CreationHook>& creationHooks() {
    static std::vector<GPreferenceManager::CreationHook> hooks;
    return hooks;
}

} // namespace

GPreferenceManager::GPreferenceManager() {
    if (thePreferenceManager) return;
    thePreferenceManager = this;
    for (CreationHook hook : creationHooks()) hook();
}

void GPreferenceManager::addCreationHook(CreationHook hook) {
    if (!hook) return;
    std::vector<CreationHook>& hooks = creationHooks();
    for (CreationHook known : hooks)
        if (known == hook) return;
    hooks.push_back(hook);
}

GPreferenceManager::~GPreferenceManager() {
    if (thePreferenceManager == this) thePreferenceManager = nullptr;
    for (Entry& entry : entries) entry.preference->release();
    entries.clear();
}

GPreferenceManager* GPreferenceManager::instance() {
    return thePreferenceManager;
}

bool GPreferenceManager::addPreference(GPreference* preference, const char16* path, const char8* name,
                                       int32 flags) {
    if (!preference) return false;
    if (!name || !name[0] || findPreference(path, name)) {
        preference->release();
        return false;
    }
    Entry entry{preference, String(path ? path : u""), String(name), flags};
    entries.push_back(entry);
    if (preference->loadsWhenAdded()) preference->load();
    return true;
}

GPreference* GPreferenceManager::findPreference(const char16* path, const char8* name) const {
    if (!name) return nullptr;
    const String wantedPath(path ? path : u"");
    for (const Entry& entry : entries) {
        if (entry.name == name && entry.path == wantedPath) return entry.preference;
    }
    return nullptr;
}

bool GPreferenceManager::removePreference(GPreference* preference) {
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->preference == preference) {
            GPreference* held = it->preference;
            entries.erase(it);
            held->release();
            return true;
        }
    }
    return false;
}

GPreference* GPreferenceManager::getPreferenceAt(int32 index) const {
    return index >= 0 && index < countPreferences() ? entries[size_t(index)].preference : nullptr;
}

const char16* GPreferenceManager::getPathAt(int32 index) const {
    return index >= 0 && index < countPreferences() ? entries[size_t(index)].path.text16() : nullptr;
}

const char8* GPreferenceManager::getNameAt(int32 index) const {
    return index >= 0 && index < countPreferences() ? entries[size_t(index)].name.text8() : nullptr;
}

int32 GPreferenceManager::getFlagsAt(int32 index) const {
    return index >= 0 && index < countPreferences() ? entries[size_t(index)].flags : 0;
}

bool GPreferenceManager::saveAll() {
    bool ok = true;
    for (Entry& entry : entries) {
        // At this point the program's state is the truth: what the dialog applied, or what the
        // program switched itself since (a menu switch). A value read at start-up must not be
        // stored over it.
        if (entry.preference->isTypeOf("GPreferenceValue"))
            static_cast<GPreferenceValue*>(entry.preference)->refresh();
        ok = entry.preference->save() && ok;
    }
    return ok;
}

bool GPreferenceManager::loadAll() {
    bool ok = true;
    for (Entry& entry : entries) ok = entry.preference->load() && ok;
    return ok;
}

void GPreferenceManager::storePreferences(FAttributes& attributes) {
    for (Entry& entry : entries)
        if (const char8* key = entry.preference->getStorageKey())
            attributes.storeObject(key, entry.preference);
}

void GPreferenceManager::restorePreferences(FAttributes& attributes) {
    for (Entry& entry : entries)
        if (const char8* key = entry.preference->getStorageKey())
            attributes.restoreObject(key, entry.preference);
}
