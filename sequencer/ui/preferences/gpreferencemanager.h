// `GPreferenceManager`: the preferences the preferences dialog shows, each filed under a path of
// translated page names and a name. Components register theirs at start-up, and only when a
// manager exists: the program makes one, and `instance` answers null until then.
//
// A preference is loaded from the settings when it is added, so the program's flags take their
// stored state at once; a page that reads a settings file of its own is loaded by `loadAll`. Main thread
// only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

#include <vector>

class FAttributes;
class GPreference;

class GPreferenceManager : public CmObject {
public:
    CMOBJECT_CLASS(GPreferenceManager, CmObject)

    // The first manager made becomes the process's manager until it goes.
    GPreferenceManager();
    GPreferenceManager(const GPreferenceManager&) = delete;
    GPreferenceManager& operator=(const GPreferenceManager&) = delete;
    ~GPreferenceManager() override;

    // The process's manager, or null when none exists.
    static GPreferenceManager* instance();
    // Called whenever a manager becomes the process's manager: higher areas install their
    // registration hooks there. A hook added twice is kept once.
    using CreationHook = void (*)();
    static void addCreationHook(CreationHook hook);

    // Takes over the caller's reference to preference, files it under path and name and loads
    // it. Refused (and released) for null, for an empty name, and when path and name are taken.
    bool addPreference(GPreference* preference, const char16* path, const char8* name, int32 flags);
    // Not retained; null when not found.
    GPreference* findPreference(const char16* path, const char8* name) const;
    // Releases the preference; false when it is not filed here.
    bool removePreference(GPreference* preference);

    int32 countPreferences() const { return static_cast<int32>(entries.size()); }
    GPreference* getPreferenceAt(int32 index) const;
    const char16* getPathAt(int32 index) const;
    const char8* getNameAt(int32 index) const;
    int32 getFlagsAt(int32 index) const;

    // Every preference's save, a value first taking the program's state; true when all
    // succeeded.
    bool saveAll();
    // Every preference's load (after the program's defaults were read); true when all succeeded.
    bool loadAll();
    // Each preference with a storage key stores its attributes as a sub-set under that key.
    void storePreferences(FAttributes& attributes);
    // Each preference with a storage key restores itself from the sub-set under that key; a
    // preference without one keeps its state.
    void restorePreferences(FAttributes& attributes);

private:
    struct Entry {
        GPreference* preference;
        String path;
        String name;
        int32 flags;
    };
    std::vector<Entry> entries;
};
