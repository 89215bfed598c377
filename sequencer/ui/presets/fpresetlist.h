// `FPresetList`, a named list of presets and sub-lists, and `FPresetListOwnFile`, a list that the
// preset pool keeps in a file of its own.
//
// A list owns its items (presets and sub-lists, mixed, in display order). A preset index counts
// only the list's direct presets in item order: sub-lists are skipped and their presets are not
// counted. The folder-backed list (ffilepresetlist.h) overrides many of the operations. A list
// is stored as an attribute set (its ID, name and items) and in a binary archive (its ID and its
// user presets). Reference counted, main thread only.
#pragma once

#include "sequencer/ui/presets/fpreset.h"

class CmArray;
class CmContainer;

class FPresetList : public FPresetItem {
public:
    CMOBJECT_CLASS(FPresetList, FPresetItem)

    // The attribute keys.
    static constexpr const char8* kIdKey = "ID";
    static constexpr const char8* kNameKey = "Name";
    static constexpr const char8* kItemsKey = "Items";
    // The older attribute form: the presets, then the sub-lists, each as a sub-list of sets.
    static constexpr const char8* kOldPresetsKey = "Presets";
    static constexpr const char8* kOldSubListsKey = "SubLists";
    // The older class name that stored archives may use; it makes an `FPresetList`.
    static constexpr const char8* kLegacyClassName = "PPresetList";
    // Items read from stored data, and the depth of sub-lists in it, are bounded: a forged file
    // can neither fill the memory nor exhaust the stack.
    static constexpr int32 kMaxStoredItems = 100000;
    static constexpr int32 kMaxStoredDepth = 32;

    // The storage kinds (`getStorageKind`); the pool chooses where a list's presets live by it.
    enum StorageKind : int32 { kPoolFile = 0, kOwnFile = 1, kFolder = 2 };

    // Empty name and ID, no items.
    FPresetList();
    // The name is the ID too.
    explicit FPresetList(const char16* name);
    // Same name and ID, every item cloned.
    FPresetList(const FPresetList& other);
    FPresetList& operator=(const FPresetList&) = delete;
    ~FPresetList() override;

    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    CmObject* clone() const override { return new FPresetList(*this); }

    bool isList() const override { return true; }
    FPresetList* asList() override { return this; }

    const String& getId() const { return id; }
    void setId(const char16* text);

    // The operations every list offers; a folder list overrides many of them.
    virtual int32 countPresets(bool recursive);
    virtual const char16* getPresetName(int32 index);
    // Borrowed: the list keeps its reference (a folder list answers a new object, ffilepresetlist.h).
    virtual CmObject* getPresetObject(int32 index);
    // False for a missing or read-only preset; else renames it and marks the name edited.
    virtual bool renamePreset(int32 index, const char16* text);
    virtual bool canModifyPreset(int32 index);
    virtual bool isPresetNameEdited(int32 index);
    virtual void clearPresetNameEdited(int32 index);
    // Takes over the caller's reference to object. Index -1 appends; otherwise the preset goes
    // before the index-th preset (at the end when there are fewer). Answers the new preset's
    // index, -1 when it was not added.
    virtual int32 addPreset(CmObject* object, const char16* presetName, bool canModify, int32 index);
    // False for a missing or read-only preset.
    virtual bool removePreset(int32 index);
    // True when any read-only preset was removed.
    virtual bool removeReadOnlyPresets();
    // Appends the object of every direct preset that has one, in order.
    virtual bool collectPresetObjects(CmContainer& container);
    // A folder list adds and gives back a holder's reference; other lists ignore both.
    virtual void acquire() {}
    virtual void releaseList() {}
    virtual int32 countSubLists();
    virtual FPresetList* getSubList(int32 index);
    // The first direct sub-list of exactly this name, or null.
    virtual FPresetList* findSubList(const char16* listName);
    // Appends a new empty list of that name and ID and answers it (the list keeps it).
    virtual FPresetList* addSubList(const char16* listName);
    virtual int32 getStorageKind() const { return kPoolFile; }

    // The index-th direct preset, or null.
    FPreset* presetAt(int32 index) const;
    // presets and lists choose the kinds of item that are counted; neither gives null.
    FPresetItem* getItem(int32 index, bool presets, bool lists) const;
    // Takes over the caller's reference. With both kinds at position index of all items, else
    // before the index-th item of the chosen kind (at the end when there are fewer).
    void insertItem(int32 index, FPresetItem* item, bool presets, bool lists);
    int32 countItems(bool presets, bool lists, bool recursive) const;
    // Removes the item by identity (and, recursive, from the sub-lists depth-first).
    bool removeItem(FPresetItem* item, bool recursive);
    void removeItems(bool presets, bool lists);
    void removeAllItems();
    // Moves every item of other into this list: a sub-list whose ID names a direct sub-list here
    // is merged into that one, anything else is appended. other is left empty.
    void merge(FPresetList& other);
    // Takes other's name, ID and a cloned copy of its items.
    void assign(const FPresetList& other);
    // Appends an item; takes over the caller's reference.
    void appendItem(FPresetItem* item);
    // The raw item list, in display order.
    int32 countAllItems() const;
    FPresetItem* itemAt(int32 index) const;
    // Sorts the items by their `compare` (presets by name), keeping equal ones in order.
    void sortItems();

protected:
    // The item position of the index-th direct preset, -1 when there is none.
    int32 positionOfPreset(int32 index) const;

    String id;
    CmArray* items;
};

// A list that the pool writes to a file of its own; otherwise an `FPresetList`.
class FPresetListOwnFile : public FPresetList {
public:
    CMOBJECT_CLASS(FPresetListOwnFile, FPresetList)

    FPresetListOwnFile() = default;
    explicit FPresetListOwnFile(const char16* name) : FPresetList(name) {}
    FPresetListOwnFile(const FPresetListOwnFile& other) : FPresetList(other) {}

    CmObject* clone() const override { return new FPresetListOwnFile(*this); }
    int32 getStorageKind() const override { return kOwnFile; }
};
