// Loading and binding of plug-in modules: `FDynLibrary` (a plain shared library), `FModuleBase`
// (one module file: load, unload, user count) and `FModule` (a module bound to its factory).
//
// Modules are ".so" files loaded with dlopen(RTLD_NOW | RTLD_LOCAL). A module is loaded only
// from a regular file (not a symbolic link) owned by the user or by root and not writable by
// group or others; the checked file descriptor itself is loaded, so the file cannot be swapped
// between the check and the load. A refused or failed load leaves the reason in
// `getLoadError`.
//
// The module manager's list owns the modules; objects made from a module's factory raise its
// user count while they live. Every operation of a module takes its own recursive lock, so
// instances may be released on any thread; loading happens on the main thread.
#pragma once

#include "sequencer/base/objects/cmdelegatingunknown.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/threads/flock.h"
#include "sequencer/foundation/modules/ipluginfactory.h"

class FPath;

class FDynLibrary : public FObject {
public:
    FOBJECT_TYPE(FDynLibrary, FObject)

    // Loads at once when a path is given.
    explicit FDynLibrary(const FPath* path = nullptr, bool appendDllSuffix = false);
    ~FDynLibrary() override;

    // True without loading again when a library is held. appendDllSuffix appends ".so", the
    // suffix of libraries here.
    bool load(const FPath* path, bool appendDllSuffix);
    // Loads a native UTF-8 file name after the ownership check.
    bool loadNative(const char8* nativePath);
    void* getProcAddress(const char8* name) const;
    bool unload();
    bool isLoaded() const { return loaded; }
    void* getHandle() const { return handle; }
    const String& getLoadError() const { return loadError; }

private:
    bool loaded = false;
    void* handle = nullptr;
    String loadError;
};

// The safety check every module file passes before it is loaded: fd is open on the file.
// False with a reason when it is not a regular file, belongs to another user than the caller or
// root, or may be written by group or others.
bool checkModuleFile(int fd, String& reason);
// Opens nativePath without following a final symbolic link, checks it and loads it through the
// descriptor; null with a reason on any failure.
void* openCheckedLibrary(const char8* nativePath, String& reason);

class FModuleBase : public CmDelegatingInner {
public:
    CMOBJECT_CLASS(FModuleBase, CmObject)

    enum Flags : int32 { kKeepLoaded = 1 << 0 };

    // Keeps a clone of path.
    explicit FModuleBase(const FPath* path = nullptr);
    ~FModuleBase() override;

    bool isEqual(const CmObject* other) const override;
    // Modules are not copied: they own a library handle.
    CmObject* clone() const override { return nullptr; }

    virtual int32 addUser();
    // Unloads at 0 unless keep-loaded is set; answers the new count, 0 when it reached 0 or below.
    virtual int32 removeUser();
    // The file name without its extension; empty without a path.
    virtual void getName(String& out) const;
    // Loading the library; the stored-object form stays reachable beside it.
    using CmObject::load;
    virtual bool load();
    virtual void unload();
    virtual bool onLoaded() { return true; }
    virtual void onUnloading() {}

    void attach(CmDelegatingUnknown*) override { addUser(); }
    void detach(CmDelegatingUnknown*) override { removeUser(); }

    void* getProcAddress(const char8* name);
    bool isLoaded() const { return handle != nullptr; }
    const FPath* getPath() const { return path; }
    int32 getUserCount() const { return userCount; }
    int32 getFlags() const { return flags; }
    void setKeepLoaded(bool keep);
    // Why the last load failed; empty after a successful load.
    const String& getLoadError() const { return loadError; }

    // Once set (at shut-down), unloading calls ExitDll but frees no library.
    static void setKeepLibrariesLoaded();
    static bool keepLibrariesLoaded();

protected:
    FPath* path = nullptr;
    void* handle = nullptr;
    mutable FLock lock;
    int32 userCount = 0;
    int32 flags = 0;
    String loadError;
};

class FModule : public FModuleBase {
public:
    CMOBJECT_CLASS(FModule, FModuleBase)

    explicit FModule(const FPath* path = nullptr);
    ~FModule() override;

    // bindFactory.
    bool onLoaded() override;
    // Releases the factory before ExitDll runs.
    void onUnloading() override;

    // Loads when no factory is held and loadIfNeeded; no reference is added.
    IPluginFactory* getFactory(bool loadIfNeeded);
    void setFactoryInfo(const FactoryInfo& info);
    const FactoryInfo& getFactoryInfo() const { return factoryInfo; }

    // The context handed to factories that offer IPluginFactory3; the host context registers
    // itself here. Not reference-counted.
    static void setHostContext(FUnknown* context);
    static FUnknown* getHostContext();

private:
    FactoryInfo factoryInfo;
    IPluginFactory* factory = nullptr;
};
