// The service manager: which component categories are services, the start of every active
// component of those categories at start-up, the running service objects and their stop.
//
// A service is a component whose objects offer `IPluginBase` and run, once initialised with a
// context, until they are stopped. There is one manager per process, made by `create` and kept
// to the end; it owns its categories and running services. The table in which the user sees the
// service components is modelled by `FServiceTable` (fservicetable.h). Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/objects/fuid.h"
#include "sequencer/base/strings/fstring.h"

#include <vector>

class FComponentDescription;
class FComponentRegistry;
class IPluginBase;

class FServiceCategory : public CmObject {
public:
    CMOBJECT_CLASS(FServiceCategory, CmObject)

    // The same name and context (the context is not counted).
    CmObject* clone() const override;

    String name;
    // Handed to `initialize`; not reference-counted.
    FUnknown* context = nullptr;
};

class FRunningService : public FObject {
public:
    // Takes a reference of each.
    FRunningService(IPluginBase* plugin, FUnknown* instance, const FUID& classID);
    // Terminates and releases the plug-in, then releases the instance.
    ~FRunningService() override;
    FRunningService(const FRunningService&) = delete;
    FRunningService& operator=(const FRunningService&) = delete;

    IPluginBase* plugin = nullptr;
    FUnknown* instance = nullptr;
    FUID classID;
};

class FServiceManager : public CmObject {
public:
    CMOBJECT_CLASS(FServiceManager, CmObject)

    // Makes the manager on the first call only; withDefaultCategory adds "Service" with the host
    // context. Later calls do nothing.
    static FServiceManager* create(bool withDefaultCategory);
    // Null before `create`.
    static FServiceManager* instance();

    // A manager of its own over a registry of its own, for tests; the program uses `create`.
    explicit FServiceManager(FComponentRegistry* registry = nullptr);
    // Copies of the categories over the same registry; no services run in the copy, whose stop
    // would terminate the original's plug-ins. The copy never becomes the process-wide manager.
    FServiceManager(const FServiceManager& other);
    FServiceManager& operator=(const FServiceManager&) = delete;
    ~FServiceManager() override;
    CmObject* clone() const override;

    // A non-null context replaces that of an existing category; a new category without one gets
    // the host context.
    void addCategory(const char8* name, FUnknown* context);
    int32 countCategories() const { return static_cast<int32>(categories.size()); }
    FServiceCategory* getCategory(int32 index) const;

    // Starts every active component of every category; a component that fails to start is
    // marked inactive (not saved). Returns the number started.
    int32 startServices();
    bool startService(const FUID& cid);
    // False when the service is not running or its terminate refuses.
    bool stopService(const FUID& cid);
    // The plug-in of the running service of that class (no reference added), or null.
    IPluginBase* getService(const FUID& cid) const;
    bool isRunning(const FUID& cid) const { return findRunning(cid) >= 0; }
    bool stopAll();
    void saveActiveFlags();
    // Every component of every category, category by category; borrowed.
    void collectComponents(std::vector<FComponentDescription*>& list) const;

    FComponentRegistry& getRegistry() const;

    // The table view in which the user switches the service components (`FServiceTable`), made
    // by the maker the user interface installs; null without a maker or without a service
    // component. parent is the view the table goes into; the caller owns the result.
    using TableMaker = CmObject* (*)(FServiceManager& manager, CmObject* parent);
    static void setTableMaker(TableMaker maker);
    CmObject* makeServiceTable(CmObject* parent);

private:
    bool startService(FComponentDescription* description, FUnknown* context);
    int32 findRunning(const FUID& cid) const;

    FComponentRegistry* registry;
    std::vector<FServiceCategory*> categories;
    std::vector<FRunningService*> running;
};
