// `FControllerPart<Owner>`, the `IController` interface part an object embeds to be handed out
// as a controller without deriving from the interface. Every operation goes to the owner's member
// of the same name; reference counting and interface queries count on the owner.
//
// The operations that fill skin templates are optional: an owner without `getObject`,
// `setObject`, `createView(name, element)`, `onViewCreated` or `onViewBuilt` answers like a
// controller with no named objects and no custom views (null, false, null, the view, nothing).
// `queryInterface`, `addRef`, `release`, `handleMessage`, `findValue` and `checkCondition` are
// required. Main thread only, as the owner.
#pragma once

#include "sequencer/base/objects/finterfacepart.h"
#include "sequencer/ui/values/controllers/icontroller.h"

template <class Owner> class FControllerPart final : public FInterfacePart<IController, Owner> {
    using FInterfacePart<IController, Owner>::owner;

public:
    using FInterfacePart<IController, Owner>::FInterfacePart;

    int32 handleMessage(FMessage* message) override { return owner->handleMessage(message); }
    UValue* findValue(const char8* name) override { return owner->findValue(name); }
    bool checkCondition(const char8* name) override { return owner->checkCondition(name); }

    FUnknown* getObject(const char8* name) override {
        if constexpr (requires { owner->getObject(name); })
            return owner->getObject(name);
        else
            return nullptr;
    }
    bool setObject(FUnknown* object, const char8* name, bool shared) override {
        if constexpr (requires { owner->setObject(object, name, shared); })
            return owner->setObject(object, name, shared);
        else
            return false;
    }
    UView* createView(const char8* name, UIViewElement* element) override {
        if constexpr (requires { owner->createView(name, element); })
            return owner->createView(name, element);
        else
            return nullptr;
    }
    UView* onViewCreated(UView* view, UIViewElement* element) override {
        if constexpr (requires { owner->onViewCreated(view, element); })
            return owner->onViewCreated(view, element);
        else
            return view;
    }
    void onViewBuilt(UView* view, UIViewElement* element) override {
        if constexpr (requires { owner->onViewBuilt(view, element); }) owner->onViewBuilt(view, element);
    }

    Owner* getOwner() const { return owner; }
};
