// The preferences a component filed, for the tests of the components: an installed manager that
// goes with the scope, and lookups by settings key and by folder path and title.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/preferences/gpreference.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"

#include <vector>

namespace testsupport {

// A manager installed while the scope lives (the previous one, if any, afterwards again).
class InstalledPreferenceManager {
public:
    InstalledPreferenceManager() : previous(GPreferenceManager::instance()) {
        manager = new GPreferenceManager;
        GPreferenceManager::install(manager);
    }
    ~InstalledPreferenceManager() {
        GPreferenceManager::install(previous);
        manager->release();
    }
    InstalledPreferenceManager(const InstalledPreferenceManager&) = delete;
    InstalledPreferenceManager& operator=(const InstalledPreferenceManager&) = delete;

    GPreferenceManager* operator->() const { return manager; }
    GPreferenceManager& operator*() const { return *manager; }
    GPreferenceManager* get() const { return manager; }

private:
    GPreferenceManager* previous;
    GPreferenceManager* manager;
};

// A new manager, installed; the manager uninstalls itself when it goes.
inline GPreferenceManager* installedManager() {
    auto* manager = new GPreferenceManager;
    GPreferenceManager::install(manager);
    return manager;
}

inline std::vector<GPreference*> filedPreferences(const GPreferenceManager& manager) {
    std::vector<GPreference*> all;
    manager.collectAll(all);
    return all;
}

inline int32 countFiled(const GPreferenceManager& manager) {
    return static_cast<int32>(filedPreferences(manager).size());
}

// The first preference kept under that settings key (and group, when one is given); null when
// none is.
inline GPreference* filedUnderKey(const GPreferenceManager& manager, const char8* key,
                                  const char8* group = nullptr) {
    for (GPreference* preference : filedPreferences(manager))
        if (preference->getKey() == key && (!group || preference->getGroup() == group)) return preference;
    return nullptr;
}

inline GPreferenceValue* valueUnderKey(const GPreferenceManager& manager, const char8* key,
                                       const char8* group = nullptr) {
    GPreference* found = filedUnderKey(manager, key, group);
    return found && found->isTypeOf("GPreferenceValue") ? static_cast<GPreferenceValue*>(found) : nullptr;
}

// The preference titled title in the folder of the English path ("Editing/Audio").
inline GPreference* filedAt(const GPreferenceManager& manager, const char16* englishPath,
                            const char16* title) {
    GPreferencePath path(englishPath);
    return manager.findPreference(path.add(title));
}

// The folder names above a filed preference, root first, "/" between them.
inline String folderOf(const GPreferenceManager& manager, const GPreference* preference) {
    const GTreeEntry* root = manager.getTree()->getRoot();
    std::vector<const GTreeEntry*> chain;
    // Depth first, looking for the entry that carries the preference.
    struct Walk {
        static bool find(const GTreeEntry* entry, const GPreference* wanted,
                         std::vector<const GTreeEntry*>& at) {
            for (GTreeEntry* sub = entry->getFirstSubEntry(); sub; sub = sub->getNextSibling()) {
                at.push_back(sub);
                if (sub->getObject() == wanted || find(sub, wanted, at)) return true;
                at.pop_back();
            }
            return false;
        }
    };
    String out;
    if (!Walk::find(root, preference, chain)) return out;
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        if (i > 0) out.append(u"/");
        out.append(GPreferenceManager::entryText(chain[i]));
    }
    return out;
}

} // namespace testsupport
