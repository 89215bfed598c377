// The component registry: the one place where the program finds creatable components, the
// classes compiled into the program and those offered by plug-in modules.
//
// A component is known by a category (8-bit, for example "Service"), a name and a class id.
// Subsystems register compiled-in components at start-up (`registerCompiledIn`), the registry's
// module manager adds the classes of the modules it finds, and code everywhere creates instances
// by class id, by category and name or index, or by the class of a target object. The registry
// also keeps view factories, wrapper functions for created plug-in objects and class listeners.
// Each component's active flag is remembered per category in the defaults pool. The records it
// keeps have headers of their own (fcomponentdescription.h, fviewcomponent.h, fpluginwrapper.h),
// as do the interface modules see (icomponentregistry.h) and the class listener
// (icomponentclasslistener.h).
//
// `FComponentRegistry::instance` lives from first use to process end (its reference count is
// inert) and owns every description. A copy made by `clone` counts its references like any object,
// is freed by its last release and never becomes the process-wide registry. Main thread only;
// modules guard themselves.
#pragma once

#include "sequencer/base/objects/fuid.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/foundation/modules/fmodulemanager.h"
#include "sequencer/foundation/modules/fpluginwrapper.h"
#include "sequencer/foundation/modules/fviewcomponent.h"
#include "sequencer/foundation/modules/icomponentregistry.h"

#include <span>

class CmDelegatingUnknown;
class FDefaults;
class IComponentClassListener;

// Turns an object (handed over in a holder that keeps a reference for the call) into the host
// object that stands for it, with one reference for the caller, or null.
using ObjectAdapterFunction = FUnknown* (*)(CmDelegatingUnknown* holder);

class FComponentRegistry : public FModuleManager, public IComponentRegistry {
public:
    FOBJECT_TYPE(FComponentRegistry, FModuleManager)

    static FComponentRegistry& instance();
    // The defaults group of a category's active flags: "Components\Category %s\Available".
    static void activeFlagsGroup(const ConstString& category, String& out);

    // A registry of its own for tests; the program uses `instance`.
    FComponentRegistry();
    // Copies of the descriptions, views and failure records, the same modules with references of
    // its own; the copy counts its references.
    FComponentRegistry(const FComponentRegistry& other);
    FComponentRegistry& operator=(const FComponentRegistry&) = delete;
    ~FComponentRegistry() override;

    // The registry interface part answers with one reference added.
    tresult queryInterface(const TUID& iid, void** obj) override;
    // Count nothing (1) for the process-wide registry and those made directly; a copy counts.
    uint32 addRef() override;
    uint32 release() override;
    CmObject* clone() const override;

    // Registration.
    bool registerCompiledIn(const char8* category, const char16* name, int32 cardinality,
                            ComponentCreateFunction create, const FUID* cid = nullptr);
    bool registerCompiledIn(const char8* category, const char8* name, int32 cardinality,
                            ComponentCreateFunction create, const FUID* cid = nullptr);
    bool registerCompiledInWithData(int32 cardinality, const char8* category, const char16* name,
                                    const FUID* cid, ComponentCreateWithDataFunction create, void* userData);
    // Takes the caller's reference; false (description released) when it cannot be added.
    bool addComponent(FComponentDescription* description);
    // Removes the component of that class id; an empty id names no component and removes nothing.
    void removeComponent(const FUID& cid);
    void addViewComponent(const char8* className, const char8* viewName, ViewCreateFunction create);
    bool hasViewComponent(const char8* className, const char8* viewName) const;
    bool removeViewComponent(const char8* className, const char8* viewName);
    static void addCategoryWrapper(const char8* category, PluginWrapFunction wrap);
    // Removes the first category wrapper with that category and function.
    static void removeCategoryWrapper(const char8* category, PluginWrapFunction wrap);
    static void addInterfaceWrapper(const TUID& iid, PluginWrapFunction wrap);
    static void addClassListener(IComponentClassListener* listener);
    static void removeClassListener(IComponentClassListener* listener);
    // Adapters are tried in registration order by `adaptObject`.
    void registerAdapter(const TUID& iid, ObjectAdapterFunction adapter);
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
    // The first adapter whose interface the object answers makes the host object (one reference
    // for the caller); null when no adapter answers or for a null object.
    FUnknown* adaptObject(FUnknown* object) const;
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

    struct Adapter {
        FUID iid;
        ObjectAdapterFunction adapt;
    };

    struct FailedModule {
        FPath* path;
        String reason;
    };

    std::vector<FComponentDescription*> components;
    std::vector<FViewComponent*> viewComponents;
    std::vector<String> acceptedCategories;
    std::vector<String> alwaysLoadClasses;
    std::vector<FailedModule> failedModules;
    std::vector<Adapter> adapters;
    bool countsReferences = false;
};
