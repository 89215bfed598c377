// `GPreferenceManager`: the one manager of the program's preferences. Components file their
// preferences (gpreference.h) in its tree "Preferences" under a path of translated folder names;
// the dialog shows the tree, a folder's page stacks its value preferences in sort-key order.
//
// The program makes the manager by class name and installs it before its start-up procedures
// run; until then `instance` answers null and components file nothing. Once installed, the
// settings pool's after-load step restores every preference and its before-save step stores
// every one; a preference filed after the settings were read is restored as it is filed.
//
// The manager turns all preferences into one attribute set and back (the "Configurations"
// presets), can give check-box and option-menu preferences a "Preferences" key command each,
// and runs the dialog through the window side (ipreferenceviews.h). Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/ftranslatedstring.h"

#include <vector>

class FAttributes;
class FMessage;
class GPreference;
class GPreferenceValue;
class GTree;
class GTreeEntry;

// A folder path for `GPreferenceManager`: English folder names separated by "/", each
// translated, then optionally further names given as shown (a preference's title); null-ended.
class GPreferencePath {
public:
    explicit GPreferencePath(const char16* englishPath = nullptr);
    GPreferencePath(const GPreferencePath&) = delete;
    GPreferencePath& operator=(const GPreferencePath&) = delete;

    // Appends a name as given (not translated).
    GPreferencePath& add(const char16* shownName);
    operator const char16**() { return elements(); }
    const char16** elements();

private:
    std::vector<String> names;
    std::vector<const char16*> pointers;
};

class GPreferenceManager : public CmObject {
public:
    CMOBJECT_CLASS(GPreferenceManager, CmObject)

    // The name of the tree and of its root entry.
    static constexpr const char16* kTreeName = u"Preferences";
    // The category of the preferences' key commands.
    static constexpr const char8* kCommandCategory = "Preferences";
    // How long a key command's notification stays, in milliseconds.
    static constexpr int32 kNotificationDuration = 2200;
    // The texts a key command shows (%s is the command's title).
    static FTranslatedString kActivatedText;   // "Activated: %s"
    static FTranslatedString kDeactivatedText; // "Deactivated: %s"
    static FTranslatedString kChangedText;     // "Changed: %s"

    // An empty tree "Preferences", every flag off; not installed.
    GPreferenceManager();
    // Shares other's tree (with a reference of its own) and copies its flags; not installed.
    GPreferenceManager(const GPreferenceManager& other);
    GPreferenceManager& operator=(const GPreferenceManager&) = delete;
    ~GPreferenceManager() override;

    CmObject* clone() const override { return new GPreferenceManager(*this); }

    // The installed manager, or null.
    static GPreferenceManager* instance();
    // Makes manager the process's manager (null: none) and tells the creation hooks. The
    // installer keeps its reference; a manager uninstalls itself when it goes.
    static void install(GPreferenceManager* manager);
    // Called whenever a manager is installed: higher areas file their preferences there. A hook
    // added twice is kept once.
    using CreationHook = void (*)();
    static void addCreationHook(CreationHook hook);

    GTree* getTree() const { return tree; }

    // Files preference under path (a null-ended list of translated folder names; null or empty:
    // the root), making missing folders, and takes over the caller's reference in every case.
    // sortKey (may be null) orders a folder page; noKeyCommand suppresses the key command. False,
    // with the preference released, when it cannot be filed.
    bool addPreference(GPreference* preference, const char16** path, const char8* sortKey = nullptr,
                       bool noKeyCommand = false);
    // The entry at path (the root for an empty path); null when missing and create is false.
    GTreeEntry* findEntry(const char16** path, bool create) const;
    // The preference of the entry at path; null for a folder or no entry. No reference added.
    GPreference* findPreference(const char16** path) const;
    // Adds the preferences among the direct sub-entries of the entry at path; whether out holds
    // anything afterwards.
    bool collectPreferences(const char16** path, std::vector<GPreference*>& out) const;
    // Every preference of the tree, depth first.
    void collectAll(std::vector<GPreference*>& out) const;
    // Takes preference out of the tree and releases it; false when it is not filed here.
    bool removePreference(GPreference* preference);

    void restoreAll();
    // Nothing until restoreAll ran once: a manager that never read the settings must not write
    // its preferences' defaults over them.
    void storeAll();
    bool wasRestored() const { return restored; }

    bool arePresetsEnabled() const { return presetsEnabled; }
    void setPresetsEnabled(bool state) { presetsEnabled = state; }
    bool isStoreMarkedOnly() const { return storeMarkedOnly; }
    void setStoreMarkedOnly(bool state) { storeMarkedOnly = state; }
    bool areKeyCommandsEnabled() const { return keyCommandsEnabled; }
    // On: the manager becomes a command target and later filings register key commands.
    void setKeyCommandsEnabled(bool state);

    // Runs the preferences dialog modally on that page (null: none named); false when the window
    // side cannot show it.
    virtual bool showEditor(const char16* pageName);

    // Each preference with a preset key as a nested set under that key (only the marked pages
    // while storeMarkedOnly is on).
    bool storeAttributes(FAttributes& attributes) override;
    // Each preference with a preset key restores from the nested set under that key and is
    // touched when it did.
    bool restoreAttributes(FAttributes& attributes) override;
    // The "Preferences" key commands ("Interpret", "CanInterpret").
    int32 handleMessage(FMessage* message) override;

    // The text of an entry: its preference's title, or a folder's name.
    static const String& entryText(const GTreeEntry* entry);

private:
    void registerKeyCommand(GPreferenceValue* preference, const GTreeEntry* parent);

    GTree* tree = nullptr;
    bool presetsEnabled = false;
    bool storeMarkedOnly = false;
    bool keyCommandsEnabled = false;
    bool restored = false;
};
