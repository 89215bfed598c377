// `FInterfacePart<Interface, Owner>`: the base of an interface part, a small member object through
// which an owner answers one more interface without deriving from it. Reference counting and
// interface queries go to the owner, so the part and its owner are one object for whoever holds
// either; the part's own operations reach the owner through `owner`. Main thread only, as the
// owner.
#pragma once

#include "sequencer/base/objects/fobject.h"

template <class Interface, class Owner> class FInterfacePart : public Interface {
public:
    explicit FInterfacePart(Owner* owner) : owner(owner) {}
    FInterfacePart(const FInterfacePart&) = delete;
    FInterfacePart& operator=(const FInterfacePart&) = delete;

    tresult queryInterface(const TUID& iid, void** obj) override { return owner->queryInterface(iid, obj); }
    uint32 addRef() override { return owner->addRef(); }
    uint32 release() override { return owner->release(); }

protected:
    ~FInterfacePart() = default;

    Owner* owner;
};
