// `CmDelegatingUnknown`: a registered object that stands for a component known only by class id.
//
// It forwards interface queries to the component (the outer object, on which it holds one
// reference) and stores the component's class id and state in archives and attribute trees, so
// that such components can sit in the object model's containers and be saved with them. Its
// storage goes through the persistence layer's `IBaseStorage`. Used by one thread at a time.
#pragma once

#include "sequencer/base/objects/fobject.h"

class CmDelegatingUnknown;

// An object that is told when a wrapper starts and stops standing for it.
class CmDelegatingInner : public CmObject {
public:
    virtual void attach(CmDelegatingUnknown* wrapper) = 0;
    virtual void detach(CmDelegatingUnknown* wrapper) = 0;
};

class CmDelegatingUnknown : public CmObject {
public:
    CMOBJECT_CLASS(CmDelegatingUnknown, CmObject)

    // The attribute tree that holds the component's state.
    static constexpr const char8* kStateKey = "ObjData";

    // Adds a reference to outer; tells inner (no reference) that this wrapper is attached.
    explicit CmDelegatingUnknown(FUnknown* outer = nullptr, CmDelegatingInner* inner = nullptr);
    // Stands for the same component (one more reference), without inner.
    CmDelegatingUnknown(const CmDelegatingUnknown& other);
    ~CmDelegatingUnknown() override;

    // Handed to the component; a wrapper without one answers kNoInterface.
    tresult queryInterface(const TUID& iid, void** obj) override;
    // Equal to another wrapper that stands for the same component; a wrapper without a component
    // equals only itself.
    bool isEqual(const CmObject* other) const override;
    CmObject* clone() const override;
    CMOBJECT_DECLARE_STORAGE_OPS

    // The component, without a reference; may be null.
    FUnknown* getOuter() const { return outer; }

private:
    // Releases the current component and creates the one with classId (it may be null).
    void replaceOuter(const TUID& classId);

    FUnknown* outer;
    CmDelegatingInner* inner;
};
