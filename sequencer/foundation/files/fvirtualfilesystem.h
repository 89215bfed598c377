// The virtual file system `FVFileSystem`: one folder or one container file presented as a small
// file system of its own, addressed with paths relative to its root ("\" is the root, folders
// are "\a\b\", the archive path form). A folder root is served by the native file system with
// every path prefixed by the root folder; a file root is opened by the first registered handler
// (`registerVfsHandler`) whose file type matches, and that handler's file system receives the
// virtual paths unchanged. A write permission flag guards every operation that changes storage.
//
// A virtual file system is made and used by one thread (the skin loader keeps one per loaded
// skin) and ends with its last release. Handlers are registered during start-up, before any
// virtual file system is opened, and live until process exit.
#pragma once

#include "sequencer/foundation/files/ffilesystem.h"

class FFileType;
class FNPath;

// Opens a container file as a file system; a new reference or null.
using VfsOpener = FFileSystem* (*)(FPath* file);

class FVfsHandler : public CmObject {
public:
    CMOBJECT_CLASS(FVfsHandler, CmObject)

    // The type is long-lived and neither referenced nor copied.
    FVfsHandler(FFileType* fileType = nullptr, VfsOpener opener = nullptr)
        : fileType(fileType), opener(opener) {}

    FFileType* getFileType() const { return fileType; }
    VfsOpener getOpener() const { return opener; }

private:
    FFileType* fileType;
    VfsOpener opener;
};

// Appends a handler to the process-wide list; handlers are tried in registration order.
bool registerVfsHandler(FFileType* type, VfsOpener opener);
// Registers the resource archive (".trf") as a handler once; runs at start-up.
bool registerResourceArchiveHandler();

class FVFileSystem : public FFileSystem {
public:
    CMOBJECT_CLASS(FVFileSystem, FFileSystem)

    enum Permissions : uint8 { kVfsRead = 1, kVfsWrite = 2 };

    FVFileSystem();
    // Opens on a native folder or container file.
    FVFileSystem(FPath* path, bool readOnly);
    // Wraps a file system without a root and adopts the caller's reference.
    FVFileSystem(FFileSystem* fileSystem, bool readOnly);
    ~FVFileSystem() override;
    FVFileSystem(const FVFileSystem&) = delete;
    FVFileSystem& operator=(const FVFileSystem&) = delete;

    // Virtual file systems are not copied.
    CmObject* clone() const override { return nullptr; }

    FFILESYSTEM_FILE_OPS(FDECLARE_OVERRIDE)
    FFILESYSTEM_FOLDER_OPS(FDECLARE_OVERRIDE)
    bool makeValidName(String& name, char16 replacement, bool trim) override;
    FFileIterator* newIterator(FPath* folder, int32 flags) override;

    virtual bool isValid() const { return inner != nullptr; }
    virtual void setWritable(bool writable);
    // A new path of the inner file system (the caller releases it). A virtual path never
    // reaches outside the root folder: ".." segments give null.
    virtual FPath* toInnerPath(FPath* path) const;
    // A new virtual path for an entry of the inner file system.
    virtual FPath* toVirtualPath(FPath* path) const;

    bool isWritable() const { return (permissions & kVfsWrite) != 0; }
    FFileSystem* getInner() const { return inner; }
    FNPath* getRootFolder() const { return rootFolder; }

private:
    FFileSystem* inner = nullptr;
    bool borrowed = false;
    FNPath* rootFolder = nullptr;
    uint8 permissions = kVfsRead;
};

class FVFileIterator : public FFileIterator {
public:
    CMOBJECT_CLASS(FVFileIterator, FFileIterator)

    FVFileIterator();
    // Adds no reference to fileSystem: the caller keeps it alive while iterating.
    FVFileIterator(FVFileSystem* fileSystem, FPath* folder, int32 flags);
    ~FVFileIterator() override;
    FVFileIterator(const FVFileIterator&) = delete;
    FVFileIterator& operator=(const FVFileIterator&) = delete;

    CmObject* clone() const override { return nullptr; }
    FPath* current() override { return currentEntry; }
    FPath* next() override;
    void reset() override;

private:
    FVFileSystem* fileSystem = nullptr;
    FFileIterator* innerIterator = nullptr;
    FPath* currentEntry = nullptr;
    FPath* innerFolder = nullptr;
};
