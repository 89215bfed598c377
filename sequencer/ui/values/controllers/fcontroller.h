// `FController`, the controller base behind every window, dialog and panel. Skin templates bind
// their controls to its values by name, switch to its sub-controllers and named objects, ask it
// for conditions and custom views, and send it messages; its values tell it (through `notify`)
// when the user edited them. Subclasses override the lookups, the message handler and `notify`.
//
// The controller answers `IController` and `IPlugController` as interface parts that count on the
// object. It keeps a list of named objects, each either a plain pointer or one it holds a
// reference on. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/ui/values/controllers/fcontrollerpart.h"

class CmOrderedArray;

class FController : public CmObject {
public:
    CMOBJECT_CLASS(FController, CmObject)

    FController();
    // The copy holds its own list with a copy of every named object not marked as not copied.
    FController(const FController& other);
    FController& operator=(const FController&) = delete;
    ~FController() override;

    tresult queryInterface(const TUID& iid, void** obj) override;
    CmObject* clone() const override { return new FController(*this); }

    // The operations of `IController` (the interface part calls these); `handleMessage` is the
    // object's own message handler.
    virtual UValue* findValue(const char8* name);
    virtual bool checkCondition(const char8* name);
    // The named object stored under the name, or null.
    virtual FUnknown* getObject(const char8* name);
    // False for a null or empty name.
    virtual bool setObject(FUnknown* object, const char8* name, bool shared);
    virtual UView* createView(const char8* name, UIViewElement* element);
    virtual UView* onViewCreated(UView* view, UIViewElement* element);
    virtual void onViewBuilt(UView* view, UIViewElement* element);

    // The interface parts, no reference added.
    IController* getController() { return &controllerPart; }
    IPlugController* getPlugController() { return &plugControllerPart; }
    // The `FController` behind a controller interface of this module, or null; no reference added.
    static FController* fromInterface(FUnknown* unknown);

protected:
    // Null until the first object is stored.
    CmOrderedArray* namedObjects;

private:
    class PlugControllerPart : public IPlugController {
    public:
        explicit PlugControllerPart(FController* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return owner->queryInterface(iid, obj);
        }
        uint32 addRef() override { return owner->addRef(); }
        uint32 release() override { return owner->release(); }
        IValuePlug* getPlugValue(const char8* name) override;

    private:
        FController* owner;
    };

    FControllerPart<FController> controllerPart{this};
    PlugControllerPart plugControllerPart{this};
};
