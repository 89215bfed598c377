// `PlugInstance`: the host's holder of one object created from a plug-in class, with the registry
// description of that class and whether the object accepted the host context. It is the common
// base of the processor holder (pluxaudiocomponent.h) and the edit-controller holder
// (pluxeditcontroller.h), and owns the two life-cycle calls every plug-in object shares:
// initialise with the host context, terminate before release.
//
// Ownership: each holder adds one reference to the object and one to the description and
// releases both when it goes. A clone (`clone`) is a second holder over the same object with
// references of its own. The plug-in object is terminated once, when the last holder over it
// goes, so that destroying a clone never terminates an object its original still drives (the
// holders over one object share a count of holders for that).
//
// Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/objects/fuid.h"
#include "sequencer/base/strings/fstring.h"

#include <atomic>

class FComponentDescription;

class PlugInstance : public CmObject {
public:
    CMOBJECT_CLASS(PlugInstance, CmObject)

    // Holds both (a reference added to each that is not null); nothing is called on the object.
    explicit PlugInstance(FUnknown* plugObject = nullptr, FComponentDescription* classDescription = nullptr);
    // Terminates the object when this is its last holder, then releases object and description.
    ~PlugInstance() override;
    CmObject* clone() const override { return new PlugInstance(*this); }

    // Initialises the object with the process-wide host context, at most once per holder: false
    // when the holder is not valid or the plug-in refuses (a later call tries again); an object
    // without the plug-in base interface counts as initialised.
    virtual bool initialize();
    // Object and description present.
    virtual bool isValid() const;

    bool isInitialized() const { return initialized; }
    // The description's class id; without a description one shared all-zero id.
    const FUID& getClassID() const;
    // The description's name; without a description an empty text.
    const String& getName() const;
    // Copies the name; false (and an empty string) without a description.
    bool getNameString(String& out) const;

    // Borrowed.
    FUnknown* getPlugObject() const { return plugObject; }
    FComponentDescription* getClassDescription() const { return classDescription; }

    // The interface of the held object with one reference, or null.
    template <class Interface> Interface* queryPlugin() const { return queryObject<Interface>(plugObject); }
    template <class Interface> static Interface* queryObject(FUnknown* object) {
        void* answer = nullptr;
        if (!object || object->queryInterface(Interface::iid, &answer) != kResultOk || !answer)
            return nullptr;
        return static_cast<Interface*>(answer);
    }

protected:
    // A second holder over the same object and description with references of its own and the
    // same initialised flag.
    PlugInstance(const PlugInstance& other);
    PlugInstance& operator=(const PlugInstance&) = delete;

    // Derived holders that wrap an object they did not create mark it initialised.
    void setInitialized(bool state) { initialized = state; }

private:
    // The holders over one plug-in object; the last one terminates it.
    struct Holders {
        std::atomic<int32> count{1};
    };

    FComponentDescription* classDescription;
    FUnknown* plugObject;
    Holders* holders;
    bool initialized = false;
};
