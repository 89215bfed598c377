// `UPluginController`: the controller a module's templates are built with: it passes every
// question and message to the caller's controller (one reference held, through an embedded
// `FDelegatingController`) and answers as that one does, storing named objects included; without
// a caller it answers like an empty controller.
//
// Main thread only.
#pragma once

#include "sequencer/ui/values/controllers/fcontroller.h"
#include "sequencer/ui/values/controllers/fdelegatingcontroller.h"

class UPluginController : public FController {
public:
    CMOBJECT_CLASS(UPluginController, FController)

    explicit UPluginController(IController* caller = nullptr);
    UPluginController(const UPluginController& other);
    UPluginController& operator=(const UPluginController&) = delete;
    ~UPluginController() override;

    CmObject* clone() const override { return new UPluginController(*this); }

    IController* getCaller() const { return caller.getTarget(); }

    int32 handleMessage(FMessage* message) override;
    UValue* findValue(const char8* name) override;
    bool checkCondition(const char8* name) override;
    FUnknown* getObject(const char8* name) override;
    bool setObject(FUnknown* object, const char8* name, bool shared) override;
    UView* createView(const char8* name, UIViewElement* element) override;
    UView* onViewCreated(UView* view, UIViewElement* element) override;
    void onViewBuilt(UView* view, UIViewElement* element) override;

private:
    // The caller's controller; its references count on this object.
    class CallerPart : public FDelegatingController {
    public:
        explicit CallerPart(UPluginController* owner) : owner(owner) {}
        uint32 addRef() override { return owner->addRef(); }
        uint32 release() override { return owner->release(); }

    private:
        UPluginController* owner;
    };
    CallerPart caller{this};
};
