/*
 * Finds module files in folders, keeps one list of the accepted modules and remembers what was
 * learned about each in a cache, so that an unchanged file need not be registered again. A scan
 * passes each matching entry to `addModule`, which drops duplicates, tries the cache and otherwise
 * registers the module. Derived classes supply the modules through `createModule` and fill or read
 * the cache entries through `registerModule` and `restoreModule`. The list holds a reference on
 * each module. The cache is opened on first use and saved after a scan and in `unloadAll`.
 */
#include "sequencer/foundation/modules/fmodulemanager.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/time/cmtime.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnfileiterator.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/modules/fmodule.h"
#include "sequencer/foundation/modules/iapplicationservices.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/foundation/settings/fregistry.h"

#include <climits>
#include <cstdlib>
#include <new>
#include <sys/stat.h>

CMOBJECT_REGISTER(FModuleManager, CmObject, 0)

namespace {

constexpr const char16* kCacheFileName = u"Module Cache";
constexpr const char8* kCacheRoot = "ModuleManager";
// Where modules shared by several programs of the maker lie when the registry names no folder.
constexpr const char16* kSharedComponentsDefault = u"\\usr\\lib\\Tolvane\\Shared Components";

// The module file's last-write time as CmTime seconds (from 1901) in UTC: a daylight-saving
// change between two runs leaves the value as it was. 0 when the file has no time.
int64 lastWriteValue(const FPath* path) {
    int64 modified = 0;
    int64 created = 0;
    if (!path || !FNFileSystem::instance()->getFileTimes(const_cast<FPath*>(path), modified, created))
        return 0;
    int64 seconds = modified + CmTime::kUnixEpoch;
    if (seconds < 0 || seconds > int64(CmTime::kLastSecond)) return 0;
    return seconds;
}

String fullPathOf(const FPath* path) {
    String text;
    if (path) path->getFullPath(text);
    return text;
}

// A symbolic link found in a scanned folder stands for its target; the target then passes the
// module checks itself. Null when the entry is no link or the link cannot be resolved.
FNPath* resolveLink(FPath* entry) {
    std::string native;
    if (!FNFileSystem::toNativePath(entry, native)) return nullptr;
    struct stat info;
    // lstat looks at the link itself, where stat would already describe its target and no link
    // would be found.
    if (lstat(native.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return nullptr;
    char* target = realpath(native.c_str(), nullptr);
    if (!target) return nullptr;
    String text = FNFileSystem::fromNativePath(target);
    // With a null buffer realpath allocates the result with malloc, so it is freed with free. The
    // path returned below belongs to the caller.
    free(target);
    struct stat targetInfo;
    int16 kind =
        stat(native.c_str(), &targetInfo) == 0 && S_ISDIR(targetInfo.st_mode) ? FPath::kFolder : FPath::kFile;
    return new FNPath(text.text16(), kind);
}

} // namespace

FModuleManager::FModuleManager(const char16* folder)
    : folderName(folder ? folder : u""), cacheName(kCacheFileName) {}

FModuleManager::FModuleManager(const FModuleManager& other)
    : CmObject(other), modules(other.modules), folderName(other.folderName), cacheName(other.cacheName),
      loaded(other.loaded) {
    // Both managers now list the same modules, and each destructor releases its own list. The
    // cache and the scan root are not taken over. The loaded mark is, so `loadModules` on a copy
    // of a loaded manager does nothing.
    for (FModuleBase* module : modules) module->addRef();
}

CmObject* FModuleManager::clone() const {
    return new (std::nothrow) FModuleManager(*this);
}

FModuleManager::~FModuleManager() {
    for (FModuleBase* module : modules) module->release();
    if (cache) cache->release();
    if (scanRoot) scanRoot->release();
}

const FFileType& FModuleManager::getModuleFileType() const {
    static FFileType type(u"Module", u"shlb", u"so", u"so");
    return type;
}

bool FModuleManager::isModuleFile(FPath* path) {
    if (!path) return false;
    // A module may also be a folder that is treated as one file; it is accepted before its
    // extension is looked at.
    if (castToFNPath(path) && path->isFolderVariant()) return true;
    FFileType type(nullptr, nullptr, nullptr);
    String extension;
    if (!path->getExtension(extension) || extension.isEmpty()) return false;
    type.setExtension(extension.text16());
    return type.matches(getModuleFileType());
}

void FModuleManager::unloadAll() {
    // Has to come before the list is emptied, since `saveCache` writes nothing for an empty list.
    saveCache();
    std::vector<FModuleBase*> released;
    // The modules are released from a local list, so code that runs during a release finds the
    // manager already empty. The loaded mark stays set: filling the list again takes
    // `reloadModules`.
    released.swap(modules);
    for (FModuleBase* module : released) module->release();
}

// This base version makes no module, so `addModule` fails for every path until a derived class
// overrides it.
FModuleBase* FModuleManager::createModule(FPath*) {
    return nullptr;
}

// Answering false means the cached entry is of no use; the module is then registered from scratch.
bool FModuleManager::restoreModule(FDefaults*, FModuleBase*) {
    return false;
}

bool FModuleManager::registerModule(FDefaults*, FModuleBase*) {
    return true;
}

// The caller releases the returned path. With create false nothing is made on disk, which suits
// `cacheKey`, where only the text is needed.
FPath* FModuleManager::makeModuleFolder(bool create) const {
    auto* folder = new FNPath(folderName.text16(), FNPath::kProgramFolder, FPath::kFolder, nullptr, create);
    FNFileSystem* system = FNFileSystem::instance();
    if (create && !system->folderExists(folder)) system->createFolder(folder);
    return folder;
}

int32 FModuleManager::loadModules() {
    if (loaded) return 0;
    showStartupMessage(folderName);
    // Set before the scan, so a call that comes in while modules are being added returns 0 and
    // does not start a second scan.
    loaded = true;
    FPath* folder = makeModuleFolder(true);
    int32 count = scanFolder(folder, nullptr);
    folder->release();
    showStartupMessage(String(u""));
    return count;
}

// The list is not cleared first. Modules already in it are refused as duplicates, so with three
// listed and one new file in the folder the answer is 1. Modules whose files are gone stay listed.
int32 FModuleManager::reloadModules() {
    loaded = false;
    return loadModules();
}

bool FModuleManager::addModule(FPath* path) {
    FModuleBase* module = createModule(path);
    if (!module) return false;
    for (FModuleBase* existing : modules) {
        // Checked before the cache is touched, so a duplicate can neither replace nor remove the
        // entry of the module already listed.
        if (existing->isEqual(module)) {
            module->release();
            return false;
        }
    }
    if (restoreFromCache(module) || registerAndCache(module)) {
        // This gives up the reference from `createModule`; the list took its own when the module
        // was added.
        module->release();
        return true;
    }
    module->release();
    return false;
}

int32 FModuleManager::scanFolder(FPath* folder, const FFileType* fileType) {
    FNPath* native = folder ? castToFNPath(folder) : nullptr;
    if (!native || !FNFileSystem::instance()->folderExists(native)) return 0;
    if (scanRoot) scanRoot->release();
    // The root is set only while a scan runs, for `relativeSubFolder` to measure against; outside
    // a scan that method answers false.
    scanRoot = static_cast<FPath*>(native->clone());
    int32 count = 0;
    DiskWalker walker(native);
    while (FPath* found = walker.next()) {
        FNPath* target = resolveLink(found);
        // For a link, everything below sees the target: the extension test, the module's path and
        // so its cache key. A link named "x.so" to a file "x.bin" is judged as "bin".
        FPath* entry = target ? target : found;
        bool isModule = false;
        if (fileType) {
            String extension;
            if (entry->getExtension(extension)) {
                FFileType type(nullptr, nullptr, nullptr);
                type.setExtension(extension.text16());
                isModule = type.matches(*fileType);
            }
        } else {
            isModule = isModuleFile(entry);
        }
        // Only modules newly added to the list are counted, not duplicates or files that failed to
        // register.
        if (isModule && addModule(entry)) count++;
        if (target) target->release();
    }
    scanRoot->release();
    scanRoot = nullptr;
    saveCache();
    return count;
}

int32 FModuleManager::scanSharedComponents() {
    String text(kSharedComponentsDefault);
    FNPath valuePath(u"Software\\Tolvane\\Shared Components\\Path", FPath::kFile);
    String stored;
    // A folder named in the registry wins. If none is stored, the default is written there, so the
    // value exists from the first scan on.
    if (FRegistry::instance().readString(kRegLocalMachine, valuePath, stored) && !stored.isEmpty())
        text = stored;
    else
        FRegistry::instance().writeString(kRegLocalMachine, valuePath, text.text16());
    if (text.isEmpty()) return 0;
    FNPath folder(text.text16(), FPath::kFolder);
    return scanFolder(&folder, nullptr);
}

FModuleBase* FModuleManager::findModule(const ConstString& name) const {
    int32 index = indexOfModule(name);
    return index >= 0 ? modules[size_t(index)] : nullptr;
}

int32 FModuleManager::indexOfModule(const ConstString& name) const {
    for (size_t i = 0; i < modules.size(); i++) {
        String moduleName;
        modules[i]->getName(moduleName);
        // The name is compared without its extension, as `getName` gives it. If two folders hold
        // modules of the same name, the one added first is found.
        if (moduleName.compare(name) == 0) return static_cast<int32>(i);
    }
    return -1;
}

FModuleBase* FModuleManager::takeModule(int32 index) {
    if (index < 0 || index >= countModules()) return nullptr;
    FModuleBase* module = modules[size_t(index)];
    // Erasing does not release: the list's reference passes to the caller, who must release the
    // module. Later modules move down by one index.
    modules.erase(modules.begin() + index);
    return module;
}

FModuleBase* FModuleManager::getModule(int32 index) const {
    // No reference is added here, unlike `takeModule`; the pointer is good only while the module
    // is held by the list or by someone else.
    if (index < 0 || index >= countModules()) return nullptr;
    return modules[size_t(index)];
}

bool FModuleManager::relativeSubFolder(const FPath* path, String& out) const {
    out = u"";
    if (!scanRoot || !path) return false;
    String root = fullPathOf(scanRoot);
    String text;
    if (path->isFile() || path->isFolderVariant()) {
        text = path->getFolder();
        if (text.endsWith(ConstString(u"\\"))) text.remove(text.length() - 1);
    } else {
        text = fullPathOf(path);
    }
    if (!text.startsWith(root, ConstString::kCaseInsensitive)) return false;
    // The extra 1 skips the backslash after the root. With the root "\opt\Modules" (12 characters)
    // and the folder "\opt\Modules\FX", 13 characters are cut and "FX" remains. A file directly in
    // the root has nothing left to cut and gives an empty text, still with true.
    int32 cut = root.length() + 1;
    if (cut < text.length())
        text.remove(0, cut);
    else
        text = u"";
    out = text;
    return true;
}

FDefaultPool* FModuleManager::getCache() {
    if (cache) return cache;
    FUnknown* created = nullptr;
    if (ClassFactory* factory = ClassFactory::instance())
        created = factory->createInstance(IDefaultsFile::iid);
    if (created) {
        CmObject* object = castToCmObject(created);
        // The cast below is valid only for an FDefaultPool, so an object of another class is
        // dropped and the shared pool is used instead.
        if (object && object->isTypeOf("FDefaultPool", true)) {
            cache = static_cast<FDefaultPool*>(object);
            // Taken before the creating reference is given back below, or the pool could be
            // destroyed in between. No reference is added for the caller of `getCache`.
            cache->addRef();
            static_cast<IDefaultsFile*>(cache)->load(cacheName.text16(), kCacheRoot);
        }
        created->release();
    }
    if (!cache && FDefaultPool::instance()) {
        cache = FDefaultPool::instance();
        cache->addRef();
    }
    return cache;
}

void FModuleManager::saveCache() {
    // The shared pool is only borrowed as a fallback and is not written from here. An empty module
    // list leaves the stored cache file as it was.
    if (!cache || modules.empty() || cache == FDefaultPool::instance()) return;
    static_cast<IDefaultsFile*>(cache)->save(cacheName.text16(), kCacheRoot);
}

void FModuleManager::cacheKey(const FModuleBase* module, String& out) const {
    out = u"";
    const FPath* path = module ? module->getPath() : nullptr;
    if (!path) return;
    FPath* folder = makeModuleFolder(false);
    String base = fullPathOf(folder);
    folder->release();
    // The closing backslash keeps a neighbour such as "Modules2" from matching the base folder
    // "Modules".
    if (!base.endsWith(ConstString(u"\\"))) base.append(u"\\");
    const String& dir = path->getFolder();
    String name;
    path->getNameWithoutExtension(name, false);
    // Inside the program's folder the key is relative, so it survives a move of the whole program.
    // With folderName "Modules", the file "FX\Echo.so" below it gets the key "Modules\FX\Echo".
    if (dir.startsWith(base)) {
        out = folderName;
        out.append(u"\\");
        String sub(dir);
        sub.remove(0, base.length());
        out.append(sub.text16());
        out.append(name.text16());
    } else {
        // Outside the program's folder the whole path tells two modules of one name apart.
        out = fullPathOf(path);
    }
    out.toMultiByte();
}

bool FModuleManager::restoreFromCache(FModuleBase* module) {
    FDefaultPool* pool = getCache();
    if (!pool || !module) return false;
    String key;
    cacheKey(module, key);
    FDefaults* entry = pool->getDefaults(key.text8(), kCacheVersion, true);
    if (!entry) return false;
    int64 stored = 0;
    entry->getInt("LastModified", stored);
    int64 current = lastWriteValue(module->getPath());
    // The times must be equal, so a file replaced by an older one counts as changed too. A current
    // time of 0 means unknown and never matches, even if the entry also holds 0.
    if (current != 0 && stored == current && restoreModule(entry, module)) {
        module->addRef();
        modules.push_back(module);
        return true;
    }
    // The stale entry is removed whole, so `registerAndCache`, which runs next, does not mix old
    // values with new ones.
    pool->removeDefaults(key.text8(), kCacheVersion);
    return false;
}

bool FModuleManager::registerAndCache(FModuleBase* module) {
    FDefaultPool* pool = getCache();
    if (!module) return false;
    String key;
    cacheKey(module, key);
    FDefaults* entry = pool ? pool->getDefaults(key.text8(), kCacheVersion, true) : nullptr;
    // Without a pool the entry is null and the module is still registered, just not remembered, so
    // an override of `registerModule` must accept a null entry.
    if (registerModule(entry, module)) {
        // The time is stored only after registration succeeded; it is what lets the next run take
        // the module from the cache.
        if (entry) entry->setInt("LastModified", lastWriteValue(module->getPath()));
        module->addRef();
        modules.push_back(module);
        return true;
    }
    if (pool) pool->removeDefaults(key.text8(), kCacheVersion);
    return false;
}
