// `FRegistry`, the program's access to its registry: typed values in a tree of keys below three
// roots, addressed with native paths (a folder path names a key, a file path a value in the key
// of its folder).
//
// On Linux the registry is a store of our own: one file per root in the maker's settings folder
// ($XDG_CONFIG_HOME/Tolvane, else ~/.config/Tolvane). Key and value names are case-insensitive
// and keep their case. Every operation reads the file afresh and every change replaces it
// atomically (temporary file, fsync, rename) under an exclusive lock on a lock file beside it,
// so processes that share a store see each other's changes and a program killed while saving
// leaves the previous store intact. A store file that cannot be parsed reads as empty; the
// first change moves it aside (".broken") before it writes a new one.
//
// The store is one XML file per root ("<Root>.xml"): a `<Registry version="1">` element holding
// nested `<key name="...">` elements, each with `<value name="..." type="...">` children whose
// content is the data in hex. A store of the earlier line form ("<Root>.registry") is read once
// and replaced by the XML store on the next change.
//
// The one instance lives for the whole process (`FRegistry::instance`); any thread may call it.
// Operations never keep anything open between calls and report every failure as 0 or false.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class FNPath;
class String;

enum RegistryRoot : int32 { kRegLocalMachine = 0, kRegCurrentUser = 1, kRegClassesRoot = 2 };

enum RegistryValueType : int32 {
    kRegNone = 0,
    kRegSz = 1,
    kRegExpandSz = 2,
    kRegBinary = 3,
    kRegDword = 4,
    kRegMultiSz = 7,
    kRegQword = 11,
};

class FRegistry {
public:
    // The extension of the older line-form store beside the settings file.
    static constexpr const char8* kLegacyExtension = ".registry";

    static FRegistry& instance();

    virtual ~FRegistry() = default;

    // Bytes read; 0 on any failure or when the stored type is not expectedType (-1: any).
    int32 readValue(int32 root, const FNPath& path, void* data, int32 size, int32 expectedType = -1);
    // The size on success, else 0. Missing keys are created with their parents.
    int32 writeValue(int32 root, const FNPath& path, const void* data, int32 size, int32 type);
    int32 readBinary(int32 root, const FNPath& path, void* data, int32 size);
    int32 writeBinary(int32 root, const FNPath& path, const void* data, int32 size);
    bool readInt(int32 root, const FNPath& path, int32& value);
    bool writeInt(int32 root, const FNPath& path, int32 value);
    bool readString(int32 root, const FNPath& path, String& value);
    bool writeString(int32 root, const FNPath& path, const char16* text);
    bool readIntText(int32 root, const FNPath& path, int32& value);
    bool writeIntText(int32 root, const FNPath& path, int32 value);
    bool readFloatText(int32 root, const FNPath& path, double& value);
    bool writeFloatText(int32 root, const FNPath& path, double value);
    // The largest data size of any value of the path's key; 0 when there is no such key.
    int32 getValueBufferSize(int32 root, const FNPath& path);
    // The stored type of the value (`RegistryValueType` or any other the store holds); -1 when
    // there is no such value.
    int32 getValueType(int32 root, const FNPath& path);
    int32 countEntries(int32 root, const FNPath& keyPath, bool values);
    // The key path with the index-th value (a file path) or sub-key (a folder path) appended.
    bool enumerate(FNPath& out, int32 root, const FNPath& keyPath, int32 index, bool values);
    // True for a missing key and for one without sub-keys and with at most one value.
    bool isEmpty(int32 root, const FNPath& keyPath);
    bool deleteValue(int32 root, const FNPath& path);
    // A file path deletes the value, a folder path the whole key tree.
    bool deleteKey(int32 root, const FNPath& path);
    // False when the key text is empty.
    bool splitPath(const FNPath& path, String& keyText, String& valueName);

    // Where the store files lie (UTF-8 native folder); null or empty restores the default.
    static void setStoreFolder(const char8* folder);
    // The native file name of a root's store, empty for a bad root.
    static bool getStoreFile(int32 root, String& out);
    // Called once a save has written part of the temporary file; lets a test kill the process
    // in the middle of a save. Null for none.
    static void setSaveInterruptHook(void (*hook)());

protected:
    FRegistry() = default;
};
