/*
 * Checks library files, loads them through the descriptor that was checked, and ties a module's
 * factory to the lifetime of its library. `FDynLibrary` and `FModuleBase` both load through
 * `openCheckedLibrary`; a module then runs the optional InitDll and `onLoaded`, where `FModule`
 * fetches its factory. Unloading goes the other way: factory, ExitDll, library. Module methods
 * call each other with the lock held, so the lock has to be recursive. The host context has to be
 * set before a module loads, because it is handed over only at that moment.
 */
#include "sequencer/foundation/modules/fmodule.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

CMOBJECT_REGISTER(FModuleBase, CmObject, 0)
CMOBJECT_REGISTER(FModule, FModuleBase, 0)

namespace {

std::atomic<bool> keepLibraries{false};
// How many descriptor numbers a load tries before it gives up.
constexpr int kMaxDescriptorTries = 256;
std::atomic<FUnknown*> hostContext{nullptr};

void setReason(String& reason, const char8* format, const char8* detail) {
    reason.printf(format, detail);
}

// Whether the loaded library's mapping comes from the file of `file` (device and inode): the
// mapping that holds its dynamic section, as the process's map list names it.
bool isLoadedFrom(void* handle, const struct stat& file) {
    struct link_map* map = nullptr;
    // l_ld is the address of the library's dynamic section in memory, so the mapping that contains
    // it belongs to the library itself and not to one of its dependencies.
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_ld) return false;
    const auto address = reinterpret_cast<uintptr_t>(map->l_ld);
    FILE* maps = std::fopen("/proc/self/maps", "re");
    if (!maps) return false;
    bool same = false;
    char line[4096];
    while (std::fgets(line, sizeof(line), maps)) {
        unsigned long long start = 0, end = 0, offset = 0, inode = 0;
        unsigned int major = 0, minor = 0;
        char perms[8] = {};
        if (std::sscanf(line, "%llx-%llx %7s %llx %x:%x %llu", &start, &end, perms, &offset, &major, &minor,
                        &inode) != 7)
            continue;
        // The end address is exclusive: with a mapping 1000-2000, address 1fff belongs to it and
        // 2000 to the next one.
        if (address < start || address >= end) continue;
        // An inode number is unique only within one device, so both must agree. Written with
        // parentheses, major and minor are the system macros, not the local variables of the same
        // names.
        same = inode == static_cast<unsigned long long>(file.st_ino) && major == major(file.st_dev) &&
               minor == minor(file.st_dev);
        break;
    }
    std::fclose(maps);
    return same;
}

} // namespace

bool checkModuleFile(int fd, String& reason) {
    struct stat info;
    if (fstat(fd, &info) != 0) {
        setReason(reason, "cannot inspect the file (%s)", strerror(errno));
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        reason = "not a regular file";
        return false;
    }
    if (info.st_uid != geteuid() && info.st_uid != 0) {
        reason.printf("owned by user %u, neither the current user nor root",
                      static_cast<unsigned>(info.st_uid));
        return false;
    }
    if (info.st_mode & (S_IWGRP | S_IWOTH)) {
        reason = "writable by group or others";
        return false;
    }
    return true;
}

void* openCheckedLibrary(const char8* nativePath, String& reason) {
    reason = "";
    if (!nativePath || !nativePath[0]) {
        reason = "no file name";
        return nullptr;
    }
    // O_NOFOLLOW makes open fail with ELOOP when the last part of the name is a link, which gives
    // that case its own message below.
    int fd = open(nativePath, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        setReason(reason, errno == ELOOP ? "is a symbolic link (%s)" : "cannot open the file (%s)",
                  strerror(errno));
        return nullptr;
    }
    if (!checkModuleFile(fd, reason)) {
        close(fd);
        return nullptr;
    }
    // Loading through the checked descriptor: the name cannot be pointed at another file now.
    // The loader knows a library by the name it was opened with and answers an open of a name it
    // holds with that library: a library loaded earlier through a descriptor of the same number
    // (closed since) would stand in for this file. So the file is opened under a descriptor number
    // whose name gives no other file's library. (A name the loader does not hold reaches the file
    // itself, and the same file loaded before is recognised by its identity and shared.)
    struct stat info;
    // The identity is taken from the open descriptor, not from the path, so it describes the same
    // file that passed the check.
    fstat(fd, &info);
    std::vector<int> duplicates;
    int loadFd = fd;
    std::string fdPath = "/proc/self/fd/" + std::to_string(loadFd);
    bool nameFree = false;
    for (int tries = 0; tries < kMaxDescriptorTries && !nameFree; tries++) {
        // RTLD_NOLOAD loads nothing: it answers a handle only if the loader already holds this
        // name. That handle counts as a reference, hence the dlclose two lines on.
        void* earlier = dlopen(fdPath.c_str(), RTLD_NOW | RTLD_NOLOAD);
        nameFree = !earlier || isLoadedFrom(earlier, info);
        if (earlier) dlclose(earlier);
        if (nameFree) break;
        // Asks for the lowest free number above the last one tried. If the names for 5 and 6 are
        // held by other libraries, fd 5 is duplicated to 6 and then to 7, or higher if 7 is in
        // use. Starting above loadFd means no name is tried twice.
        const int next = fcntl(fd, F_DUPFD_CLOEXEC, loadFd + 1);
        if (next < 0) break;
        duplicates.push_back(next);
        loadFd = next;
        fdPath = "/proc/self/fd/" + std::to_string(loadFd);
    }
    void* handle = nullptr;
    if (!nameFree) {
        reason = "no descriptor name is free to load the library under";
    } else {
        // The descriptor behind fdPath must still be open here, because the loader opens the file
        // through that name.
        handle = dlopen(fdPath.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char8* error = dlerror();
            setReason(reason, "the library cannot be loaded (%s)", error ? error : "unknown error");
        }
    }
    // A loaded library stays mapped without its descriptor, so all of them can be closed whether
    // or not the load worked.
    for (int duplicate : duplicates) close(duplicate);
    close(fd);
    return handle;
}

// ---------------------------------------------------------------------------------------------

FDynLibrary::FDynLibrary(const FPath* path, bool appendDllSuffix) {
    if (path) load(path, appendDllSuffix);
}

FDynLibrary::~FDynLibrary() {
    unload();
}

bool FDynLibrary::load(const FPath* path, bool appendDllSuffix) {
    if (loaded) return true;
    std::string native;
    if (!path || !FNFileSystem::toNativePath(path, native)) {
        loadError = "no native path";
        return false;
    }
    if (appendDllSuffix) native += ".so";
    return loadNative(native.c_str());
}

bool FDynLibrary::loadNative(const char8* nativePath) {
    // A held library wins over the new name: the call answers true and nativePath is not looked
    // at. Call `unload` first to change libraries.
    if (loaded) return true;
    handle = openCheckedLibrary(nativePath, loadError);
    loaded = handle != nullptr;
    return loaded;
}

void* FDynLibrary::getProcAddress(const char8* name) const {
    return loaded ? dlsym(handle, name) : nullptr;
}

bool FDynLibrary::unload() {
    if (!loaded) return false;
    dlclose(handle);
    handle = nullptr;
    loaded = false;
    return true;
}

// ---------------------------------------------------------------------------------------------

void FModuleBase::setKeepLibrariesLoaded() {
    keepLibraries = true;
}
bool FModuleBase::keepLibrariesLoaded() {
    return keepLibraries;
}

FModuleBase::FModuleBase(const FPath* path) : lock("FModuleBase") {
    if (path) this->path = static_cast<FPath*>(path->clone());
}

FModuleBase::~FModuleBase() {
    unload();
    if (path) path->release();
}

// Two modules are equal when their paths are, whether or not either is loaded; the module manager
// finds duplicates this way. If one of them has no path, the base class decides.
bool FModuleBase::isEqual(const CmObject* other) const {
    if (other && other->isTypeOf("FModuleBase", true)) {
        const FModuleBase* module = static_cast<const FModuleBase*>(other);
        if (path && module->path) return path->isEqual(module->path);
    }
    return CmObject::isEqual(other);
}

int32 FModuleBase::addUser() {
    FLockGuard guard(lock);
    return ++userCount;
}

int32 FModuleBase::removeUser() {
    FLockGuard guard(lock);
    int32 count = --userCount;
    // An extra call at count 0 gives -1, which is treated like 0, so the count never stays
    // negative. It is reset here as well because `unload` returns early when no library is held
    // and does not run at all for a keep-loaded module.
    if (count <= 0) {
        if (!(flags & kKeepLoaded)) unload();
        userCount = 0;
        return 0;
    }
    return count;
}

void FModuleBase::getName(String& out) const {
    out = "";
    if (!path) return;
    const String& name = path->getName();
    int32 dot = name.findPrev(name.length() - 1, '.');
    if (dot >= 0) {
        String extension;
        name.extract(extension, static_cast<uint32>(dot + 1));
        // Text after the last dot counts as an extension only if it has no space. "Echo.so" gives
        // "Echo", while "Mix v1.2 beta" keeps its full name because "2 beta" contains one.
        if (extension.findNext(0, ' ') < 0) {
            name.extract(out, 0, dot);
            return;
        }
    }
    out = name;
}

void FModuleBase::setKeepLoaded(bool keep) {
    FLockGuard guard(lock);
    flags = keep ? (flags | kKeepLoaded) : (flags & ~kKeepLoaded);
}

bool FModuleBase::load() {
    FLockGuard guard(lock);
    // A loaded module is not initialised twice: InitDll and `onLoaded` run once per load.
    if (handle) return true;
    loadError = "";
    FNPath* native = path ? castToFNPath(path) : nullptr;
    std::string text;
    if (!native || !FNFileSystem::toNativePath(native, text)) {
        loadError = "no native path";
        unload();
        return false;
    }
    String full;
    native->getFullPath(full);
    if (full.length() >= FNPath::kMaxNativePath) {
        loadError = "the path is too long";
        return false;
    }
    handle = openCheckedLibrary(text.c_str(), loadError);
    if (handle) {
        auto initDll = reinterpret_cast<InitDllFunction>(dlsym(handle, "InitDll"));
        // InitDll is optional; only one that is present and answers false fails the load. The
        // library is closed right here and the handle cleared, so the `unload` below does nothing
        // and ExitDll is not called after a failed InitDll.
        if (initDll && !initDll()) {
            dlclose(handle);
            handle = nullptr;
            loadError = "InitDll failed";
        }
    }
    // If `onLoaded` refuses, InitDll has already succeeded or is absent, so `unload` runs the full
    // way down, ExitDll included. The general message is set only when no earlier step left a more
    // exact reason.
    if (!handle || !onLoaded()) {
        if (loadError.isEmpty()) loadError = "the module offers no factory";
        unload();
        return false;
    }
    return true;
}

void FModuleBase::unload() {
    FLockGuard guard(lock);
    if (!handle) return;
    // The order matters: derived classes let go of objects whose code lies in the library, then
    // ExitDll runs, and only then may the code be unmapped.
    onUnloading();
    auto exitDll = reinterpret_cast<ExitDllFunction>(dlsym(handle, "ExitDll"));
    if (exitDll) exitDll();
    // With keepLibraries set, the code stays mapped for the rest of the process, but the module
    // still forgets its handle and counts as unloaded.
    if (!keepLibraries) dlclose(handle);
    handle = nullptr;
    userCount = 0;
}

void* FModuleBase::getProcAddress(const char8* name) {
    FLockGuard guard(lock);
    return handle ? dlsym(handle, name) : nullptr;
}

// ---------------------------------------------------------------------------------------------

void FModule::setHostContext(FUnknown* context) {
    hostContext = context;
}
FUnknown* FModule::getHostContext() {
    return hostContext;
}

FModule::FModule(const FPath* path) : FModuleBase(path) {
    std::memset(&factoryInfo, 0, sizeof(factoryInfo));
}

FModule::~FModule() {
    // Must happen here and not only in the base destructor: by then the object is no longer an
    // FModule, so the virtual call would miss this class's `onUnloading` and the factory would not
    // be released.
    unload();
}

bool FModule::onLoaded() {
    FLockGuard guard(lock);
    if (!handle) return false;
    auto getFactory = reinterpret_cast<GetPluginFactoryFunction>(dlsym(handle, "GetPluginFactory"));
    if (!getFactory) return false;
    // The reference that comes with this pointer is kept in the member and given back in
    // `onUnloading`.
    factory = getFactory();
    if (!factory) return false;
    IPluginFactory3* factory3 = nullptr;
    if (factory->queryInterface(IPluginFactory3::iid, reinterpret_cast<void**>(&factory3)) == kResultOk &&
        factory3) {
        factory3->setHostContext(hostContext);
        factory3->release();
    }
    // From now on `removeUser` leaves the library loaded when the count reaches 0; it goes with an
    // explicit `unload` or with the module object.
    flags |= kKeepLoaded;
    return true;
}

void FModule::onUnloading() {
    FLockGuard guard(lock);
    if (factory) factory->release();
    factory = nullptr;
}

IPluginFactory* FModule::getFactory(bool loadIfNeeded) {
    FLockGuard guard(lock);
    // A failed load leaves the factory null, so callers must test the result; `getLoadError` then
    // has the reason. Each later call tries the load again.
    if (!factory && loadIfNeeded) load();
    return factory;
}

void FModule::setFactoryInfo(const FactoryInfo& info) {
    FLockGuard guard(lock);
    std::memcpy(&factoryInfo, &info, sizeof(factoryInfo));
    // The flag is only ever added: information without it does not clear a keep-loaded state set
    // earlier.
    if (info.flags & FactoryInfo::kComponentNonDiscardable) flags |= kKeepLoaded;
}
