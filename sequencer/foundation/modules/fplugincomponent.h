// `FPluginComponent`: the registry's description of one class offered by a plug-in module.
//
// It is filled from the module's class information (from the loaded factory or from the module
// cache) and creates objects through the module's factory, loading the module on first use.
// Created objects are wrapped in a holder that keeps the module in use while they live. The
// component borrows its module (the module manager's list owns modules) and owns its own path.
// Main thread only; instances may be released on any thread (the module guards its count).
#pragma once

#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/foundation/modules/ipluginfactory.h"

#include <vector>

class FModule;
class FNPath;

class FPluginComponent : public FComponentDescription {
public:
    CMOBJECT_CLASS(FPluginComponent, FComponentDescription)

    FPluginComponent() = default;
    FPluginComponent(FModule* module, const ClassInfoWide& info, FNPath* ownPath = nullptr);
    // A copy with a clone of the own path and a reference of its own on the module; it starts
    // with no instances, which stay the original's.
    FPluginComponent(const FPluginComponent& other);
    FPluginComponent& operator=(const FPluginComponent&) = delete;
    ~FPluginComponent() override;

    CmObject* clone() const override;

    String getVendor() const override { return vendor; }
    String getURL() const override { return url; }
    String getEmail() const override { return email; }
    // The module file's name with its extension.
    String getModuleName() const override;
    const FPath* getModulePath() const override;
    // One reference for the caller: a holder that keeps the module in use, or what a wrapper
    // function made of it; null when the module gives no object.
    FUnknown* createInstance(FObject* target) override;
    // wrap false: the plain object, which must come back through `releaseInstance`.
    FUnknown* createInstanceEx(bool wrap) override;

    FModule* getModule() const { return module; }
    // Forgets an unwrapped instance (its identity); true when it was one of this component's.
    bool forgetInstance(FUnknown* identity);

    String vendor;
    String url;
    String email;

private:
    // The factory's object with one reference, or null.
    FUnknown* createRaw();

    FModule* module = nullptr;
    FNPath* ownPath = nullptr;
    // Copies hold a reference on their module; the original borrows it from the module list.
    bool holdsModule = false;
    std::vector<FUnknown*> instances;
};

// A class's wide information from any factory generation; false when the factory gives none.
bool getClassInfoWide(IPluginFactory* factory, int32 index, ClassInfoWide& out);
