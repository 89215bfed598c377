/*
 * Lists a folder completely into memory and hands out its entries one by one, and builds on that a
 * walk over whole folder trees. reset() reads, classifies and sorts the items; current() writes
 * the item at the index into one shared entry path, and next() does the same and steps on. The
 * walker holds a list of folders still to visit: each turn takes the front one, lists it to its
 * end and puts the subfolders found at the front. Its roots stay untouched, so reset() can start
 * the walk again from them.
 */
#include "sequencer/foundation/files/fnfileiterator.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/files/fnfilesystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

bool endsWithLnk(const std::string& name) {
    // The comparison starts four bytes before the end, so shorter names must leave first; a name
    // that is just ".lnk" passes.
    if (name.size() < 4) return false;
    return strcasecmp(name.c_str() + name.size() - 4, ".lnk") == 0;
}

// File systems of the kernel's own objects: a walk never descends into them.
bool isSystemFileSystem(const std::string& nativeText) {
    struct statfs info;
    // A path that cannot be queried counts as an ordinary one.
    if (statfs(nativeText.c_str(), &info) != 0) return false;
    // f_type is signed and its width depends on the platform; the cast lets a constant with the
    // top bit set, such as 0xcafe4a11, match where it has 32 bits.
    switch (static_cast<unsigned long>(info.f_type)) {
    case 0x9fa0:     // proc
    case 0x62656572: // sysfs
    case 0x1cd1:     // devpts
    case 0x27e0eb:   // cgroup
    case 0x63677270: // cgroup2
    case 0x64626720: // debugfs
    case 0x73636673: // securityfs
    case 0x74726163: // tracefs
    case 0x6165676C: // pstore
    case 0xcafe4a11: // bpf
    case 0x19800202: // mqueue
    case 0x62656570: // configfs
    case 0x65735543: // fusectl
        return true;
    default:
        return false;
    }
}

} // namespace

namespace {

FUnknown* createNativeIterator() {
    return static_cast<FObject*>(new FNFileIterator);
}

// Found by class id only: code that lists a folder without knowing the file system's classes.
MetaClass nativeIteratorById(nullptr, &createNativeIterator, &FNFileIterator::classId, nullptr);

} // namespace

FNFileIterator::FNFileIterator() : FNFileIterator(nullptr, 0, false) {}

// nativeFolder is the same object as the folder, seen as an FNPath and without a reference of its
// own, so the two must change together. The disk is read here already.
FNFileIterator::FNFileIterator(FPath* listedFolder, int32 iteratorFlags, bool skipTypes)
    : FFileIterator(listedFolder), flags(static_cast<uint8>(iteratorFlags)), skipFileTypes(skipTypes ? 1 : 0),
      nativeFolder(castToFNPath(listedFolder)) {
    reset();
}

FNFileIterator::~FNFileIterator() = default;

CmObject* FNFileIterator::clone() const {
    // The constructor reads the disk again, so the clone can hold other entries than this
    // iterator.
    return new FNFileIterator(folder, flags, skipFileTypes != 0);
}

bool FNFileIterator::open(FPath* newFolder) {
    // The new reference is taken before the old one is dropped, so reopening the folder already
    // held does not destroy it.
    if (newFolder) newFolder->addRef();
    if (folder) folder->release();
    folder = newFolder;
    nativeFolder = castToFNPath(newFolder);
    reset();
    return nativeFolder != nullptr;
}

// Every early return leaves an empty list at its end. As the names are gathered up front, entries
// can be deleted during the iteration without disturbing it.
void FNFileIterator::reset() {
    found.clear();
    index = 0;
    atEnd = 1;
    if (!nativeFolder) return;
    char16 text[FNPath::kMaxNativePath];
    nativeFolder->getNativePath(text);
    String folderText(text);
    if (folderText.isEmpty()) return;

    std::string pattern;
    if (folderText.findNext(0, u'*') < 0) {
        int32 length = folderText.length();
        bool endsWithSeparator = folderText.endsWith(ConstString(u"\\"));
        // Without "*", a text may have 257 characters, or 258 when the last is a separator.
        if (length > (endsWithSeparator ? 258 : 257)) return;
    }
    std::string native;
    FNPath probe(folderText.text16(), FPath::kFolder);
    if (!FNFileSystem::toNativePath(&probe, native)) {
        if (folderText == u"\\")
            native = "/";
        else
            return;
    }
    if (folderText.findNext(0, u'*') >= 0) {
        size_t slash = native.rfind('/');
        std::string parent;
        if (slash == std::string::npos) {
            pattern = native;
            parent = ".";
        } else {
            pattern.assign(native, slash + 1, std::string::npos);
            parent.assign(native, 0, slash == 0 ? 1 : slash);
        }
        native.swap(parent);
    }

    DIR* dir = opendir(native.c_str());
    if (!dir) return;
    int dirFd = dirfd(dir);
    while (struct dirent* item = readdir(dir)) {
        std::string itemName = item->d_name;
        if (itemName == "." || itemName == "..") continue;
        // With no flags, "*" also matches names that begin with a dot, and case counts.
        if (!pattern.empty() && fnmatch(pattern.c_str(), itemName.c_str(), 0) != 0) continue;
        struct stat info;
        // These defaults stand when the item vanishes before it can be examined.
        Found entryFound{itemName, FPath::kFile, 0};
        if (fstatat(dirFd, itemName.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISLNK(info.st_mode)) {
                // A link to a folder is reported as a link so that walks never loop through it.
                struct stat target;
                // This second query follows the link; a dangling link stays a file of size 0.
                if (fstatat(dirFd, itemName.c_str(), &target, 0) == 0) {
                    entryFound.kind = S_ISDIR(target.st_mode) ? FPath::kLink : FPath::kFile;
                    entryFound.size = target.st_size;
                }
            } else {
                entryFound.kind = S_ISDIR(info.st_mode) ? FPath::kFolder : FPath::kFile;
                entryFound.size = S_ISDIR(info.st_mode) ? 0 : info.st_size;
            }
        }
        // The name alone decides, so even a folder called "x.lnk" becomes a link, which the walker
        // does not enter.
        if (endsWithLnk(itemName)) entryFound.kind = FPath::kLink;
        found.push_back(std::move(entryFound));
    }
    closedir(dir);
    // Names compare byte by byte: "B" comes before "a".
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.name < b.name; });
    listed = true;
    atEnd = found.empty() ? 1 : 0;
}

FPath* FNFileIterator::current() {
    if (atEnd || !nativeFolder || index >= found.size()) return nullptr;
    const Found& item = found[index];
    // The entry still carries the previous item, so path and flags start afresh each time.
    entry.FPath::assign(*nativeFolder);
    entry.setFlags(0);
    // A folder pattern lists its parent: the entry goes below the folder part only.
    if (nativeFolder->getName().findNext(0, u'*') >= 0) entry.setName(u"");
    String itemName = FNFileSystem::fromNativePath(item.name.c_str());
    entry.append(itemName.text16(), item.kind);
    // Only the low 32 bits are cached: 4294967301 bytes are stored as 5.
    entry.setCachedSize(static_cast<int32>(static_cast<uint32>(item.size & 0xFFFFFFFF)));
    entry.setHidden(!item.name.empty() && item.name[0] == '.');
    if (!skipFileTypes) entry.updateFileType(false);
    return &entry;
}

FPath* FNFileIterator::next() {
    FPath* result = current();
    if (!listed || atEnd) return result;
    // The result points at the entry, which stepping does not touch; it changes with the next
    // current() or next().
    ++index;
    if (index >= found.size()) atEnd = 1;
    return result;
}

DiskWalker::DiskWalker(int32 volumeKinds) {
    addVolumeRoots(volumeKinds);
    reset();
}

DiskWalker::DiskWalker(FNPath* root) {
    if (root)
        roots.push_back(new FNPath(*root));
    else
        addVolumeRoots(kAllVolumes);
    reset();
}

DiskWalker::DiskWalker(const std::vector<FNPath*>& folders) {
    for (FNPath* folder : folders)
        if (folder) roots.push_back(new FNPath(*folder));
    // A list that holds nothing but null pointers also ends up here.
    if (roots.empty()) addVolumeRoots(kAllVolumes);
    reset();
}

DiskWalker::~DiskWalker() {
    dropIterator();
    clearPending();
    for (FNPath* root : roots) root->release();
}

// Extends the roots only; a running walk sees the new ones after reset().
void DiskWalker::addVolumeRoots(int32 kinds) {
    CmLinkedList volumes;
    volumes.setOwnership(CmContainer::kOwning);
    FNFileSystem::instance()->listVolumes(volumes, kinds);
    for (int32 i = 0; i < volumes.count(); ++i)
        if (FNPath* path = castToFNPath(volumes.at(i))) roots.push_back(new FNPath(*path));
}

void DiskWalker::dropIterator() {
    // The iterator works on listedFolder, so it goes first.
    delete iterator;
    iterator = nullptr;
    if (listedFolder) listedFolder->release();
    listedFolder = nullptr;
}

void DiskWalker::clearPending() {
    for (FNPath* path : pending) path->release();
    pending.clear();
}

void DiskWalker::reset() {
    dropIterator();
    clearPending();
    // Copies are queued because next() uses up the pending paths.
    for (FNPath* root : roots) pending.push_back(new FNPath(*root));
}

FPath* DiskWalker::next() {
    FNFileSystem* system = FNFileSystem::instance();
    for (;;) {
        while (!iterator) {
            if (pending.empty()) return nullptr;
            // The reference moves from the pending list to listedFolder, or is released when the
            // folder is gone.
            FNPath* folder = pending.front();
            pending.erase(pending.begin());
            if (!system->folderExists(folder)) {
                folder->release();
                continue;
            }
            listedFolder = folder;
            iterator = new FNFileIterator(folder, 0, false);
        }
        FPath* result = iterator->next();
        if (!result) {
            dropIterator();
            continue;
        }
        // Links and folders that are not visible are reported but not entered.
        if (!result->isFolder() || result->isLink() || !result->isVisible()) return result;
        std::string native;
        if (!FNFileSystem::toNativePath(result, native) || isSystemFileSystem(native)) return result;
        // A copy is needed, as the iterator refills its entry. With subfolders "a" and "b" the
        // list becomes b, a: "b" is visited first, once the current listing is finished.
        pending.insert(pending.begin(), new FNPath(*static_cast<FNPath*>(result)));
        return result;
    }
}
