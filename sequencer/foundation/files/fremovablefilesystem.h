// File systems the archive manager may unmount when they are no longer used: the base
// `FRemovableFileSystem`, which counts its open streams, and `FPluginFileSystem`, the adapter over
// an archive opened by a plug-in component of the category "VirtualFileSystem", with its folder
// iterator `FPluginFileIterator`. The component interfaces it calls are in ivirtualfilesystem.h.
//
// A plug-in file system is made by the archive manager when a "vfs" archive is first accessed and
// lives in the manager's entry; streams and iterators handed out keep it alive by references.
// Streams may be opened and closed on worker threads while the main thread looks for unused file
// systems, so the open-stream count changes by atomic operations only. Calls into the component
// are not serialised here.
#pragma once

#include "sequencer/foundation/files/ffilesystem.h"
#include "sequencer/foundation/files/ivirtualfilesystem.h"

#include <atomic>

class FRemovableFileSystem : public FFileSystem {
public:
    CMOBJECT_CLASS(FRemovableFileSystem, FFileSystem)

    FRemovableFileSystem() = default;
    // A copy takes the count over.
    FRemovableFileSystem(const FRemovableFileSystem& other);

    CmObject* clone() const override { return new FRemovableFileSystem(*this); }

    // Ends the file system's use of its storage before the manager releases it.
    virtual void unmount() {}

    int32 getOpenStreamCount() const { return openStreamCount.load(std::memory_order_acquire); }
    void streamOpened() { openStreamCount.fetch_add(1, std::memory_order_acq_rel); }
    void streamClosed() { openStreamCount.fetch_sub(1, std::memory_order_acq_rel); }

private:
    std::atomic<int32> openStreamCount{0};
};

// Answers the class-name and type tests as "FRemovableFileSystem".
class FPluginFileSystem : public FRemovableFileSystem {
public:
    enum Capabilities : int32 { kCanRead = 1, kCanWrite = 2, kCanIterate = 4 };

    // Takes its own references to the three objects.
    FPluginFileSystem(IVirtualFileSystem* archive, FUnknown* component, FStream* stream, bool openedWritable);
    ~FPluginFileSystem() override;
    FPluginFileSystem(const FPluginFileSystem&) = delete;
    FPluginFileSystem& operator=(const FPluginFileSystem&) = delete;

    // Not copied: the archive belongs to one file system.
    CmObject* clone() const override { return nullptr; }

    FFILESYSTEM_FILE_OPS(FDECLARE_OVERRIDE)
    bool move(FPath* path, FPath* destination, bool updatePath) override;
    FPath* copy(FPath*, FPath*, UProgressNotifier*, int32*) override { return nullptr; }
    bool createFolder(FPath* path) override;
    bool setCurrentFolder(FPath*) override { return false; }
    bool getVolumeName(FPath*, String&) override { return false; }
    bool deleteFolder(FPath*, bool) override { return false; }
    bool getFileTimes(FPath*, int64&, int64&) override { return false; }
    int64 getStreamSize(FStream*) override { return -1; }
    int64 getFileSize(FPath* path) override;
    bool isVolumeLocked(FPath*) override { return true; }
    bool makeValidName(String&, char16, bool) override { return false; }
    FFileIterator* newIterator(FPath* folder, int32 flags) override;
    int32 countEntries(FPath*, bool, bool, int64*) override { return -1; }
    // Terminates the component.
    void unmount() override;

    int32 getCapabilities() const { return capabilities; }

private:
    bool can(int32 capability) const { return (capabilities & capability) != 0; }
    FStream* wrapStream(tresult result, IPluxStream* stream);

    IVirtualFileSystem* archive;
    FUnknown* component;
    FStream* stream;
    int32 capabilities = 0;
};

class FPluginFileIterator : public FFileIterator {
public:
    // Takes its own reference to the iterator.
    explicit FPluginFileIterator(IVirtualFileIterator* iterator);
    ~FPluginFileIterator() override;
    FPluginFileIterator(const FPluginFileIterator&) = delete;
    FPluginFileIterator& operator=(const FPluginFileIterator&) = delete;

    CmObject* clone() const override { return nullptr; }
    FPath* current() override { return currentEntry; }
    // Every entry is a new path object, owned by the iterator until the next call.
    FPath* next() override;
    // Starts again; `current` then gives the first entry.
    void reset() override;

private:
    IVirtualFileIterator* iterator;
    FPath* currentEntry = nullptr;
};
