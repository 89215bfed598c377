// `FFilePresetList`: a preset list backed by a folder, one preset file per preset and one
// sub-folder per sub-list.
//
// The folder is read once, lazily, on the first operation that needs the items (counting them
// too, so that every menu and value over a list nobody has read yet sees its presets): every
// file of the preset file type becomes a user preset named after the file (without extension),
// every sub-folder a sub-list that reads and writes the same document element; the items are
// then sorted (sub-lists first, in the order found, then the presets by name in code-unit
// order). A preset's object is the path of its file; the settings are read from the file on
// request, anew each time. Storing, renaming and removing act on the folder at once. Preset
// names become one file name inside the folder (presetfiles.h). Main thread only.
#pragma once

#include "sequencer/ui/presets/fpresetlist.h"

#include <string>

class FNPath;
class FPresetPool;

class FFilePresetList : public FPresetList {
public:
    CMOBJECT_CLASS(FFilePresetList, FPresetList)

    // Made by class name: no folder, counts as read, empty prefix.
    FFilePresetList();
    // A list on folder, named after its last component; a null prefix is the ID with every
    // space replaced by an underscore.
    FFilePresetList(const FNPath& folder, const char16* prefix);
    FFilePresetList(const FFilePresetList& other);
    FFilePresetList& operator=(const FFilePresetList&) = delete;
    ~FFilePresetList() override;

    CmObject* clone() const override { return new FFilePresetList(*this); }

    // Reads the folder when it was not read yet (each sub-list its own, when recursive).
    int32 countPresets(bool recursive) override;
    const char16* getPresetName(int32 index) override;
    // A new object read from the preset's file, which the caller releases; null when the file
    // cannot be read or holds no object under the list's element.
    CmObject* getPresetObject(int32 index) override;
    // Renames the file (keeping its extension); false when the preset is read-only, the name is
    // refused, the file exists or the file system refuses.
    bool renamePreset(int32 index, const char16* text) override;
    bool canModifyPreset(int32 index) override;
    bool isPresetNameEdited(int32 index) override;
    void clearPresetNameEdited(int32 index) override;
    // Writes a new preset file; the list does not keep the object (nor take the caller's
    // reference). -1 for a refused name, an existing file or a file that cannot be written;
    // else the new preset's index after sorting. index is not used.
    int32 addPreset(CmObject* object, const char16* presetName, bool canModify, int32 index) override;
    // Writes object over the file of a user preset in one step (the old file stays whole when
    // the write fails); the preset keeps its name. Its index, or -1 when it is read-only, missing
    // or the file cannot be written.
    int32 rewritePreset(int32 index, CmObject* object);
    // The name a preset stored under the typed name gets: that of its file, which holds no
    // character a file name cannot and no "xml" extension. False for a name that gives no file.
    bool nameOfFileFor(const ConstString& typed, String& out) const;
    // Deletes the preset's file; false when read-only or the file system refuses.
    bool removePreset(int32 index) override;
    // Adds nothing: a folder list's objects live in files.
    bool collectPresetObjects(CmContainer& container) override;
    void acquire() override;
    // Gives back a holder's reference; with the last one the pool forgets the list.
    void releaseList() override;
    int32 countSubLists() override;
    FPresetList* getSubList(int32 index) override;
    FPresetList* findSubList(const char16* listName) override;
    // A list on the sub-folder of that name, with this list's prefix; the folder is made with
    // its first preset. Null for a refused name.
    FPresetList* addSubList(const char16* listName) override;
    int32 getStorageKind() const override { return kFolder; }

    void scanFolder();

    const String& getPrefix() const { return prefix; }
    // The document element of the list's preset files (UTF-8): the prefix followed by "Preset",
    // with every character that may not stand in an XML name made "_" (and "_" put first when
    // the name would not begin with a letter), so that the files are well-formed XML. literal
    // gives the name unchanged, which files of earlier versions may carry and which is read too.
    std::string getElementName(bool literal = false) const;
    const FNPath* getFolder() const { return folder; }
    // The pool that handed the list out and forgets it with its last holder (not counted).
    void setPool(FPresetPool* owner) { pool = owner; }
    bool isScanned() const { return scanned; }

    // Entries of one folder taken into a list, at most.
    static constexpr int32 kMaxFolderEntries = 10000;

private:
    // Writes a preset file (temporary file beside it, then renamed over it).
    bool writePresetFile(const FNPath& path, CmObject* object, bool canModify) const;

    FNPath* folder = nullptr;
    FPresetPool* pool = nullptr;
    bool scanned = true;
    String prefix;
};
