// `Plux::FObject`: the small object base of the plug-in base classes, which build both into the
// program and into plug-in modules that link nothing of the program.
//
// An object lives on the heap with one reference from its creator; `addRef` and `release` are
// atomic and safe from any thread, the last `release` deletes it. `queryInterface` answers
// `FUnknown`, `IDependent` and this module's object id; a derived class answers its interfaces
// first and passes the rest on (`PLUX_QUERY`). The type test walks the chain of class names
// (`PLUX_OBJECT_TYPE`). Dependents (held without a reference) are told of changes directly by
// `notifyChanged`, on the caller's thread; everything but reference counting is used by one
// thread at a time (the main thread).
#pragma once

#include "sequencer/plugins/sdk/ipluxinterfaces.h"

#include <atomic>
#include <vector>

namespace Plux {

class FObject : public IDependent {
public:
    // The id that asks an interface pointer for the object itself. It is made anew each time the
    // module starts, so an object of another module (with its own copy of this base) never
    // answers it.
    static const TUID iid;

    FObject() = default;
    FObject(const FObject&) : FObject() {}
    FObject& operator=(const FObject&) { return *this; }
    virtual ~FObject() = default;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override;
    uint32 release() override;
    void update(FUnknown* changed, int32 message) override;

    virtual const char8* getClassName() const { return "FObject"; }
    // True when name is this class's name or, with checkBases, an ancestor's; null gives false.
    virtual bool isTypeOf(const char8* name, bool checkBases = true) const;
    // Tells every dependent (update with this object and the message), in the order they came.
    virtual void notifyChanged(int32 message);

    void addDependent(IDependent* dependent);
    void removeDependent(IDependent* dependent);
    int32 countDependents() const { return static_cast<int32>(dependents.size()); }

    int32 getRefCount() const { return refCount.load(std::memory_order_relaxed); }

    static bool classNameIs(const char8* name, const char8* className);
    // The object of this module behind an interface pointer, or null; adds no reference.
    static FObject* fromUnknown(FUnknown* unknown);

private:
    std::atomic<int32> refCount{1};
    std::vector<IDependent*> dependents;
};

} // namespace Plux

// Class name and type test of a class below `Plux::FObject`; `Parent` continues the chain.
#define PLUX_OBJECT_TYPE(NameText, Parent)                                                                   \
    const char8* getClassName() const override {                                                             \
        return NameText;                                                                                     \
    }                                                                                                        \
    bool isTypeOf(const char8* name, bool checkBases = true) const override {                                \
        return ::Plux::FObject::classNameIs(name, NameText) || (checkBases && Parent::isTypeOf(name, true)); \
    }

// The reference counting of a class that adds interfaces to a `Plux::FObject` base.
#define PLUX_REFCOUNT                                                                                        \
    uint32 addRef() override {                                                                               \
        return ::Plux::FObject::addRef();                                                                    \
    }                                                                                                        \
    uint32 release() override {                                                                              \
        return ::Plux::FObject::release();                                                                   \
    }

// Inside a queryInterface: answers Interface with this object's part when iid names it.
#define PLUX_QUERY(iidArg, obj, Interface)                                                                   \
    if ((iidArg) == Interface::iid) {                                                                        \
        addRef();                                                                                            \
        *(obj) = static_cast<Interface*>(this);                                                              \
        return kResultOk;                                                                                    \
    }
