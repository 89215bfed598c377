// The component registry: the one place where the program finds creatable components, the
// classes compiled into the program and those offered by plug-in modules.
//
// A component is known by a category (8-bit, for example "Service"), a name and a class id.
// Subsystems register compiled-in components at start-up (`registerCompiledIn`), the registry's
// module manager adds the classes of the modules it finds, and code everywhere creates instances
// by class id, by category and name or index, or by the class of a target object. The registry
// also keeps view factories, wrapper functions for created plug-in objects and class listeners.
// Each component's active flag is remembered per category in the defaults pool.
//
// `FComponentRegistry::instance` lives from first use to process end (its reference count is
// inert) and owns every description. Main thread only; modules guard themselves.
#pragma once

#include "sequencer/base/objects/fuid.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/modules/fmodulemanager.h"
#include "sequencer/foundation/modules/ipluginfactory.h"

#include <span>

class CmDelegatingUnknown;
class FComponentDescription;
class FDefaults;
class FModule;
class FPluginWrapper;

// Creates an instance (one reference) for a target object, which may be null.
using ComponentCreateFunction = FUnknown* (*)(FObject* target, FComponentDescription* description);
using ComponentCreateWithDataFunction = FUnknown* (*)(void* userData);
using ViewCreateFunction = FObject* (*)(FObject* target, void* userData);
// Turns a created plug-in object (its holder) into a host object with one reference, or null.
using PluginWrapFunction = FUnknown* (*)(CmDelegatingUnknown* holder, FComponentDescription* description,
                                         FObject* argument);

class FComponentDescription : public CmObject {
public:
    CMOBJECT_CLASS(FComponentDescription, CmObject)

    enum : int32 { kOneInstance = 1, kManyInstances = 0x7FFFFFFF };

    FComponentDescription();
    FComponentDescription(const char8* category, const char16* name, int32 cardinality,
                          ComponentCreateFunction create, const FUID* cid);
    ~FComponentDescription() override;

    // By category, then by name, both case-sensitive.
    int32 compare(const CmObject* other) const override;
    // Descriptions are not copied: the registry owns each one once.
    CmObject* clone() const override { return nullptr; }

    virtual const String& getName() const { return name; }
    virtual void setSubCategories(const char8* text);
    virtual const String& getCategory() const { return category; }
    virtual const FUID& getClassID() const { return classID; }
    virtual int32 getCardinality() const { return cardinality; }
    // The product's own vendor, web address and e-mail for compiled-in components.
    virtual String getVendor() const;
    virtual String getURL() const;
    virtual String getEmail() const;
    // The program file's name and path for compiled-in components; the path is borrowed.
    virtual String getModuleName() const;
    virtual const FPath* getModulePath() const;
    // One reference for the caller, or null.
    virtual FUnknown* createInstance(FObject* target);
    virtual FUnknown* createInstanceEx(bool wrap);

    // The product's vendor, web address and e-mail, from the product configuration.
    static void setProductInfo(const char16* vendor, const char16* url, const char16* email);
    // The program file's name (the last part of /proc/self/exe).
    static const String& programFileName();

    // Numbers are given out on first request, from 1.
    int32 getNumber();
    bool isActive() const { return active; }
    void setActive(bool state) { active = state; }
    // The name in 8-bit form, kept for the registry interface.
    const char8* getName8() const;

    int32 classFlags = 0;
    String subCategories;
    String version;
    String sdkVersion;
    // The module's folder relative to the scanned folder; empty for compiled-in components.
    String subFolder;
    ComponentCreateFunction createFunction = nullptr;
    int32 cardinality = kOneInstance;
    String name;
    String category;
    FUID classID;
    int32 number = -1;
    bool active = true;

private:
    mutable String name8;
};

class FCompiledInComponentDescription : public FComponentDescription {
public:
    CMOBJECT_CLASS(FCompiledInComponentDescription, FComponentDescription)

    FCompiledInComponentDescription() = default;
    FCompiledInComponentDescription(const char8* category, const char16* name, int32 cardinality,
                                    const FUID* cid, ComponentCreateWithDataFunction create, void* userData);

    // Wrapped in a holder without module.
    FUnknown* createInstance(FObject* target) override;
    // wrap false: the object itself; wrap true: the holder of `createInstance`.
    FUnknown* createInstanceEx(bool wrap) override;

    ComponentCreateWithDataFunction createFunction2 = nullptr;
    void* userData = nullptr;
};

class FViewComponent : public CmObject {
public:
    FOBJECT_TYPE(FViewComponent, CmObject)

    String className;
    String viewName;
    ViewCreateFunction createFunction = nullptr;
};

class FPluginWrapper : public CmObject {
public:
    FOBJECT_TYPE(FPluginWrapper, CmObject)

    // Empty for interface wrappers.
    String category;
    // Zero for category wrappers.
    FUID interfaceID;
    PluginWrapFunction wrapFunction = nullptr;
};

// Hears about each plug-in class the registry adds; not owned by the registry.
class IComponentClassListener {
public:
    virtual ~IComponentClassListener() = default;
    virtual void classRestored(FModule* module, const ClassInfoWide& info, int32 index,
                               FDefaults* cacheEntry) = 0;
    virtual void classRegistered(FModule* module, const ClassInfoWide& info, int32 index,
                                 FDefaults* cacheEntry) = 0;
};

// The registry as modules see it (through the host's service provider).
class IComponentRegistry : public FUnknown {
public:
    // {7EA3DDA1-0790-4977-97A4-8588C1B71185}
    static constexpr TUID iid = makeTUID(0x7EA3DDA1, 0x07904977, 0x97A48588, 0xC1B71185);

    virtual int32 countComponents(const char8* category) = 0;
    virtual const char8* getComponentName(const char8* category, int32 index) = 0;
    // category "UID": nameOrClassId is a class id in text form. An unwrapped object, handed
    // back through releaseInstance.
    virtual FUnknown* createInstance(const char8* category, const char8* nameOrClassId) = 0;
    // Consumes the caller's reference.
    virtual void releaseInstance(FUnknown* object) = 0;
    virtual tresult registerFactory(IPluginFactory* factory, FUnknown* locationInfo) = 0;

protected:
    ~IComponentRegistry() = default;
};

// Written by the caller of registerFactory: where each class of a module lives.
class IComponentLocationInfo : public FUnknown {
public:
    // {3FCD4DF8-C13C-494C-A237-144D0D2DC67A}
    static constexpr TUID iid = makeTUID(0x3FCD4DF8, 0xC13C494C, 0xA237144D, 0x0D2DC67A);

    virtual tresult reserved1() = 0;
    virtual tresult reserved2() = 0;
    virtual tresult getLocation(const ClassInfoWide* info, char16* text, int32 maxCharacters) = 0;
    virtual tresult getSubFolder(const ClassInfoWide* info, char16* text, int32 maxCharacters) = 0;

protected:
    ~IComponentLocationInfo() = default;
};

class FComponentRegistry : public FModuleManager, public IComponentRegistry {
public:
    FOBJECT_TYPE(FComponentRegistry, FModuleManager)

    static FComponentRegistry& instance();
    // The defaults group of a category's active flags: "Components\Category %s\Available".
    static void activeFlagsGroup(const ConstString& category, String& out);

    // A registry of its own for tests; the program uses `instance`.
    FComponentRegistry();
    ~FComponentRegistry() override;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }

    // Registration.
    bool registerCompiledIn(const char8* category, const char16* name, int32 cardinality,
                            ComponentCreateFunction create, const FUID* cid = nullptr);
    bool registerCompiledIn(const char8* category, const char8* name, int32 cardinality,
                            ComponentCreateFunction create, const FUID* cid = nullptr);
    bool registerCompiledInWithData(int32 cardinality, const char8* category, const char16* name,
                                    const FUID* cid, ComponentCreateWithDataFunction create, void* userData);
    // Takes the caller's reference; false (description released) when it cannot be added.
    bool addComponent(FComponentDescription* description);
    void removeComponent(const FUID& cid);
    void addViewComponent(const char8* className, const char8* viewName, ViewCreateFunction create);
    bool hasViewComponent(const char8* className, const char8* viewName) const;
    bool removeViewComponent(const char8* className, const char8* viewName);
    static void addCategoryWrapper(const char8* category, PluginWrapFunction wrap);
    static void addInterfaceWrapper(const TUID& iid, PluginWrapFunction wrap);
    static void addClassListener(IComponentClassListener* listener);
    static void removeClassListener(IComponentClassListener* listener);
    void addAcceptedCategory(const char8* category);
    void addAlwaysLoadClass(const char16* name);

    // Lookup; descriptions are borrowed.
    int32 countComponents(const char8* category) override;
    FComponentDescription* getComponent(const char8* category, int32 index) const;
    // Category case-sensitive, name ignoring case.
    FComponentDescription* findComponent(const char8* category, const ConstString& name) const;
    FComponentDescription* findComponent(const FUID& cid) const;
    FComponentDescription* findComponentByNumber(const char8* category, int32 number) const;
    // The component named after the target's own class, else one named after a base class.
    FComponentDescription* findComponentFor(FObject* target, const char8* category) const;
    bool isActive(const FUID& cid) const;
    void saveActiveFlags(const char8* category);
    const char8* getComponentName(const char8* category, int32 index) override;
    const char8* getComponentName(const FUID& cid) const;
    int32 getCardinality(const char8* category, int32 index) const;
    int32 countAllComponents() const { return static_cast<int32>(components.size()); }
    FComponentDescription* getComponentAt(int32 index) const;

    // Creation: one reference for the caller, or null.
    FUnknown* createInstance(FObject* target, const char8* category, int32 index);
    FUnknown* createInstance(FObject* target, const char8* category, const ConstString& name);
    FUnknown* createInstance(FObject* target, const FUID& cid);
    FUnknown* createComponentFor(FObject* target, const char8* category);
    // Kept only when the object passes the type test for className (with bases).
    FObject* createInstanceOfClass(const char8* className, FObject* target, const char8* category,
                                   int32 index);
    FObject* createInstanceOfClass(const char8* className, FObject* target, const char8* category,
                                   const ConstString& name);
    FObject* createInstanceOfClass(const char8* className, FObject* target, const FUID& cid);
    FUnknown* createInstanceEx(const FUID& cid, bool wrap);
    FUnknown* createInstance(const char8* category, const char8* nameOrClassId) override;
    void releaseInstance(FUnknown* object) override;
    tresult registerFactory(IPluginFactory* factory, FUnknown* locationInfo) override;
    FUnknown* wrapObject(FUnknown* object);
    bool setKeepLoaded(const FUID& cid, bool keep);

    // Views.
    int32 countViews(FObject* target, const char8* viewName) const;
    FObject* createView(FObject* target, void* userData, const char8* viewName, int32 index) const;

    // Module classes.
    FModuleBase* createModule(FPath* path) override;
    bool restoreModule(FDefaults* entry, FModuleBase* module) override;
    bool registerModule(FDefaults* entry, FModuleBase* module) override;
    bool checkAcceptedCategories(IPluginFactory* factory) const;
    // Releases all components and views, then the modules.
    void unloadAll() override;
    // True when a module with an equal path failed to register during this run.
    bool hasFailed(const FPath* path) const;
    // Why that module failed (a refused file names the check it failed); false when it did not.
    bool getFailureReason(const FPath* path, String& reason) const;

    static const std::vector<FPluginWrapper*>& getWrappers();
    static const std::vector<IComponentClassListener*>& getClassListeners();

private:
    // The run of a category in the list, which is sorted by category first; empty for null.
    std::span<FComponentDescription* const> categoryRun(const char8* category) const;
    void addFailedModule(const FPath* path, const ConstString& reason);

    struct FailedModule {
        FPath* path;
        String reason;
    };

    std::vector<FComponentDescription*> components;
    std::vector<FViewComponent*> viewComponents;
    std::vector<String> acceptedCategories;
    std::vector<String> alwaysLoadClasses;
    std::vector<FailedModule> failedModules;
};
