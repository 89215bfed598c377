// `UPluginController`: the controller a module's templates are built with: it passes every
// question and message to the caller's controller (one reference held) and answers as that one
// does; without a caller it answers like an empty controller.
//
// Main thread only.
#pragma once

#include "sequencer/ui/values/controllers/fcontroller.h"

class IController;

class UPluginController : public FController {
public:
    CMOBJECT_CLASS(UPluginController, FController)

    explicit UPluginController(IController* caller = nullptr);
    UPluginController(const UPluginController& other);
    UPluginController& operator=(const UPluginController&) = delete;
    ~UPluginController() override;

    CmObject* clone() const override { return new UPluginController(*this); }

    IController* getCaller() const { return caller; }

    int32 handleMessage(FMessage* message) override;
    UValue* findValue(const char8* name) override;
    bool checkCondition(const char8* name) override;
    FUnknown* getObject(const char8* name) override;
    bool setObject(FUnknown* object, const char8* name, bool shared) override;
    UView* createView(const char8* name, UIViewElement* element) override;
    UView* onViewCreated(UView* view, UIViewElement* element) override;
    void onViewBuilt(UView* view, UIViewElement* element) override;

private:
    IController* caller;
};
