/*
 * Presents a native folder, or the contents of a container file such as a resource archive, as a
 * file system with its own root. Operations on paths map the virtual path with toInnerPath, give
 * up when that yields null, and pass the result to the inner file system; iterators bring entries
 * back through toVirtualPath. The inner file system is either the native one, which is borrowed,
 * or one that this object owns and releases. Openers for container files come from one shared list
 * that is filled by registration.
 */
#include "sequencer/foundation/files/fvirtualfilesystem.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fresourcearchive.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

CMOBJECT_REGISTER(FVfsHandler, CmObject, 0)
CMOBJECT_REGISTER(FVFileSystem, FFileSystem, 0)
CMOBJECT_REGISTER(FVFileIterator, FFileIterator, 0)

namespace {

// Built on the first call, so a registration that runs during static initialisation finds a
// constructed list whatever the order of the source files.
CmLinkedList& handlers() {
    static CmLinkedList list;
    return list;
}

// Releases a mapped path when the operation is done.
class MappedPath {
public:
    // Takes over the reference that toInnerPath returns. A null path and a refused mapping both
    // leave the guard empty, which callers test before they use get().
    MappedPath(const FVFileSystem& fs, FPath* path) : path(path ? fs.toInnerPath(path) : nullptr) {}
    ~MappedPath() {
        if (path) path->release();
    }
    // A copy would release the same reference twice.
    MappedPath(const MappedPath&) = delete;
    MappedPath& operator=(const MappedPath&) = delete;
    FPath* get() const { return path; }
    explicit operator bool() const { return path != nullptr; }

private:
    FPath* path;
};

bool isDotSegment(const String& segment) {
    return segment == u"." || segment == u"..";
}

// The real path of the deepest existing folder or file on the way to native (symbolic links
// resolved); empty when not even the first component exists.
std::string realExistingPart(std::string native) {
    char resolved[PATH_MAX];
    // realpath fails when a component is missing, so the last component is dropped until the rest
    // resolves. With only "/skins/a" present, "/skins/a/new/b.png" is tried first, then
    // "/skins/a/new", then "/skins/a".
    while (!native.empty()) {
        if (realpath(native.c_str(), resolved)) return resolved;
        const size_t slash = native.rfind('/');
        if (slash == std::string::npos || slash == 0) break;
        native.resize(slash);
    }
    return std::string();
}

// True when mapped, once its symbolic links are resolved, is the root folder or lies below it.
// A link inside a skin folder that points elsewhere would otherwise let a name from the skin
// reach any file of the machine.
bool staysBelow(const FNPath& root, const FPath& mapped) {
    std::string rootNative;
    std::string mappedNative;
    if (!FNFileSystem::toNativePath(&root, rootNative) || !FNFileSystem::toNativePath(&mapped, mappedNative))
        return false;
    // A link whose target is missing cannot be judged; creating through it would follow it.
    struct stat link;
    char resolved[PATH_MAX];
    // lstat looks at the link itself while realpath follows it, so success of the first and
    // failure of the second means a link without a target.
    if (lstat(mappedNative.c_str(), &link) == 0 && S_ISLNK(link.st_mode) &&
        !realpath(mappedNative.c_str(), resolved))
        return false;
    // Without the root folder nothing below it exists, so nothing can lead elsewhere.
    if (!realpath(rootNative.c_str(), resolved)) return true;
    const std::string realRoot = resolved;
    // The mapped item may not exist yet, for example when it is about to be created; its deepest
    // existing ancestor is judged instead.
    const std::string realMapped = realExistingPart(mappedNative);
    if (realMapped == realRoot) return true;
    // The closing slash keeps a sibling from passing as a child: "/skins/dark2" starts with
    // "/skins/dark" but not with "/skins/dark/". The root "/" already ends in one, and a second
    // would match nothing.
    const std::string prefix = realRoot == "/" ? realRoot : realRoot + "/";
    return realMapped.compare(0, prefix.size(), prefix) == 0;
}

// Hands the caller the reference to the opened archive, or null after releasing one that did not
// open.
FFileSystem* openResourceArchive(FPath* file) {
    auto* archive = new FResourceArchive(file);
    if (archive->open()) return archive;
    archive->release();
    return nullptr;
}

OneTimeProcedure resourceHandlerProcedure(true, &registerResourceArchiveHandler, "FVFileSystem", 0);

} // namespace

bool registerResourceArchiveHandler() {
    // The static is initialised once, so further calls answer the first result and do not append a
    // second handler.
    static bool registered =
        registerVfsHandler(const_cast<FFileType*>(&resourceFileType()), &openResourceArchive);
    return registered;
}

// The list owns the new handler. Equal types are not rejected; the search starts at the head, so
// the handler registered first wins.
bool registerVfsHandler(FFileType* type, VfsOpener opener) {
    if (!type || !opener) return false;
    CmLinkedList& list = handlers();
    list.setOwnership(CmContainer::kOwning);
    return list.append(new FVfsHandler(type, opener));
}

FVFileSystem::FVFileSystem() = default;

// Ends in one of three states: a native folder with rootFolder set, an inner file system made by a
// handler, or no inner file system at all. In the last state the operations fail or answer null or
// 0, so callers can test for it after construction.
FVFileSystem::FVFileSystem(FPath* path, bool readOnly)
    : permissions(readOnly ? kVfsRead : kVfsRead | kVfsWrite) {
    if (!path) return;
    FNPath* native = castToFNPath(path);
    if (native && native->isFolder()) {
        inner = FNFileSystem::instance();
        borrowed = true;
        // A copy of its own, so that later changes to the caller's path do not move the root.
        rootFolder = new FNPath(*native);
        return;
    }
    const FFileType& type = path->getFileType();
    CmLinkedList& list = handlers();
    for (const CmLink* link = list.getHead(); link; link = link->next) {
        auto* handler = static_cast<FVfsHandler*>(link->object);
        if (!handler->getFileType() || !handler->getFileType()->matches(type)) continue;
        // The first matching handler decides. When its opener returns null the search still ends,
        // and inner stays null.
        inner = handler->getOpener()(path);
        break;
    }
}

// Takes over the caller's reference to fileSystem, unless it is the shared native instance. No
// root folder is set, so paths reach the inner file system as unchanged clones.
FVFileSystem::FVFileSystem(FFileSystem* fileSystem, bool readOnly)
    : inner(fileSystem), borrowed(fileSystem == FNFileSystem::instance()),
      permissions(readOnly ? kVfsRead : kVfsRead | kVfsWrite) {}

FVFileSystem::~FVFileSystem() {
    if (inner && !borrowed) inner->release();
    if (rootFolder) rootFolder->release();
}

void FVFileSystem::setWritable(bool writable) {
    permissions = writable ? (permissions | kVfsWrite) : (permissions & ~kVfsWrite);
}

// Every path returned here carries a reference that the caller must release, whether it is a
// clone, the root folder or a new path. Null means that the path was null or leads outside the
// root. Below a root folder, "images\knob.png" becomes the root plus the folder "images" plus the
// file "knob.png".
FPath* FVFileSystem::toInnerPath(FPath* path) const {
    if (!path) return nullptr;
    if (!rootFolder) return static_cast<FPath*>(path->clone());
    // This is the root object itself and not a copy; the added reference balances the caller's
    // release.
    if (path->isRoot()) {
        rootFolder->addRef();
        return rootFolder;
    }
    String full;
    path->getFullPath(full);
    std::vector<String> segments;
    int32 length = full.length();
    for (int32 start = 0; start < length;) {
        int32 end = full.findNext(start, u'\\');
        if (end < 0) end = length;
        // Leading, closing and doubled separators produce empty segments, which are skipped.
        if (end > start) {
            String segment;
            full.extract(segment, start, end - start);
            // The root is the boundary: a segment that names the folder itself or its parent
            // would let a virtual path reach outside it.
            if (isDotSegment(segment)) return nullptr;
            segments.push_back(std::move(segment));
        }
        start = end + 1;
    }
    auto* mapped = new FNPath(*rootFolder);
    for (size_t i = 0; i < segments.size(); ++i) {
        bool last = i + 1 == segments.size();
        // Segments before the last one must be folders; only the last takes over the kind of the
        // virtual path.
        mapped->append(segments[i].text16(), last && path->isFile() ? FPath::kFile : FPath::kFolder);
    }
    // Checked on the finished path, because symbolic links show only in the real location and not
    // in the segment names.
    if (!staysBelow(*rootFolder, *mapped)) {
        mapped->release();
        return nullptr;
    }
    return mapped;
}

// The way back from toInnerPath: the root's text is cut out of the folder and the name stays. With
// the root "\skins\dark\", the folder "\skins\dark\images\" becomes "images\". A folder that does
// not contain the root's text is kept as it is. The caller owns the result.
FPath* FVFileSystem::toVirtualPath(FPath* path) const {
    if (!path) return nullptr;
    if (!rootFolder) return static_cast<FPath*>(path->clone());
    String rootText;
    rootFolder->getFullPath(rootText);
    String folder(path->getFolder());
    int32 at = rootText.isEmpty() ? -1 : folder.findNext(0, rootText);
    if (at >= 0) folder.remove(at, rootText.length());
    return new FPath(path->getName().text16(), folder.text16(),
                     path->isFolder() ? FPath::kFolder : FPath::kFile);
}

// When the refusal comes from here, for want of an inner file system, write permission or a
// mapping, error is not written; a caller that reads it must set it beforehand.
FStream* FVFileSystem::createStream(FPath* path, int32 flags, int32* error) {
    if (!inner || !isWritable()) return nullptr;
    MappedPath mapped(*this, path);
    if (!mapped) return nullptr;
    return inner->createStream(mapped.get(), flags, error);
}

FStream* FVFileSystem::openStream(FPath* path, int32 flags, int32* error) {
    if (!inner) return nullptr;
    // Opening for writing changes the storage as creating does.
    if ((flags & kWrite) && !isWritable()) return nullptr;
    MappedPath mapped(*this, path);
    if (!mapped) return nullptr;
    return inner->openStream(mapped.get(), flags, error);
}

bool FVFileSystem::closeStream(FStream* stream) {
    // A file stream holds its own reference on its path, so the path stays valid for the inner
    // file system's change report until the stream is released; streams opened here may also be
    // closed through the native file system, which serves archive paths through this one.
    return inner && stream && inner->closeStream(stream);
}

bool FVFileSystem::deleteFile(FPath* path) {
    if (!inner || !isWritable()) return false;
    MappedPath mapped(*this, path);
    return mapped && inner->deleteFile(mapped.get());
}

bool FVFileSystem::fileExists(FPath* path) {
    if (!inner) return false;
    MappedPath mapped(*this, path);
    return mapped && inner->fileExists(mapped.get());
}

bool FVFileSystem::rename(FPath* path, const char16* newName) {
    if (!inner || !isWritable()) return false;
    // A new name is one name: it must not move the item to another folder.
    if (newName) {
        String name(newName);
        // Both separators are refused: the backslash divides virtual paths and the slash divides
        // native ones. A null name is left to the inner file system.
        if (name.findNext(0, u'\\') >= 0 || name.findNext(0, u'/') >= 0 || isDotSegment(name)) return false;
    }
    MappedPath mapped(*this, path);
    return mapped && inner->rename(mapped.get(), newName);
}

bool FVFileSystem::move(FPath* path, FPath* destination, bool updatePath) {
    if (!inner || !isWritable()) return false;
    MappedPath mapped(*this, path);
    MappedPath mappedDestination(*this, destination);
    // Both ends must map, so a destination outside the root stops the move before the inner file
    // system is asked.
    return mapped && mappedDestination && inner->move(mapped.get(), mappedDestination.get(), updatePath);
}

FPath* FVFileSystem::copy(FPath* path, FPath* destination, UProgressNotifier* progress, int32* error) {
    if (!inner) return nullptr;
    MappedPath mapped(*this, path);
    MappedPath mappedDestination(*this, destination);
    if (!mapped || !mappedDestination) return nullptr;
    FPath* result = inner->copy(mapped.get(), mappedDestination.get(), progress, error);
    if (!result) return nullptr;
    // The inner file system may answer the mapped destination itself, which its guard releases, or
    // another path object, which has to be released here. The caller gets back its own
    // destination, without a new reference.
    if (result != mappedDestination.get()) result->release();
    return destination;
}

bool FVFileSystem::createFolder(FPath* path) {
    if (!inner || !isWritable()) return false;
    MappedPath mapped(*this, path);
    return mapped && inner->createFolder(mapped.get());
}

bool FVFileSystem::setCurrentFolder(FPath* path) {
    if (!inner) return false;
    MappedPath mapped(*this, path);
    return mapped && inner->setCurrentFolder(mapped.get());
}

bool FVFileSystem::getVolumeName(FPath* path, String& out) {
    if (!inner) {
        out = u"";
        return false;
    }
    MappedPath mapped(*this, path);
    return mapped && inner->getVolumeName(mapped.get(), out);
}

bool FVFileSystem::deleteFolder(FPath* path, bool recursive) {
    if (!inner || !isWritable()) return false;
    MappedPath mapped(*this, path);
    return mapped && inner->deleteFolder(mapped.get(), recursive);
}

bool FVFileSystem::getFileTimes(FPath* path, int64& modified, int64& created) {
    if (!inner) return false;
    MappedPath mapped(*this, path);
    return mapped && inner->getFileTimes(mapped.get(), modified, created);
}

int64 FVFileSystem::getStreamSize(FStream* stream) {
    return inner ? inner->getStreamSize(stream) : 0;
}

// The answer 0 also stands for a path that does not map, so it does not prove that an empty file
// exists; fileExists tells the two apart.
int64 FVFileSystem::getFileSize(FPath* path) {
    if (!inner) return 0;
    MappedPath mapped(*this, path);
    return mapped ? inner->getFileSize(mapped.get()) : 0;
}

bool FVFileSystem::makeValidName(String& name, char16 replacement, bool trim) {
    return inner && inner->makeValidName(name, replacement, trim);
}

// The existence check goes through the mapping too, so a folder outside the root gives null and
// not an iterator without entries.
FFileIterator* FVFileSystem::newIterator(FPath* folder, int32 flags) {
    if (!inner || !folder || !fileExists(folder)) return nullptr;
    return new FVFileIterator(this, folder, flags);
}

FVFileIterator::FVFileIterator() = default;

FVFileIterator::FVFileIterator(FVFileSystem* fileSystem, FPath* folder, int32 flags)
    : fileSystem(fileSystem) {
    if (!fileSystem) return;
    // Kept for the life of the iterator, since the inner iterator was made from this path. It is
    // null when the folder does not map; innerIterator is then not created and next has nothing to
    // list.
    innerFolder = fileSystem->toInnerPath(folder);
    if (innerFolder && fileSystem->getInner())
        innerIterator = fileSystem->getInner()->newIterator(innerFolder, flags);
}

FVFileIterator::~FVFileIterator() {
    // The inner iterator goes before the folder it was made for.
    if (innerIterator) innerIterator->release();
    if (currentEntry) currentEntry->release();
    if (innerFolder) innerFolder->release();
}

// The returned entry belongs to the iterator and is released by the following call or the
// destructor, so a caller that keeps it must add a reference. Null marks the end.
FPath* FVFileIterator::next() {
    if (!innerIterator) return currentEntry;
    if (currentEntry) currentEntry->release();
    currentEntry = nullptr;
    if (FPath* entry = innerIterator->next()) currentEntry = fileSystem->toVirtualPath(entry);
    return currentEntry;
}

// Leaves currentEntry alone, so the entry handed out last stays valid until next is called again.
void FVFileIterator::reset() {
    if (innerIterator) innerIterator->reset();
}
