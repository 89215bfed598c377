// `PlugInstance`: the host's holder of one object made from a plug-in class, the common base of
// the host sides of a plug-in's processor and of its edit controller. It keeps the object, the
// registry description of its class and whether the object accepted the host context, and it owns
// the two life-cycle calls every plug-in object shares: initialise with the host context, and
// terminate before the release.
//
// Holders made by `clone` share the plug-in object with their original, each with a reference of
// its own; the object is terminated once, when the last holder sharing it goes, so that a clone
// never terminates what its original still uses. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/objects/fuid.h"
#include "sequencer/base/strings/fstring.h"

#include <memory>

class FComponentDescription;

class PlugInstance : public CmObject {
public:
    CMOBJECT_CLASS(PlugInstance, CmObject)

    // References each one given; calls nothing on the object.
    explicit PlugInstance(FUnknown* plugObject = nullptr, FComponentDescription* classDescription = nullptr);
    PlugInstance(const PlugInstance& other);
    PlugInstance& operator=(const PlugInstance&) = delete;
    // The last holder of the object terminates it (when it answers `IPluginBase`); then each holder
    // releases its references.
    ~PlugInstance() override;
    CmObject* clone() const override { return new PlugInstance(*this); }

    // Initialises the object with the host context, at most once while it is held; false when the
    // holder is not valid or the plug-in refused (a later call tries again).
    virtual bool initialize();
    // Both the object and its description are present.
    virtual bool isValid() const;

    bool isInitialized() const { return shared && shared->initialized; }
    FUnknown* getPlugObject() const { return plugObject; }
    FComponentDescription* getClassDescription() const { return classDescription; }
    // The class id of the description; one shared all-zero id without one.
    const FUID& getClassID() const;
    // The description's name; the shared empty text without one.
    const String& getName() const;
    bool getNameString(String& out) const;

private:
    struct Shared {
        bool initialized = false;
    };

    FComponentDescription* classDescription;
    FUnknown* plugObject;
    std::shared_ptr<Shared> shared;
};
