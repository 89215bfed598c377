#include "sequencer/foundation/files/ffilearchive.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/codepage.h"
#include "sequencer/foundation/console/fconsole.h"
#include "sequencer/foundation/files/fnfileiterator.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/fbufferedstream.h"
#include "sequencer/foundation/streams/ffilestream.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/foundation/streams/fstreamproxy.h"
#include "sequencer/foundation/streams/uprogressnotifier.h"

#include <string>
#include <vector>

CMOBJECT_REGISTER_ABSTRACT(FFileArchiveNode, CmILink, 0)

namespace {

// The non-empty components of a path's full text.
std::vector<String> splitPath(const FPath& path) {
    std::vector<String> parts;
    String full;
    path.getFullPath(full);
    int32 n = full.length();
    int32 begin = 0;
    for (int32 i = 0; i <= n; ++i) {
        if (i == n || full.getChar16(i) == u'\\') {
            if (i > begin) {
                String part;
                full.extract(part, begin, i - begin);
                parts.push_back(part);
            }
            begin = i + 1;
        }
    }
    return parts;
}

FFileArchiveNode* findChild(FFileArchiveNode* folder, const ConstString& name, bool wantFolder,
                            bool anyKind) {
    for (FFileArchiveNode* child = folder->getFirstChild(); child; child = child->getNextSibling()) {
        if (!anyKind && child->isFolder() != wantFolder) continue;
        String childName;
        child->getName(childName);
        if (childName.compare(name, ConstString::kCaseInsensitive) == 0) return child;
    }
    return nullptr;
}

// The temporary folder is shared by every user of the machine. The cache lives below a "~Cache"
// folder that is this user's alone (a real folder, owned by us, mode 0700), so nobody else can
// plant contents that would override entries or redirect what the archive writes. False when
// such a folder cannot be had.
bool makePrivateCacheRoot() {
    FNPath cacheRoot(u"~Cache", FNPath::kTempFolder, FPath::kFolder);
    return FNFileSystem::instance()->createPrivateFolder(&cacheRoot);
}

} // namespace

// FFileArchiveNode

FFileArchiveNode::FFileArchiveNode() {
    children.setOwnership(CmContainer::kOwning);
}

FFileArchiveNode::~FFileArchiveNode() {
    children.removeAll();
    if (linkedFile) linkedFile->release();
}

bool FFileArchiveNode::isEqual(const CmObject* other) const {
    if (!other || !other->isTypeOf("FFileArchiveNode")) return false;
    auto* node = static_cast<const FFileArchiveNode*>(other);
    String a, b;
    getName(a);
    node->getName(b);
    return node->isFolder() == isFolder() && a.compare(b, ConstString::kCaseInsensitive) == 0;
}

int32 FFileArchiveNode::compare(const CmObject* other) const {
    if (!other || !other->isTypeOf("FFileArchiveNode")) return CmObject::compare(other);
    auto* node = static_cast<const FFileArchiveNode*>(other);
    if (isFolder() != node->isFolder()) return isFolder() ? -1 : 1;
    String a, b;
    getName(a);
    node->getName(b);
    int32 result = a.compare(b, ConstString::kCaseInsensitive);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

void FFileArchiveNode::addChild(FFileArchiveNode* child) {
    if (!child) return;
    child->parent = this;
    children.append(child);
}

FFileArchiveNode* FFileArchiveNode::getFirstChild() const {
    return static_cast<FFileArchiveNode*>(children.getHead());
}

FFileArchiveNode* FFileArchiveNode::getNextSibling() const {
    return static_cast<FFileArchiveNode*>(getNext());
}

void FFileArchiveNode::appendArchivePath(const FFileArchiveNode* root, String& out) const {
    std::vector<String> names;
    for (const FFileArchiveNode* n = this; n && n != root; n = n->getParent()) {
        String part;
        n->getName(part);
        names.push_back(part);
    }
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        out.append(u'\\');
        out.append(*it);
    }
}

void FFileArchiveNode::setLinkedFile(FNPath* file) {
    if (file) file->addRef();
    if (linkedFile) linkedFile->release();
    linkedFile = file;
}

int32 FFileArchiveNode::countFiles(bool countFolders, bool recursive, int64* sizeSum) const {
    int32 count = 0;
    for (FFileArchiveNode* child = getFirstChild(); child; child = child->getNextSibling()) {
        if (child->isFolder()) {
            if (countFolders) ++count;
            if (recursive) count += child->countFiles(countFolders, recursive, sizeSum);
        } else {
            ++count;
            if (sizeSum) *sizeSum += child->getUnpackedSize();
        }
    }
    return count;
}

// FFileArchive

FFileArchive::FFileArchive(FPath* path) : options(kArchiveBuffered) {
    if (path) archivePath = static_cast<FPath*>(path->clone());
}

FFileArchive::FFileArchive(FStream* archiveStream) : stream(archiveStream) {
    if (stream) stream->addRef();
}

FFileArchive::~FFileArchive() {
    close();
    if (archivePath) archivePath->release();
    if (stream) stream->release();
    if (cacheFolder) {
        if ((options & kArchivePersistentCache) == 0 && FNFileSystem::instance()->fileExists(cacheFolder))
            FNFileSystem::instance()->deleteFolder(cacheFolder, true);
        cacheFolder->release();
    }
}

bool FFileArchive::isSafeEntryName(const ConstString& name) {
    int32 n = name.length();
    if (n == 0) return false;
    if (name.compare(ConstString(".")) == 0 || name.compare(ConstString("..")) == 0) return false;
    for (int32 i = 0; i < n; ++i) {
        char16 c = name.getChar16(i);
        if (c == u'\\' || c == u'/' || c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

namespace {

FFileArchive::TreeFactory gFileArchiveTreeFactory = nullptr;

} // namespace

FFileArchive::TreeFactory FFileArchive::setTreeFactory(TreeFactory factory) {
    TreeFactory previous = gFileArchiveTreeFactory;
    gFileArchiveTreeFactory = factory;
    return previous;
}

FFileArchive::TreeFactory FFileArchive::getTreeFactory() {
    return gFileArchiveTreeFactory;
}

CmObject* FFileArchive::getTree() {
    if (!tree && root && gFileArchiveTreeFactory) tree = gFileArchiveTreeFactory(root);
    return tree;
}

void FFileArchive::setRoot(FFileArchiveNode* newRoot) {
    // The tree points into the old nodes.
    if (tree && newRoot != root) {
        tree->release();
        tree = nullptr;
    }
    if (root) root->release();
    root = newRoot;
}

void FFileArchive::setStream(FStream* newStream) {
    if (stream && stream != newStream) FNFileSystem::instance()->closeStream(stream);
    stream = newStream;
}

bool FFileArchive::open() {
    if (!archivePath) return stream != nullptr;
    if (stream) close();
    FStream* file = FNFileSystem::instance()->openStream(archivePath, kRead | kShareRead, nullptr);
    if (!file) return false;
    if (options & kArchiveBuffered) {
        stream = new FBufferedStream(file, 4096, false);
        file->release();
    } else {
        stream = file;
    }
    return true;
}

bool FFileArchive::close() {
    if (archivePath && stream) {
        FNFileSystem::instance()->closeStream(stream);
        stream = nullptr;
    }
    setRoot(nullptr);
    return true;
}

bool FFileArchive::pack(FNPath*, int32, UProgressNotifier*, const FUID*) {
    return false;
}

bool FFileArchive::save(int32, FPath*, UProgressNotifier*) {
    return false;
}

FFileArchiveNode* FFileArchive::newNode(bool) {
    return nullptr;
}

FFileArchiveNode* FFileArchive::findNode(FPath* path) const {
    if (!root || !path) return nullptr;
    if (path->isRoot()) return root;
    FFileArchiveNode* node = root;
    for (const String& part : splitPath(*path)) {
        FFileArchiveNode* match = findChild(node, part, false, true);
        if (!match) {
            String trimmed(part);
            trimmed.trim();
            if (trimmed.compare(part) != 0) match = findChild(node, trimmed, false, true);
        }
        if (!match) return nullptr;
        node = match;
    }
    return node;
}

FFileArchiveNode* FFileArchive::createNode(FPath* path) {
    if (!path) return nullptr;
    if (!root) {
        root = newNode(true);
        if (!root) return nullptr;
    }
    std::vector<String> parts = splitPath(*path);
    for (const String& part : parts)
        if (!isSafeEntryName(part)) return nullptr;
    size_t folderParts = path->isFolder() ? parts.size() : (parts.empty() ? 0 : parts.size() - 1);
    if (!path->isFolder() && parts.empty()) return nullptr;
    FFileArchiveNode* node = root;
    for (size_t i = 0; i < folderParts; ++i) {
        FFileArchiveNode* folder = findChild(node, parts[i], true, false);
        if (!folder) {
            folder = newNode(true);
            if (!folder) return nullptr;
            folder->setName(parts[i]);
            node->addChild(folder);
        }
        node = folder;
    }
    if (!path->isFolder()) {
        FFileArchiveNode* file = newNode(false);
        if (!file) return nullptr;
        file->setName(parts.back());
        node->addChild(file);
        node = file;
    }
    return node;
}

FNPath* FFileArchive::getCacheFolder() {
    if (cacheFolder) return cacheFolder;
    if (!makePrivateCacheRoot()) return nullptr;
    auto* folder = new FNPath(u"File Archive", FNPath::kTempFolder, FPath::kFolder, u"~Cache", true);
    if (archivePath) {
        String name(archivePath->getName());
        if (options & kArchivePersistentCache) {
            String full;
            archivePath->getFullPath(full);
            uint32 h = 0;
            for (int32 i = 0; i < full.length(); ++i) h = (h * 64 + full.getChar16(i)) % 65535;
            String prefixed;
            prefixed.printf("(%04X)", h);
            prefixed.append(name);
            name = prefixed;
        }
        folder->setName(name.text16());
    }
    folder->makeValid(u'_');
    if ((options & kArchivePersistentCache) == 0) {
        folder->makeUniqueName();
        // Taken at once, so that a second archive of the same name picks another folder.
        FNFileSystem::instance()->createFolder(folder);
    }
    cacheFolder = folder;
    return cacheFolder;
}

FNPath* FFileArchive::getCachePath(FPath* path, FFileArchiveNode* node) {
    if (node && node->getLinkedFile()) return static_cast<FNPath*>(node->getLinkedFile()->clone());
    if (!path) return nullptr;
    String archiveText;
    for (const String& part : splitPath(*path)) {
        // Names from the archive never leave the cache folder.
        if (!isSafeEntryName(part)) return nullptr;
        archiveText.append(u'\\');
        archiveText.append(part);
    }
    if (archiveText.isEmpty()) return nullptr;
    FNPath* folder = getCacheFolder();
    if (!folder) return nullptr;
    String text;
    folder->getFullPath(text);
    text.append(archiveText);
    if (text.length() > FNPath::kMaxNativePath) return nullptr;
    return new FNPath(text.text16(), path->isFolder() ? FPath::kFolder : FPath::kFile);
}

FStream* FFileArchive::createStream(FPath* path, int32 flags, int32* error) {
    if (!path || !path->isFile()) return nullptr;
    FFileArchiveNode* node = findNode(path);
    if (!node || node->isFolder()) node = createNode(path);
    if (!node) return nullptr;
    FNPath* cachePath = getCachePath(path, node);
    if (!cachePath) return nullptr;
    node->setNodeFlags((node->getNodeFlags() | FFileArchiveNode::kNodeOverridden) &
                       ~FFileArchiveNode::kNodeDeleted);
    FStream* result = FNFileSystem::instance()->createStream(cachePath, flags, error);
    cachePath->release();
    return result;
}

FStream* FFileArchive::openStream(FPath* path, int32 flags, int32* error) {
    if (!path || !path->isFile() || !isOpen()) return nullptr;
    FNFileSystem* fs = FNFileSystem::instance();
    FFileArchiveNode* node = findNode(path);
    if (!node) {
        if ((options & kArchivePersistentCache) == 0) return nullptr;
        FNPath* cachePath = getCachePath(path, nullptr);
        FStream* result = nullptr;
        if (cachePath && fs->fileExists(cachePath)) {
            FFileArchiveNode* created = createNode(path);
            if (created) {
                created->setNodeFlags(created->getNodeFlags() | FFileArchiveNode::kNodeOverridden);
                result = fs->openStream(cachePath, flags, error);
            }
        }
        if (cachePath) cachePath->release();
        return result;
    }
    if (node->isDeleted() || node->isFolder()) return nullptr;
    if ((flags & kWrite) && !node->isOverridden()) {
        FNPath* cachePath = getCachePath(path, node);
        if (!cachePath) return nullptr;
        FStream* result = nullptr;
        if (FFileSystem::copyFileBetween(*this, path, *fs, cachePath, nullptr, true, nullptr)) {
            node->setNodeFlags(node->getNodeFlags() | FFileArchiveNode::kNodeOverridden);
            result = fs->openStream(cachePath, flags, error);
        }
        cachePath->release();
        if (result) return result;
    }
    if (node->isOverridden()) {
        FNPath* cachePath = getCachePath(path, node);
        if (!cachePath) return nullptr;
        int32 mode = node->getLinkedFile() ? (flags | kShareRead) : flags;
        FStream* result = fs->openStream(cachePath, mode, error);
        cachePath->release();
        return result;
    }
    if (node->getOffset() >= 0 && node->getStoredSize() > 0) return newSubStream(node);
    // An empty entry reads as an empty stream, so that it copies and extracts like any file.
    if (node->getStoredSize() == 0 && (flags & kWrite) == 0) return new FMemoryStream;
    return nullptr;
}

bool FFileArchive::closeStream(FStream* closing) {
    return FNFileSystem::instance()->closeStream(closing);
}

bool FFileArchive::deleteFile(FPath* path) {
    FFileArchiveNode* node = findNode(path);
    if (!node) return false;
    if (node->isOverridden()) {
        if (node->getLinkedFile()) {
            // A linked file belongs to its owner outside the archive: only the link goes.
            node->setLinkedFile(nullptr);
        } else if (FNPath* cachePath = getCachePath(path, node)) {
            FNFileSystem::instance()->deleteFile(cachePath);
            cachePath->release();
        }
    }
    node->setNodeFlags(node->getNodeFlags() | FFileArchiveNode::kNodeDeleted);
    return true;
}

bool FFileArchive::fileExists(FPath* path) {
    FFileArchiveNode* node = findNode(path);
    return node && !node->isDeleted();
}

bool FFileArchive::rename(FPath* path, const char16* newName) {
    FFileArchiveNode* node = findNode(path);
    if (!node || node->isDeleted() || !newName || !isSafeEntryName(ConstString(newName))) return false;
    node->setName(ConstString(newName));
    return true;
}

bool FFileArchive::getFileTimes(FPath* path, int64& modified, int64& created) {
    FFileArchiveNode* node = findNode(path);
    if (!node) return false;
    if (node->isOverridden()) {
        FNPath* cachePath = getCachePath(path, node);
        bool ok = cachePath && FNFileSystem::instance()->getFileTimes(cachePath, modified, created);
        if (cachePath) cachePath->release();
        return ok;
    }
    return archivePath && FNFileSystem::instance()->getFileTimes(archivePath, modified, created);
}

int64 FFileArchive::getStreamSize(FStream* entryStream) {
    if (!entryStream) return 0;
    if (entryStream->isTypeOf("FFileStream")) return FNFileSystem::instance()->getStreamSize(entryStream);
    if (entryStream->isTypeOf("FStreamProxy"))
        return static_cast<FStreamProxy*>(entryStream)->getWindowSize();
    return 0;
}

int64 FFileArchive::getFileSize(FPath* path) {
    FFileArchiveNode* node = findNode(path);
    if (!node) return 0;
    if (node->isOverridden()) {
        FNPath* cachePath = getCachePath(path, node);
        int64 size = cachePath ? FNFileSystem::instance()->getFileSize(cachePath) : 0;
        if (cachePath) cachePath->release();
        return size;
    }
    return node->isFolder() ? 0 : node->getStoredSize();
}

FFileIterator* FFileArchive::newIterator(FPath* folder, int32) {
    if (!fileExists(folder)) return nullptr;
    FFileArchiveNode* node = findNode(folder);
    return new FFileArchiveIterator(folder, node && node->isFolder() ? node : nullptr);
}

FStream* FFileArchive::newSubStream(FFileArchiveNode* node) {
    if (!node) return nullptr;
    if ((options & kArchiveOwnHandles) && archivePath) {
        FStream* own = FNFileSystem::instance()->openStream(archivePath, kRead | kShareRead, nullptr);
        if (own) return new FFileArchiveSubStream(this, own, node->getOffset(), node->getStoredSize());
    }
    if (!stream) return nullptr;
    return new FStreamProxy(stream, node->getOffset(), node->getStoredSize());
}

bool FFileArchive::extractFile(FPath* path, FPath* nativeFolder, UProgressNotifier* progress) {
    FNPath* folder = castToFNPath(nativeFolder);
    if (!folder || !path || !path->isFile()) return false;
    FFileArchiveNode* node = findNode(path);
    String name;
    if (node)
        node->getName(name);
    else
        name = path->getName();
    if (!isSafeEntryName(name)) return false;
    FNPath target(name.text16(), *folder, FPath::kFile);
    return FFileSystem::copyFileBetween(*this, path, *FNFileSystem::instance(), &target, progress, true,
                                        nullptr) != nullptr;
}

bool FFileArchive::extractAll(FPath* nativeFolder, UProgressNotifier* progress) {
    FPath rootPath(u"", u"\\", FPath::kFolder);
    return extractFolder(&rootPath, nativeFolder, progress);
}

namespace {

// What one extraction made, so that a cancelled one can take it back.
struct ExtractionLog {
    std::vector<FNPath> files;
    std::vector<FNPath> folders;

    void undo() {
        FNFileSystem* fs = FNFileSystem::instance();
        for (auto it = files.rbegin(); it != files.rend(); ++it) fs->deleteFile(&*it);
        for (auto it = folders.rbegin(); it != folders.rend(); ++it) fs->deleteFolder(&*it, false);
    }
};

thread_local ExtractionLog* activeLog = nullptr;

} // namespace

bool FFileArchive::extractFolder(FPath* archiveFolder, FPath* nativeFolder, UProgressNotifier* progress) {
    FNPath* folder = castToFNPath(nativeFolder);
    if (!folder || !archiveFolder || !archiveFolder->isFolder()) return false;
    FFileArchiveNode* node = findNode(archiveFolder);
    if (!node || !node->isFolder()) return false;
    FNFileSystem* fs = FNFileSystem::instance();

    ExtractionLog log;
    ExtractionLog* outerLog = activeLog;
    activeLog = &log;

    FNPath target(*folder);
    String name;
    node->getName(name);
    bool ok = true;
    if (node != root && !name.isEmpty()) {
        if (!isSafeEntryName(name)) {
            activeLog = outerLog;
            return false;
        }
        target = FNPath(name.text16(), *folder, FPath::kFolder);
        bool existed = fs->folderExists(&target);
        ok = fs->createFolder(&target);
        if (ok && !existed) log.folders.push_back(target);
    }

    std::atomic<bool> cancel{false};
    std::atomic<bool>* previousFlag = nullptr;
    int64 divisor = 1;
    if (ok && progress) {
        int64 total = 0;
        node->countFiles(false, true, &total);
        divisor = beginScaledProgress(*progress, total, &cancel, previousFlag);
    }
    int64 done = 0;
    bool cancelled = false;
    if (ok) ok = extractInto(node, target, progress, cancel, done, divisor, cancelled);
    if (progress) endScaledProgress(*progress, previousFlag);
    activeLog = outerLog;
    if (cancelled) {
        log.undo();
        return false;
    }
    if (outerLog) {
        outerLog->files.insert(outerLog->files.end(), log.files.begin(), log.files.end());
        outerLog->folders.insert(outerLog->folders.end(), log.folders.begin(), log.folders.end());
    }
    return ok;
}

bool FFileArchive::extractInto(FFileArchiveNode* folderNode, FNPath& target, UProgressNotifier* progress,
                               std::atomic<bool>& cancel, int64& done, int64 divisor, bool& cancelled) {
    FNFileSystem* fs = FNFileSystem::instance();
    for (FFileArchiveNode* child = folderNode->getFirstChild(); child; child = child->getNextSibling()) {
        if (child->isDeleted()) continue;
        if (progress && progress->isCancelled()) {
            cancelled = true;
            return false;
        }
        String name;
        child->getName(name);
        if (!isSafeEntryName(name)) return false;
        if (child->isFolder()) {
            FNPath sub(name.text16(), target, FPath::kFolder);
            bool existed = fs->folderExists(&sub);
            if (!fs->createFolder(&sub)) return false;
            if (!existed) activeLog->folders.push_back(sub);
            if (!extractInto(child, sub, progress, cancel, done, divisor, cancelled)) return false;
            continue;
        }
        FPath entryPath;
        String full;
        child->appendArchivePath(root, full);
        entryPath.setFullPath(full.text16(), FPath::kFile);
        FNPath file(name.text16(), target, FPath::kFile);
        bool ok;
        if (progress) {
            progress->setText(name);
            ForwardingProgress forward(progress, static_cast<int32>(done / divisor));
            ok = extractFile(&entryPath, &target, &forward);
        } else {
            ok = extractFile(&entryPath, &target, nullptr);
        }
        if (!ok) {
            if (progress && progress->isCancelled()) cancelled = true;
            return false;
        }
        activeLog->files.push_back(file);
        done += child->getUnpackedSize();
        if (progress) progress->setValue(static_cast<int32>(done / divisor));
    }
    return true;
}

bool FFileArchive::linkFile(FPath* path, FNPath* outsideFile) {
    if (!path || !path->isFile() || !outsideFile) return false;
    FFileArchiveNode* node = findNode(path);
    if (!node || node->isFolder()) node = createNode(path);
    if (!node) return false;
    node->setNodeFlags((node->getNodeFlags() | FFileArchiveNode::kNodeOverridden) &
                       ~FFileArchiveNode::kNodeDeleted);
    node->setLinkedFile(outsideFile);
    return true;
}

bool FFileArchive::attachFolder(bool createMissing) {
    if (!archivePath) return false;
    String base;
    archivePath->getNameWithoutExtension(base, false);
    String folderText(archivePath->getFolder());
    FNPath folder(base.text16(), FNPath(folderText.text16(), FPath::kFolder), FPath::kFolder);
    FNFileSystem* fs = FNFileSystem::instance();
    if (!fs->folderExists(&folder)) return false;
    String folderFull;
    folder.getFullPath(folderFull);
    DiskWalker walker(&folder);
    while (FPath* found = walker.next()) {
        if (!found->isFile()) continue;
        String full;
        found->getFullPath(full);
        if (full.length() <= folderFull.length()) continue;
        String relative;
        full.extract(relative, folderFull.length());
        if (relative.isEmpty() || relative.getChar16(0) != u'\\') relative.insertAt(0, u"\\");
        FPath entryPath(relative.text16(), FPath::kFile);
        FFileArchiveNode* node = findNode(&entryPath);
        if (!node && createMissing) node = createNode(&entryPath);
        if (!node || node->isFolder()) continue;
        FNPath* copy = new FNPath(full.text16(), FPath::kFile);
        node->setNodeFlags(node->getNodeFlags() | FFileArchiveNode::kNodeOverridden);
        node->setLinkedFile(copy);
        copy->release();
    }
    return true;
}

namespace {

// Calls emit with each node's line, in pre-order.
template <class Emit> void dumpNode(const FFileArchiveNode* node, int32 depth, Emit& emit) {
    String line;
    for (int32 i = 0; i < depth; ++i) line.append(u'\t');
    String name;
    node->getName(name);
    // The name goes in as it is: formatting it as narrow text would turn the characters beyond
    // ASCII into their UTF-8 bytes.
    if (node->isFolder()) {
        line.append(u'<');
        if (name.isEmpty())
            line.append(u"root");
        else
            line.append(name.text16());
        line.append(u">\n");
    } else {
        String sizes;
        sizes.printf("\" size = %lld Bytes, offset = %lld\n", static_cast<long long>(node->getStoredSize()),
                     static_cast<long long>(node->getOffset()));
        line.append(u'"');
        line.append(name.text16());
        line.append(sizes);
    }
    emit(line);
    if (node->isFolder())
        for (FFileArchiveNode* child = node->getFirstChild(); child; child = child->getNextSibling())
            dumpNode(child, depth + 1, emit);
}

} // namespace

void FFileArchive::dumpListing(String& out) const {
    auto append = [&out](const String& line) { out.append(line); };
    if (root) dumpNode(root, 0, append);
}

void FFileArchive::dumpListing(FConsole& console) const {
    auto write = [&console](const String& line) { console.write(line.text16()); };
    if (root) dumpNode(root, 0, write);
}

void FFileArchive::getName(String& out) const {
    if (archivePath)
        out = archivePath->getName();
    else
        out.assign("");
}

// FFileArchiveIterator

FFileArchiveIterator::FFileArchiveIterator(FPath* folderPath, FFileArchiveNode* node)
    : FFileIterator(folderPath), folderNode(node), position(node ? node->getFirstChild() : nullptr),
      entry(new FPath) {
    if (folderNode) folderNode->addRef();
}

FFileArchiveIterator::~FFileArchiveIterator() {
    if (folderNode) folderNode->release();
    entry->release();
}

FPath* FFileArchiveIterator::current() {
    if (!position || !folder) return nullptr;
    String name;
    position->getName(name);
    FPath child(name.text16(), *folder, position->isFolder() ? FPath::kFolder : FPath::kFile);
    entry->assign(child);
    return entry;
}

FPath* FFileArchiveIterator::next() {
    FPath* result = current();
    if (position) position = position->getNextSibling();
    return result;
}

void FFileArchiveIterator::reset() {
    position = folderNode ? folderNode->getFirstChild() : nullptr;
}
