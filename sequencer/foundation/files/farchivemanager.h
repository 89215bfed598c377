// The archive manager `FArchiveManager`: lets the program address files inside archives with
// ordinary paths. A path that begins with an archive protocol ("pluxsound:", "quillmark:", "trf:",
// "vfs:" or "archive:") and two backslashes names a mounted archive by a key and, behind it, a
// path inside the archive. The native file system hands such paths to the manager, gets the file
// system that serves the archive and the inner path, and works there. "vfs" archives are mounted
// on first access: their key is the archive file's own path, opened by a plug-in component of
// the category "VirtualFileSystem".
//
// One process-wide manager, made thread-safely on first use and released by `destroyInstance`.
// It owns its `ArchiveEntry` objects; every operation on them holds the manager's lock, because
// worker threads resolve paths while the main thread mounts and unmounts. File systems are
// handed out with a reference that the caller releases, so an archive in use is never unmounted
// under its user. Path names are untrusted: keys and inner paths with "." or ".." segments are not
// served.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/threads/flock.h"
#include "sequencer/foundation/files/ffilesystem.h"

#include <vector>

class CmContainer;
class FNPath;
class FPath;
class FUID;
class FComponentRegistry;
class FRemovableFileSystem;

class ArchiveEntry : public CmObject {
public:
    CMOBJECT_CLASS(ArchiveEntry, CmObject)

    ArchiveEntry() = default;
    // Holds a reference on fileSystem; the key is stored as the caller made it.
    ArchiveEntry(const ConstString& protocol, const ConstString& key, FFileSystem* fileSystem);
    ~ArchiveEntry() override;
    ArchiveEntry(const ArchiveEntry&) = delete;
    ArchiveEntry& operator=(const ArchiveEntry&) = delete;

    CmObject* clone() const override { return nullptr; }

    // The text of the archive's root folder: protocol, separator, key.
    String getRootText() const;

    String protocol;
    String key;
    FFileSystem* fileSystem = nullptr;
    int32 mountCount = 0;
};

class FArchiveManager : public CmObject {
public:
    CMOBJECT_CLASS(FArchiveManager, CmObject)

    // The separator after a protocol: colon and two backslashes.
    static const char16 kSeparator[];

    static FArchiveManager* instance();
    // Releases the manager; the next `instance` makes a new one.
    static void destroyInstance();

    FArchiveManager();
    ~FArchiveManager() override;
    FArchiveManager(const FArchiveManager&) = delete;
    FArchiveManager& operator=(const FArchiveManager&) = delete;

    CmObject* clone() const override { return nullptr; }

    // Path tests; no lock.
    static bool getProtocol(const FPath* path, String& out);
    static bool getArchiveKey(const FPath* path, String& out);
    static bool getArchiveRoot(const FPath* path, String& out);
    // The path inside the archive, a new reference; null without root, for a text outside the
    // root, or when a segment of the inner path is "." or "..".
    static FPath* getInnerPath(const FPath* path);
    static bool isArchivePath(const FPath* path);
    static bool isArchivePath(const ConstString& text);
    static bool isArchiveRootPath(const FPath* path);
    static bool isArchiveRootPath(const ConstString& text);
    static bool isOutsideContainer(const FPath* path);
    // Index of the colon of the separator in the first 15 characters, or -1.
    static int32 findProtocolSeparator(const ConstString& text);

    // Mounting. Keys are upper-cased, except "vfs" keys: they are the archive file's native path,
    // and native paths differ by letter case here, so they are kept and found only as given.
    bool mount(FFileSystem* fileSystem, const ConstString& protocol, const ConstString& key);
    bool mountById(FFileSystem* fileSystem, const ConstString& protocol, const FUID& id);
    bool unmountById(const ConstString& protocol, const FUID& id, bool force);
    bool unmountById(const ConstString& protocol, const ConstString& idText, bool force);
    bool unmountFileSystem(FFileSystem* fileSystem);
    bool isMounted(const FPath* path);
    bool isMounted(const ConstString& text);
    // A new folder path protocol + separator + key of the entry, or null.
    FNPath* getMountPath(const ConstString& key);
    int32 getMountCount(const ConstString& key);

    // The file system that serves the path, with a reference for the caller, or null. Mounts a
    // "vfs" archive on first access.
    FFileSystem* resolveFileSystem(const FPath* path);
    // An iterator over the archive folder the path names (owned by the caller), or null.
    FFileIterator* newIterator(const FPath* path);
    // Appends a new folder path per mounted archive; archives inside "vfs" archives are left out.
    void listMounts(CmContainer& list);
    bool isVolumeLocked(FPath* path);
    // Unmounts every removable file system that nobody uses: no open stream, no second mount,
    // and no reference but the entry's.
    void unmountUnused();

    // Opens an archive file through the first "VirtualFileSystem" component whose type matches;
    // a new file system or null.
    FRemovableFileSystem* mountVirtualFileSystem(FPath* archiveFile);

    // The registry whose components open "vfs" archives; the process-wide one by default. Not
    // owned.
    void setComponentRegistry(FComponentRegistry* registry) { componentRegistry = registry; }

private:
    ArchiveEntry* findEntry(const ConstString& key) const;
    bool removeEntry(ArchiveEntry* entry);
    // A path from a URL object, or the path itself, with a new reference.
    static FPath* toPlainPath(const FPath* path);

    std::vector<ArchiveEntry*> entries;
    mutable FLock lock;
    FComponentRegistry* componentRegistry = nullptr;
};

// The iterator of a folder inside an archive whose protocol is not "vfs": it lists the folder
// through the archive's file system and hands out each entry as a full archive path. Holds a
// reference on the file system, so the archive stays mounted while it is iterated.
class FFileIteratorUrlWrapper : public FFileIterator {
public:
    CMOBJECT_CLASS(FFileIteratorUrlWrapper, FFileIterator)

    FFileIteratorUrlWrapper();
    FFileIteratorUrlWrapper(FPath* innerFolder, ArchiveEntry* entry);
    ~FFileIteratorUrlWrapper() override;
    FFileIteratorUrlWrapper(const FFileIteratorUrlWrapper&) = delete;
    FFileIteratorUrlWrapper& operator=(const FFileIteratorUrlWrapper&) = delete;

    CmObject* clone() const override { return nullptr; }
    // The same path object every time, refilled.
    FPath* current() override;
    FPath* next() override;
    void reset() override {}

private:
    FPath* convert(FPath* entry);

    FNPath* currentEntry = nullptr;
    String prefix;
    FFileIterator* inner = nullptr;
    FFileSystem* fileSystem = nullptr;
};
