// A "VirtualFileSystem" component for tests: an archive of in-memory files that counts every
// call into it, so tests can tell whether a file system asked the component at all.
#pragma once

#include "sequencer/foundation/ffiletype.h"
#include "sequencer/foundation/fmemorystream.h"
#include "sequencer/foundation/fremovablefilesystem.h"
#include "sequencer/foundation/ipluginfactory.h"

#include <atomic>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fakevfs {

// A null path gives an empty string. The buffer starts zeroed, so a path that writes nothing into
// it gives an empty string too.
inline std::u16string fullPathOf(IPath* path) {
    char16 buffer[kPathBufferSize] = {};
    if (path) path->getFullPath(buffer);
    return buffer;
}

// Walks a list of names fixed at construction, so files added to the archive later do not show up
// in a running iteration. The reference-counting overrides send both base classes to the single
// count in FObject.
class Iterator : public FObject, public IVirtualFileIterator {
public:
    explicit Iterator(std::vector<std::u16string> names) : names(std::move(names)) {}
    tresult queryInterface(const TUID& id, void** obj) override { return FObject::queryInterface(id, obj); }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    // Fills the caller's path with the next name. With two names the first two calls return
    // kResultOk; the third returns kResultFalse and leaves the path untouched until reset() starts
    // over.
    tresult next(IPath* out) override {
        if (index >= names.size()) return kResultFalse;
        out->setFullPath(names[index++].c_str(), 0);
        return kResultOk;
    }
    tresult reset() override {
        index = 0;
        return kResultOk;
    }
    std::vector<std::u16string> names;
    size_t index = 0;
};

// Files are found by the exact full path text the caller passes, so case and separators must match
// the key a test stored. Folders have no entries of their own.
class Archive : public FObject, public IVirtualFileSystem {
public:
    tresult queryInterface(const TUID& id, void** obj) override { return FObject::queryInterface(id, obj); }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    // The caller owns the returned stream, which holds a copy of the bytes; reading it does not
    // touch the map. A missing file is still counted but leaves the out pointer unset.
    tresult openRead(IPath* file, int32 mode, IBStream** out) override {
        ++calls;
        lastMode = mode;
        auto found = files.find(fullPathOf(file));
        if (found == files.end()) return kResultFalse;
        auto* stream = new FMemoryStream;
        stream->writeRaw(found->second.data(), static_cast<int64>(found->second.size()));
        // Writing moved the position behind the data; without the seek a reader would start at the
        // end and get nothing.
        stream->seek(0, FStreamer::kSeekSet);
        *out = stream;
        return kResultOk;
    }
    tresult exists(IPath* path) override {
        ++calls;
        asked.push_back(fullPathOf(path));
        return files.count(fullPathOf(path)) ? kResultOk : kResultFalse;
    }
    tresult getSize(IPath* file, int64* size) override {
        ++calls;
        // Lets a test make the size query fail for a file that exists; the call is counted all the
        // same.
        if (failSize) return kResultFalse;
        auto found = files.find(fullPathOf(file));
        if (found == files.end()) return kResultFalse;
        *size = static_cast<int64>(found->second.size());
        return kResultOk;
    }
    // The folder is only recorded, not used as a filter: the iterator lists the whole map, in key
    // order.
    IVirtualFileIterator* newIterator(int8 flags, IPath* folder, int8) override {
        ++calls;
        lastIteratorFlags = flags;
        asked.push_back(fullPathOf(folder));
        std::vector<std::u16string> names;
        for (auto& item : files) names.push_back(item.first);
        return new Iterator(names);
    }
    // Creates the entry or empties an existing one. The returned stream is not tied to the map, so
    // bytes written to it do not appear in the entry.
    tresult openWrite(IPath* file, int32 mode, IBStream** out) override {
        ++calls;
        lastMode = mode;
        files[fullPathOf(file)] = "";
        *out = new FMemoryStream;
        return kResultOk;
    }
    // This and the next three calls only count and report success; the map stays as it was.
    tresult deleteFile(IPath*) override { return ++calls, kResultOk; }
    tresult rename(IPath*, const char16*) override { return ++calls, kResultOk; }
    tresult move(IPath*, IPath*, bool) override { return ++calls, kResultOk; }
    tresult createFolder(IPath*) override { return ++calls, kResultOk; }

    std::map<std::u16string, std::string> files;
    // Grows in exists() and newIterator() only, without a lock, so threads running in parallel
    // must keep to openRead().
    std::vector<std::u16string> asked;
    // Workers of the stress tests open streams at the same time.
    std::atomic<int32> calls{0};
    // Minus one means that no open call has set a mode yet.
    std::atomic<int32> lastMode{-1};
    std::atomic<int32> lastIteratorFlags{-1};
    bool failSize = false;
};

// Owns one archive for its whole life and hands out that same archive on each open, so a test can
// fill and inspect it through the component.
class Component : public FObject, public IVirtualFileSystemComponent, public IPluginBase {
public:
    explicit Component(const char8* extension = "pack",
                       std::set<std::string> capabilities = {"CanRead", "CanWrite", "CanIterate"})
        : capabilities(std::move(capabilities)) {
        // The zeroed record, together with copying at most size minus one characters, keeps both
        // texts terminated even when they are cut.
        memset(&record, 0, sizeof(record));
        record.typeCode = FFileType::makeTypeCode(u"PACK");
        strncpy(record.extension, extension, sizeof(record.extension) - 1);
        strncpy(record.description, "Test Pack", sizeof(record.description) - 1);
        archive = new Archive;
    }
    // Drops only the component's own reference; whoever opened the archive keeps it alive through
    // the one openArchive() added.
    ~Component() override { archive->release(); }

    // Each interface is a separate base with its own address, so the pointer must be cast to the
    // requested one. The reference is added for the caller.
    tresult queryInterface(const TUID& id, void** obj) override {
        if (id == IVirtualFileSystemComponent::iid) {
            addRef();
            *obj = static_cast<IVirtualFileSystemComponent*>(this);
            return kResultOk;
        }
        if (id == IPluginBase::iid) {
            addRef();
            *obj = static_cast<IPluginBase*>(this);
            return kResultOk;
        }
        return FObject::queryInterface(id, obj);
    }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    // Counts the attempt even when a test has set a failing result.
    tresult initialize(FUnknown*) override {
        ++initializeCount;
        return initializeResult;
    }
    tresult terminate() override {
        ++terminateCount;
        return kResultOk;
    }
    tresult reserved() override { return kResultOk; }
    tresult getFileType(FileTypeRecord* out) override {
        *out = record;
        return kResultOk;
    }
    // Looks into the set at the time of the call, so a test can change the capabilities between
    // two mounts.
    tresult hasCapability(const char8* name) override {
        return capabilities.count(name) ? kResultOk : kResultFalse;
    }
    // A null file is counted but refused. The stream's content is not read, so the bytes of the
    // file on disk do not matter.
    IVirtualFileSystem* openArchive(IBStream* file) override {
        ++openCount;
        if (!file) return nullptr;
        archive->addRef();
        return archive;
    }

    FileTypeRecord record;
    std::set<std::string> capabilities;
    Archive* archive;
    tresult initializeResult = kResultOk;
    int32 initializeCount = 0;
    int32 terminateCount = 0;
    int32 openCount = 0;
};

} // namespace fakevfs
