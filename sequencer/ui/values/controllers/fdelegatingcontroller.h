// `FDelegatingController`, a controller interface that passes every controller operation on to
// another controller, its target, which the owner may exchange at any time. An object embeds it
// when it must be handed to the skin builder as a controller while the answers come from the
// controller it currently stands for.
//
// It has no reference count of its own: the embedding object supplies `addRef` and `release` and
// counts on itself. It holds one reference on its target while one is set. Storing named objects
// through it is refused, so a target's objects never change behind its back. Main thread only.
#pragma once

#include "sequencer/ui/values/controllers/icontroller.h"

class FDelegatingController : public IController {
public:
    explicit FDelegatingController(IController* target = nullptr);
    virtual ~FDelegatingController();
    FDelegatingController(const FDelegatingController&) = delete;
    FDelegatingController& operator=(const FDelegatingController&) = delete;

    // Moves the held reference from the current target to the new one (null: none).
    void setTarget(IController* target);
    // No reference added.
    IController* getTarget() const { return target; }

    // Itself for the object and controller ids (adding a reference through the embedding
    // object); any other id is the target's answer; without a target null and kNoInterface.
    tresult queryInterface(const TUID& iid, void** obj) override;

    int32 handleMessage(FMessage* message) override;
    UValue* findValue(const char8* name) override;
    bool checkCondition(const char8* name) override;
    FUnknown* getObject(const char8* name) override;
    // Always false; nothing is stored.
    bool setObject(FUnknown* object, const char8* name, bool shared) override;
    UView* createView(const char8* name, UIViewElement* element) override;
    UView* onViewCreated(UView* view, UIViewElement* element) override;
    void onViewBuilt(UView* view, UIViewElement* element) override;

private:
    IController* target;
};
