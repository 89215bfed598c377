// `FPresetPool`: the one process-wide source of preset lists.
//
// Components ask for a list by name and storage kind (`getPresetList`):
//  kind 0  an `FPresetList` kept in the pool file "RAMPresets.xml";
//  kind 1  an `FPresetListOwnFile` kept in "<ID>.pxml" beside the pool file;
//  other   an `FFilePresetList` on the folder "<name>" inside "Presets" of the given folder
//          (without one, of the user data folder), one file per preset.
// Lists of kinds 0 and 1 live until exit and are read at start-up and written when the settings
// are about to be saved (the settings pool's after-load and before-save callbacks, switched on by
// the application). Folder lists act on their folder at once; a caller gives one back with
// `releaseList`.
//
// Stored data is outside data: files are read only up to a bounded size, lists and items only
// of the preset classes, and every name that becomes a file name is one component inside its
// folder. A pool file that cannot be read is kept as "RAMPresets.xml.bak" before it is
// replaced; every file is replaced by writing beside it and renaming (presetfiles.h). Main
// thread only.
#pragma once

#include "sequencer/foundation/containers/cmlinkedlist.h"

#include <string>
#include <vector>

class FNPath;
class FPresetList;

class FPresetPool : public CmObject {
public:
    CMOBJECT_CLASS(FPresetPool, CmObject)

    // The attribute key of the pool's lists in its root object.
    static constexpr const char8* kListsKey = "Lists";
    // Lists read from one file, at most.
    static constexpr int32 kMaxStoredLists = 10000;

    using Callback = bool (*)();

    FPresetPool();
    // Copies both lists: the pool lists cloned, the folder lists shared.
    FPresetPool(const FPresetPool& other);
    FPresetPool& operator=(const FPresetPool&) = delete;
    ~FPresetPool() override;

    // The binary form of the older single file "Presets2.bin": a container of lists whose
    // presets are moved into the pool lists of the same IDs.
    bool load(CmArchive& archive) override;
    // The root object "Pool": one set per kind-0 list that stores something, under "Lists".
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    CmObject* clone() const override { return new FPresetPool(*this); }

    // The process-wide pool, made on first use; null once the process-wide objects are released.
    static FPresetPool* instance();
    // The process-wide pool when it exists; never makes one.
    static FPresetPool* existingInstance();

    // Always a list (a new one is empty). Kinds 0 and 1: the pool keeps it, the caller holds no
    // reference. Other kinds: the caller holds one and gives it back with `releaseList`. folder
    // may be null (the user data folder).
    FPresetList* getPresetList(const char16* name, int32 kind, const FNPath* folder = nullptr);
    // The pool list of exactly that ID, made (as an own-file list when ownFile) when missing.
    FPresetList* getPoolList(const char16* id, bool ownFile);
    bool hasPresetList(const char16* name, int32 kind) const;
    void removeFolderList(FPresetList* list);
    void addAfterLoadCallback(Callback callback);

    // Writes the pool file and every own-file list into folder; false when a file could not be
    // written (its old file is then as it was).
    bool writePresets(const FNPath& folder);
    // Reads the pool file and the own-file lists of folder; true when anything was read.
    bool readPresets(const FNPath& folder);
    // The start-up read: the user's presets folder (taking in the program folder's older one
    // when the user has none), else the program folder's, else the older "Presets2.bin" (deleted
    // once read); then the after-load callbacks.
    bool startUp(const FNPath& userDataFolder, const FNPath& programFolder);
    // The start-up read with the standard folders, once per process.
    bool readAtStartUp();
    // The exit write into the user's presets folder; only after the start-up read.
    bool writeAtExit();
    // Whether the settings pool's callbacks read and write the pool (off by default, so that
    // programs and tests that load settings of their own leave the user's presets alone).
    static void setUsesDefaultsHooks(bool state);
    static bool usesDefaultsHooks();

    int32 countPoolLists() const { return poolLists.count(); }
    // The index-th pool list in creation order, or null.
    FPresetList* getPoolListAt(int32 index) const;
    int32 countFolderLists() const { return folderLists.count(); }

private:
    // The pool list of exactly that ID, or null.
    FPresetList* findPoolList(const char16* id) const;
    // Renames the file to its name with the backup suffix (over an older backup); true when
    // there is no such file.
    static bool keepAside(const FNPath& path);

    // A pool file that could not be read is kept aside before the next write replaces it.
    bool keepUnreadablePoolFile = false;
    // Own-file lists that were there but did not read (their ID is inside them, so the list that
    // will be written over one is not known), and copies kept apart (their presets are read into
    // no list): each is kept aside before a write replaces it.
    std::vector<std::u16string> unreadOwnFiles;
    bool startedUp = false;
    CmLinkedList poolLists;   // owning
    CmLinkedList folderLists; // not owning
    std::vector<Callback> afterLoadCallbacks;
};
