// `FModuleManager`: finds the plug-in module files of a folder, keeps one module object per file
// and remembers what each module offers in the module cache, so that at the next start the
// classes of unchanged modules are registered without loading their libraries.
//
// The component registry is the program's one module manager (folder "Components"); it makes
// the module objects and reads and writes a module's classes. The manager owns its modules and
// the cache pool. Cache entries are keyed by the module's place: "Components\sub\name" inside the
// program's module folder, the full path of the file outside it, so two modules of the same name
// never share an entry. "LastModified" holds the file's last-write time in UTC seconds, which no
// daylight-saving shift changes. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

#include <vector>

class FDefaultPool;
class FDefaults;
class FFileType;
class FModuleBase;
class FPath;

class FModuleManager : public CmObject {
public:
    CMOBJECT_CLASS(FModuleManager, CmObject)

    // The version of the cache groups.
    static constexpr int32 kCacheVersion = 1;

    explicit FModuleManager(const char16* folderName = nullptr);
    // Lists the same modules, each with a reference of its own; the cache pool is made anew on
    // first use and no scan is under way.
    FModuleManager(const FModuleManager& other);
    FModuleManager& operator=(const FModuleManager&) = delete;
    ~FModuleManager() override;
    CmObject* clone() const override;

    // "Module", "shlb", "so": the type of module files.
    virtual const FFileType& getModuleFileType() const;
    // Folder variants (bundles) and files of the module type.
    virtual bool isModuleFile(FPath* path);
    // Saves the cache, then releases all modules.
    virtual void unloadAll();
    // A new module for the path (one reference), or null.
    virtual FModuleBase* createModule(FPath* path);
    virtual bool restoreModule(FDefaults* entry, FModuleBase* module);
    virtual bool registerModule(FDefaults* entry, FModuleBase* module);

    // Scans the program's module folder once; 0 on later calls.
    int32 loadModules();
    int32 reloadModules();
    bool addModule(FPath* path);
    // Modules added from the folder and its sub-folders; fileType null uses `isModuleFile`.
    int32 scanFolder(FPath* folder, const FFileType* fileType);
    // The shared components folder ("Path" of the shared-components registry key).
    int32 scanSharedComponents();

    FModuleBase* findModule(const ConstString& name) const;
    int32 indexOfModule(const ConstString& name) const;
    // Removed from the list, with the list's reference for the caller; null for a bad index.
    FModuleBase* takeModule(int32 index);
    int32 countModules() const { return static_cast<int32>(modules.size()); }
    FModuleBase* getModule(int32 index) const;

    // The module's folder relative to the folder being scanned; false outside a scan.
    bool relativeSubFolder(const FPath* path, String& out) const;
    // The cache pool, made and loaded on first use.
    FDefaultPool* getCache();
    void saveCache();
    bool restoreFromCache(FModuleBase* module);
    bool registerAndCache(FModuleBase* module);
    // The cache group name of a module (8-bit).
    void cacheKey(const FModuleBase* module, String& out) const;

    const String& getFolderName() const { return folderName; }
    // The program's module folder (folderName inside the application folder); the caller
    // releases it.
    FPath* makeModuleFolder(bool create) const;

protected:
    std::vector<FModuleBase*> modules;
    String folderName;
    String cacheName;
    FDefaultPool* cache = nullptr;
    bool loaded = false;
    FPath* scanRoot = nullptr;
};
