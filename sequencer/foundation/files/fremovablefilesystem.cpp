/*
 * Adapts an archive opened by a plug-in component to the program's file system calls. The
 * component's capabilities are asked once, at construction; a call that reaches the archive first
 * tests its capability bit, then wraps its path in a short-lived interface object and turns the
 * result code into a plain value. Opened streams are counted and handed out as proxies that are
 * given this file system. Folder listings go through an iterator that lets the component fill one
 * new path per step.
 */
#include "sequencer/foundation/files/fremovablefilesystem.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/files/fpath.h"
#include "sequencer/foundation/files/fpathinterface.h"
#include "sequencer/foundation/modules/ipluginfactory.h"
#include "sequencer/foundation/streams/fpluginstreamproxy.h"

CMOBJECT_REGISTER(FRemovableFileSystem, FFileSystem, 0)

namespace {

// The interface of a path for one call into the component.
class PathArgument {
public:
    // For a null path `make` answers null, so the component receives a null interface and the
    // destructor has nothing to release.
    explicit PathArgument(FPath* path) : path(FPathInterface::make(path)) {}
    ~PathArgument() {
        if (path) path->release();
    }
    PathArgument(const PathArgument&) = delete;
    PathArgument& operator=(const PathArgument&) = delete;
    IPath* get() const { return path; }

private:
    IPath* path;
};

} // namespace

FRemovableFileSystem::FRemovableFileSystem(const FRemovableFileSystem& other)
    : FFileSystem(other), openStreamCount(other.getOpenStreamCount()) {}

FPluginFileSystem::FPluginFileSystem(IVirtualFileSystem* archive, FUnknown* component, FStream* stream,
                                     bool openedWritable)
    : archive(archive), component(component), stream(stream) {
    if (archive) archive->addRef();
    if (component) component->addRef();
    if (stream) stream->addRef();
    void* queried = nullptr;
    // A component that does not answer this interface leaves the bits clear, and the calls guarded
    // by `can` are refused.
    if (component && component->queryInterface(IVirtualFileSystemComponent::iid, &queried) == kResultOk &&
        queried) {
        auto* vfs = static_cast<IVirtualFileSystemComponent*>(queried);
        if (vfs->hasCapability("CanRead") == kResultOk) capabilities |= kCanRead;
        if (vfs->hasCapability("CanWrite") == kResultOk) capabilities |= kCanWrite;
        if (vfs->hasCapability("CanIterate") == kResultOk) capabilities |= kCanIterate;
        vfs->release();
    }
    // An archive opened for reading loses the write bit whatever the component claims:
    // capabilities of 7 become 5.
    if (!openedWritable) capabilities &= ~kCanWrite;
    // Without an archive there is nothing the component could be asked.
    if (!archive) capabilities = 0;
}

FPluginFileSystem::~FPluginFileSystem() {
    if (archive) archive->release();
    if (stream) stream->release();
    if (component) component->release();
}

// Takes over the reference on `opened`. A stream that arrives together with a failure code is
// released here, as nobody else would do it. On success the stream is counted, and the proxy is
// what keeps it from then on.
FStream* FPluginFileSystem::wrapStream(tresult result, IPluxStream* opened) {
    if (result != kResultOk || !opened) {
        if (opened) opened->release();
        return nullptr;
    }
    streamOpened();
    auto* proxy = new FPluginStreamProxy(opened, this);
    opened->release();
    return proxy;
}

FStream* FPluginFileSystem::createStream(FPath* path, int32 flags, int32*) {
    if (!can(kCanWrite)) return nullptr;
    PathArgument file(path);
    IPluxStream* opened = nullptr;
    // Only the low four bits of the flags reach the component; 0x21 is passed on as 1.
    tresult result = archive->openWrite(file.get(), flags & 15, &opened);
    return wrapStream(result, opened);
}

FStream* FPluginFileSystem::openStream(FPath* path, int32 flags, int32*) {
    if (!can(kCanRead)) return nullptr;
    PathArgument file(path);
    IPluxStream* opened = nullptr;
    tresult result = archive->openRead(file.get(), flags & 15, &opened);
    return wrapStream(result, opened);
}

// Drops the caller's reference and answers true even for null.
bool FPluginFileSystem::closeStream(FStream* closed) {
    if (closed) closed->release();
    return true;
}

bool FPluginFileSystem::deleteFile(FPath* path) {
    if (!can(kCanWrite)) return false;
    PathArgument file(path);
    return archive->deleteFile(file.get()) == kResultOk;
}

bool FPluginFileSystem::fileExists(FPath* path) {
    if (!can(kCanRead)) return false;
    PathArgument file(path);
    return archive->exists(file.get()) == kResultOk;
}

bool FPluginFileSystem::rename(FPath* path, const char16* newName) {
    if (!can(kCanWrite)) return false;
    PathArgument file(path);
    return archive->rename(file.get(), newName) == kResultOk;
}

bool FPluginFileSystem::move(FPath* path, FPath* destination, bool updatePath) {
    if (!can(kCanWrite)) return false;
    PathArgument file(path);
    PathArgument target(destination);
    return archive->move(file.get(), target.get(), updatePath) == kResultOk;
}

bool FPluginFileSystem::createFolder(FPath* path) {
    if (!can(kCanWrite)) return false;
    PathArgument folder(path);
    return archive->createFolder(folder.get()) == kResultOk;
}

int64 FPluginFileSystem::getFileSize(FPath* path) {
    if (!can(kCanRead)) return -1;
    PathArgument file(path);
    int64 size = 0;
    // A failed query gives 0, while a missing read capability gives -1 above.
    return archive->getSize(file.get(), &size) == kResultOk ? size : 0;
}

FFileIterator* FPluginFileSystem::newIterator(FPath* folder, int32 flags) {
    if (!can(kCanIterate)) return nullptr;
    PathArgument listed(folder);
    int8 low = static_cast<int8>(flags & 0xFF);
    IVirtualFileIterator* found = archive->newIterator(low, listed.get(), low);
    if (!found) return nullptr;
    auto* iterator = new FPluginFileIterator(found);
    found->release();
    return iterator;
}

// Only ends the component's work; the references to archive, stream and component stay until the
// destructor.
void FPluginFileSystem::unmount() {
    void* queried = nullptr;
    if (!component || component->queryInterface(IPluginBase::iid, &queried) != kResultOk || !queried) return;
    auto* base = static_cast<IPluginBase*>(queried);
    base->terminate();
    base->release();
}

FPluginFileIterator::FPluginFileIterator(IVirtualFileIterator* iterator) : iterator(iterator) {
    if (iterator) iterator->addRef();
}

FPluginFileIterator::~FPluginFileIterator() {
    if (currentEntry) currentEntry->release();
    if (iterator) iterator->release();
}

// The component fills `entry` through its interface object, whose release leaves this method's own
// reference on the path. The previous entry is released in each call, so a caller who needs it
// longer takes a reference. At the end both the result and `current` are null.
FPath* FPluginFileIterator::next() {
    if (!iterator) return nullptr;
    auto* entry = new FPath;
    IPath* out = FPathInterface::make(entry);
    tresult result = iterator->next(out);
    out->release();
    if (currentEntry) currentEntry->release();
    currentEntry = nullptr;
    if (result == kResultOk)
        currentEntry = entry;
    else
        entry->release();
    return currentEntry;
}

void FPluginFileIterator::reset() {
    if (currentEntry) currentEntry->release();
    currentEntry = nullptr;
    if (!iterator) return;
    iterator->reset();
    // Fetches the first entry at once, so a following `next` goes on to the second.
    next();
}
