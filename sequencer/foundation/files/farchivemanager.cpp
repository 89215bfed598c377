#include "sequencer/foundation/files/farchivemanager.h"

#include "sequencer/base/objects/fuid.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fpathinterface.h"
#include "sequencer/foundation/files/fremovablefilesystem.h"
#include "sequencer/foundation/net/furl.h"
#include "sequencer/foundation/files/ipath.h"
#include "sequencer/foundation/files/ivirtualfilesystem.h"
#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/modules/fhostcontext.h"
#include "sequencer/foundation/modules/ipluginfactory.h"
#include "sequencer/foundation/streams/fstream.h"

#include <cstring>
#include <mutex>
#include <string>

CMOBJECT_REGISTER(ArchiveEntry, CmObject, 0)
CMOBJECT_REGISTER(FArchiveManager, CmObject, 0)
CMOBJECT_REGISTER(FFileIteratorUrlWrapper, FFileIterator, 0)

const char16 FArchiveManager::kSeparator[] = u":\\\\";

namespace {

constexpr int32 kSeparatorLength = 3;
constexpr int32 kMaxProtocolLength = 12;
const char8* const kVfsCategory = "VirtualFileSystem";
const char16* const kProtocols[] = {u"pluxsound:", u"quillmark:", u"trf:", u"vfs:", u"archive:"};

std::mutex& archiveManagerMutex() {
    static std::mutex mutex;
    return mutex;
}

FObject* theArchiveManager = nullptr;

// The text the archive parts are read from: the folder part, or the name without one. A path
// splits an archive root "pluxsound:\\A1B2\" into the folder "pluxsound:\\" and the name
// "A1B2"; the key is then taken from the whole text, or the root could never be served.
String partsText(const FPath* path) {
    const String& folder = path->getFolder();
    if (folder.isEmpty()) return String(path->getName());
    int32 at = FArchiveManager::findProtocolSeparator(folder);
    if (at >= 1 && folder.length() == at + 3 && !folder.startsWith(ConstString(u"vfs:"))) {
        String full;
        path->getFullPath(full);
        return full;
    }
    return String(folder);
}

int32 findPair(const ConstString& text, int32 from) {
    int32 length = text.length();
    for (int32 i = from < 0 ? 0 : from; i + 1 < length; ++i)
        if (text.getChar16(i) == u'\\' && text.getChar16(i + 1) == u'\\') return i;
    return -1;
}

int32 lastPair(const ConstString& text) {
    for (int32 i = text.length() - 2; i >= 0; --i)
        if (text.getChar16(i) == u'\\' && text.getChar16(i + 1) == u'\\') return i;
    return -1;
}

// True when a segment between backslashes is "." or "..": such a name would step out of the
// archive or folder it is meant to stay in.
bool hasDotSegment(const ConstString& text) {
    int32 length = text.length();
    int32 start = 0;
    for (int32 i = 0; i <= length; ++i) {
        if (i < length && text.getChar16(i) != u'\\' && text.getChar16(i) != u'/') continue;
        int32 n = i - start;
        if ((n == 1 && text.getChar16(start) == u'.') ||
            (n == 2 && text.getChar16(start) == u'.' && text.getChar16(start + 1) == u'.'))
            return true;
        start = i + 1;
    }
    return false;
}

bool isVfs(const ConstString& protocol) {
    return protocol == u"vfs";
}

void terminateComponent(FUnknown* object) {
    void* queried = nullptr;
    if (object->queryInterface(IPluginBase::iid, &queried) != kResultOk || !queried) return;
    static_cast<IPluginBase*>(queried)->terminate();
    static_cast<IPluginBase*>(queried)->release();
}

// Initialises the chosen component and opens the archive file with it.
FRemovableFileSystem* openWithComponent(IVirtualFileSystemComponent* component, FUnknown* object,
                                        FPath* archiveFile) {
    if (component->initialize(&FHostContext::instance()) != kResultOk) return nullptr;
    bool canWrite = component->hasCapability("CanWrite") == kResultOk;
    FNFileSystem* native = FNFileSystem::instance();
    constexpr int32 kReadShared = FFileSystem::kRead | FFileSystem::kShareRead;
    constexpr int32 kReadWriteShared = kReadShared | FFileSystem::kWrite | FFileSystem::kShareWrite;
    int32 error = 0;
    FStream* stream = native->openStream(archiveFile, canWrite ? kReadWriteShared : kReadShared, &error);
    bool openedWritable = stream && canWrite;
    if (!stream && canWrite) stream = native->openStream(archiveFile, kReadShared, &error);
    if (!stream) {
        terminateComponent(object);
        return nullptr;
    }
    IVirtualFileSystem* archive = component->openArchive(static_cast<IPluxStream*>(stream));
    if (!archive) {
        native->closeStream(stream);
        terminateComponent(object);
        return nullptr;
    }
    auto* fileSystem = new FPluginFileSystem(archive, object, stream, openedWritable);
    archive->release();
    stream->release();
    return fileSystem;
}

} // namespace

ArchiveEntry::ArchiveEntry(const ConstString& protocol, const ConstString& key, FFileSystem* fileSystem)
    : protocol(protocol), key(key), fileSystem(fileSystem) {
    if (fileSystem) fileSystem->addRef();
}

ArchiveEntry::~ArchiveEntry() {
    if (fileSystem) fileSystem->release();
}

String ArchiveEntry::getRootText() const {
    String text(protocol);
    text.append(FArchiveManager::kSeparator);
    text.append(key);
    return text;
}

FArchiveManager* FArchiveManager::instance() {
    std::lock_guard<std::mutex> guard(archiveManagerMutex());
    if (!theArchiveManager) {
        if (singletonsDestroyed()) return nullptr;
        theArchiveManager = new FArchiveManager;
        static bool recorded = (addSingleton(&theArchiveManager), true);
        (void)recorded;
    }
    return static_cast<FArchiveManager*>(theArchiveManager);
}

void FArchiveManager::destroyInstance() {
    std::lock_guard<std::mutex> guard(archiveManagerMutex());
    if (theArchiveManager) theArchiveManager->release();
    theArchiveManager = nullptr;
}

FArchiveManager::FArchiveManager() : lock("FArchiveManager") {}

FArchiveManager::~FArchiveManager() {
    for (ArchiveEntry* entry : entries) entry->release();
    entries.clear();
}

int32 FArchiveManager::findProtocolSeparator(const ConstString& text) {
    int32 length = text.length();
    int32 matched = 0;
    bool sawBackslash = false;
    for (int32 i = 0; i < kSeparatorLength + kMaxProtocolLength && i < length; ++i) {
        char16 c = text.getChar16(i);
        if (c == kSeparator[matched]) {
            if (c == u'\\') sawBackslash = true;
            if (++matched == kSeparatorLength) return i - (kSeparatorLength - 1);
            continue;
        }
        if (c == u'\\' || sawBackslash) return -1;
        matched = 0;
    }
    return -1;
}

bool FArchiveManager::getProtocol(const FPath* path, String& out) {
    if (!path) return false;
    String text = partsText(path);
    int32 at = text.findNext(0, ConstString(kSeparator));
    if (at < 1 || at > kMaxProtocolLength) return false;
    text.extract(out, 0, at);
    return true;
}

bool FArchiveManager::getArchiveKey(const FPath* path, String& out) {
    String protocol;
    if (!getProtocol(path, protocol)) return false;
    String text = partsText(path);
    String key;
    if (isVfs(protocol)) {
        int32 b = findPair(text, 0);
        int32 c = findPair(text, b + 2);
        if (b >= 0 && c == b + 2) c = findPair(text, b + 4);
        int32 d = lastPair(text);
        if (b <= 0 || b >= d) return false;
        int32 start = c == d ? b + 2 : 0;
        text.extract(key, start, d - start);
    } else {
        int32 at = findProtocolSeparator(text);
        if (at < 1) return false;
        int32 start = at + kSeparatorLength;
        int32 end = text.findNext(start, u'\\');
        if (end < 0) end = text.length();
        text.extract(key, start, end - start);
        key.toUpper();
    }
    if (key.isEmpty() || hasDotSegment(key)) return false;
    out = key;
    return true;
}

bool FArchiveManager::getArchiveRoot(const FPath* path, String& out) {
    String protocol, key;
    if (!getProtocol(path, protocol) || !getArchiveKey(path, key)) return false;
    out = protocol;
    out.append(kSeparator);
    if (protocol != u"file") out.append(key);
    return true;
}

FPath* FArchiveManager::getInnerPath(const FPath* path) {
    String root, full;
    if (!getArchiveRoot(path, root) || !path->getFullPath(full) || full.isEmpty()) return nullptr;
    if (hasDotSegment(full)) return nullptr;
    String protocol;
    getProtocol(path, protocol);
    if (isVfs(protocol)) return new FPath(full.text16(), path->getKind());
    int32 rootLength = root.length();
    if (full.length() < rootLength || full.compare(root, rootLength, ConstString::kCaseInsensitive) != 0)
        return nullptr;
    if (full.length() == rootLength) full.append(u'\\');
    String rest;
    full.extract(rest, rootLength);
    return new FPath(rest.text16(), path->getKind());
}

bool FArchiveManager::isArchivePath(const ConstString& text) {
    for (const char16* protocol : kProtocols)
        if (text.startsWith(ConstString(protocol))) return true;
    return false;
}

bool FArchiveManager::isArchivePath(const FPath* path) {
    String full;
    return path && path->getFullPath(full) && isArchivePath(full);
}

bool FArchiveManager::isArchiveRootPath(const ConstString& text) {
    int32 at = findProtocolSeparator(text);
    if (at < 1) return false;
    int32 after = at + kSeparatorLength;
    int32 length = text.length();
    if (length <= after) return false;
    int32 backslash = text.findNext(after, u'\\');
    return backslash < 0 || backslash == length - 1;
}

bool FArchiveManager::isArchiveRootPath(const FPath* path) {
    String full;
    return path && path->getFullPath(full) && isArchiveRootPath(full);
}

bool FArchiveManager::isOutsideContainer(const FPath* path) {
    if (!path) return true;
    String full;
    path->getFullPath(full);
    if (!full.startsWith(ConstString(u"vfs:"))) return true;
    String extension;
    if (!path->getExtension(extension)) return true;
    return !(extension == u"aaf" || extension == u"mxf");
}

FPath* FArchiveManager::toPlainPath(const FPath* path) {
    if (!path) return nullptr;
    if (path->isTypeOf("FUrl")) {
        String decoded;
        path->getFullPath(decoded);
        // An escaped zero byte would cut the text and name another archive or folder.
        if (!FUrl::percentDecode(decoded)) return nullptr;
        decoded.replaceChars(u"/", u'\\');
        return new FPath(decoded.text16(), u"", FPath::kFile);
    }
    auto* plain = const_cast<FPath*>(path);
    plain->addRef();
    return plain;
}

ArchiveEntry* FArchiveManager::findEntry(const ConstString& key) const {
    String variants[3] = {String(key), String(key), String(key)};
    variants[1].toUpper();
    variants[2].toLower();
    for (int32 v = 0; v < 3; ++v)
        for (ArchiveEntry* entry : entries)
            // "vfs" keys are native paths, which differ by case here: only the exact key finds them.
            if (entry->key == variants[v] && (v == 0 || !isVfs(entry->protocol))) return entry;
    return nullptr;
}

bool FArchiveManager::removeEntry(ArchiveEntry* entry) {
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (*it != entry) continue;
        entries.erase(it);
        entry->release();
        return true;
    }
    return false;
}

bool FArchiveManager::mount(FFileSystem* fileSystem, const ConstString& protocol, const ConstString& key) {
    if (!fileSystem || protocol.isEmpty() || key.isEmpty()) return false;
    String entryKey(key);
    if (!isVfs(protocol)) entryKey.toUpper();
    FLockGuard guard(lock);
    if (ArchiveEntry* existing = findEntry(entryKey)) {
        ++existing->mountCount;
        return true;
    }
    auto* entry = new ArchiveEntry(protocol, entryKey, fileSystem);
    entry->mountCount = 1;
    entries.push_back(entry);
    return true;
}

bool FArchiveManager::mountById(FFileSystem* fileSystem, const ConstString& protocol, const FUID& id) {
    if (!id.isValid()) return false;
    char8 text[33];
    id.toString(text);
    return mount(fileSystem, protocol, String(text));
}

bool FArchiveManager::unmountById(const ConstString& protocol, const FUID& id, bool force) {
    FLockGuard guard(lock);
    for (ArchiveEntry* entry : entries) {
        FUID entryId;
        if (!entryId.fromString(entry->key.text8()) || !(entryId == id) || entry->protocol != protocol)
            continue;
        if (entry->mountCount < 2 || force) return removeEntry(entry);
        --entry->mountCount;
        return false;
    }
    return false;
}

bool FArchiveManager::unmountById(const ConstString& protocol, const ConstString& idText, bool force) {
    String text(idText);
    FUID id;
    if (!id.fromString(text.text8()) && !id.fromRegistryString(text.text8())) return false;
    return unmountById(protocol, id, force);
}

bool FArchiveManager::unmountFileSystem(FFileSystem* fileSystem) {
    FLockGuard guard(lock);
    for (ArchiveEntry* entry : entries)
        if (entry->fileSystem == fileSystem) return removeEntry(entry);
    return false;
}

bool FArchiveManager::isMounted(const FPath* path) {
    String key;
    if (!getArchiveKey(path, key)) return false;
    FLockGuard guard(lock);
    return findEntry(key) != nullptr;
}

bool FArchiveManager::isMounted(const ConstString& text) {
    int32 at = findProtocolSeparator(text);
    if (at < 1) return false;
    int32 start = at + kSeparatorLength;
    int32 end = text.findNext(start, u'\\');
    if (end < 0) end = text.length();
    String key;
    text.extract(key, start, end - start);
    if (key.isEmpty()) return false;
    FLockGuard guard(lock);
    return findEntry(key) != nullptr;
}

FNPath* FArchiveManager::getMountPath(const ConstString& key) {
    FLockGuard guard(lock);
    ArchiveEntry* entry = findEntry(key);
    if (!entry) return nullptr;
    return new FNPath(entry->getRootText().text16(), FPath::kFolder);
}

int32 FArchiveManager::getMountCount(const ConstString& key) {
    FLockGuard guard(lock);
    ArchiveEntry* entry = findEntry(key);
    return entry ? entry->mountCount : 0;
}

FFileSystem* FArchiveManager::resolveFileSystem(const FPath* path) {
    FPath* plain = toPlainPath(path);
    if (!plain) return nullptr;
    String key;
    FFileSystem* result = nullptr;
    if (getArchiveKey(plain, key)) {
        FLockGuard guard(lock);
        if (ArchiveEntry* entry = findEntry(key)) {
            result = entry->fileSystem;
            result->addRef();
        } else {
            String protocol;
            if (getProtocol(plain, protocol) && isVfs(protocol)) {
                auto* archiveFile = new FNPath(key.text16(), FPath::kFile);
                FRemovableFileSystem* mounted = mountVirtualFileSystem(archiveFile);
                // The manager's reference becomes the caller's; the entry holds its own.
                if (mounted && mount(mounted, u"vfs", key))
                    result = mounted;
                else if (mounted)
                    mounted->release();
                archiveFile->release();
            }
        }
    }
    plain->release();
    return result;
}

FRemovableFileSystem* FArchiveManager::mountVirtualFileSystem(FPath* archiveFile) {
    if (!archiveFile || !archiveFile->getFileType().isSet()) return nullptr;
    const FFileType& archiveType = archiveFile->getFileType();
    FComponentRegistry& registry = componentRegistry ? *componentRegistry : FComponentRegistry::instance();
    int32 count = registry.countComponents(kVfsCategory);
    for (int32 i = 0; i < count; ++i) {
        FComponentDescription* description = registry.getComponent(kVfsCategory, i);
        if (!description) continue;
        FUnknown* object = registry.createInstanceEx(description->getClassID(), true);
        if (!object) continue;
        void* queried = nullptr;
        if (object->queryInterface(IVirtualFileSystemComponent::iid, &queried) != kResultOk || !queried) {
            object->release();
            continue;
        }
        auto* component = static_cast<IVirtualFileSystemComponent*>(queried);
        FileTypeRecord record;
        memset(&record, 0, sizeof(record));
        FFileType componentType;
        bool matches = component->getFileType(&record) == kResultOk;
        if (matches) {
            fileTypeFromRecord(componentType, record);
            matches = componentType.matches(archiveType);
        }
        if (!matches) {
            component->release();
            object->release();
            continue;
        }
        FRemovableFileSystem* fileSystem = openWithComponent(component, object, archiveFile);
        component->release();
        object->release();
        return fileSystem;
    }
    return nullptr;
}

FFileIterator* FArchiveManager::newIterator(const FPath* path) {
    FPath* plain = toPlainPath(path);
    if (!plain) return nullptr;
    String key;
    FFileIterator* result = nullptr;
    if (getArchiveKey(plain, key)) {
        FLockGuard guard(lock);
        ArchiveEntry* entry = findEntry(key);
        FPath* inner = entry ? getInnerPath(plain) : nullptr;
        if (inner) {
            if (isVfs(entry->protocol))
                result = entry->fileSystem->newIterator(inner, 1);
            else
                result = new FFileIteratorUrlWrapper(inner, entry);
            inner->release();
        }
    }
    plain->release();
    return result;
}

void FArchiveManager::listMounts(CmContainer& list) {
    FLockGuard guard(lock);
    for (ArchiveEntry* entry : entries) {
        if (!isVfs(entry->protocol))
            list.add(new FNPath(entry->getRootText().text16(), FPath::kFolder));
        else if (!entry->key.startsWith(ConstString(u"vfs")))
            list.add(new FNPath(entry->key.text16(), FPath::kFolder));
    }
}

bool FArchiveManager::isVolumeLocked(FPath* path) {
    if (!path) return false;
    FFileSystem* fileSystem = resolveFileSystem(path);
    if (!fileSystem) return false;
    bool locked = fileSystem->isVolumeLocked(path);
    fileSystem->release();
    return locked;
}

void FArchiveManager::unmountUnused() {
    FLockGuard guard(lock);
    for (bool removed = true; removed;) {
        removed = false;
        for (size_t i = 0; i < entries.size();) {
            ArchiveEntry* entry = entries[i];
            FFileSystem* fileSystem = entry->fileSystem;
            bool unused = fileSystem && fileSystem->isTypeOf("FRemovableFileSystem", true) &&
                          entry->mountCount <= 1 &&
                          static_cast<FRemovableFileSystem*>(fileSystem)->getOpenStreamCount() <= 0 &&
                          // Under the lock nobody can take a new reference: one means only the entry's.
                          fileSystem->getRefCount() == 1;
            if (!unused) {
                ++i;
                continue;
            }
            static_cast<FRemovableFileSystem*>(fileSystem)->unmount();
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
            entry->release();
            removed = true;
        }
    }
}

FFileIteratorUrlWrapper::FFileIteratorUrlWrapper() = default;

FFileIteratorUrlWrapper::FFileIteratorUrlWrapper(FPath* innerFolder, ArchiveEntry* entry)
    : FFileIterator(innerFolder), currentEntry(new FNPath(FPath::kFile)) {
    if (!entry) return;
    prefix = entry->getRootText();
    fileSystem = entry->fileSystem;
    if (fileSystem) {
        fileSystem->addRef();
        inner = fileSystem->newIterator(innerFolder, 1);
    }
}

FFileIteratorUrlWrapper::~FFileIteratorUrlWrapper() {
    if (inner) inner->release();
    if (fileSystem) fileSystem->release();
    if (currentEntry) currentEntry->release();
}

FPath* FFileIteratorUrlWrapper::convert(FPath* entry) {
    if (!entry || !currentEntry) return nullptr;
    String text(prefix);
    String full;
    entry->getFullPath(full);
    text.append(full);
    currentEntry->setFullPath(text.text16(), entry->getKind());
    currentEntry->updateFileType(false);
    return currentEntry;
}

FPath* FFileIteratorUrlWrapper::current() {
    return inner ? convert(inner->current()) : nullptr;
}

FPath* FFileIteratorUrlWrapper::next() {
    return inner ? convert(inner->next()) : nullptr;
}
