// The controller interfaces that skin builders, dialogs and plug-ins call by slot:
//
// - `IController`, the object behind a window, dialog or panel: it answers messages, publishes
//   values by name, answers named conditions, hands out sub-controllers and named objects, and
//   takes part in building a view tree from a template;
// - `IPlugController`, which hands out a published value's plug interface.
//
// Adding or dropping a reference through either counts on the object that carries it. Main
// thread only, as the controllers themselves.
#pragma once

#include "sequencer/base/objects/fobject.h"

#include <atomic>

class FMessage;
class IValuePlug;
class UIViewElement;
class UValue;
class UView;

class IController : public FUnknown {
public:
    // {61E8B7A2-C001-4A7E-8274-058E930171CD}
    static constexpr TUID iid = makeTUID(0x61E8B7A2, 0xC0014A7E, 0x8274058E, 0x930171CD);
    // The component category of controllers the component registry creates by class name.
    static constexpr const char8* kComponentCategory = "IController";

    // 0 not handled, 1 handled; a controller group also answers 2 (a child handled it and the
    // others were asked as well).
    virtual int32 handleMessage(FMessage* message) = 0;
    // The value published under the name, or null; no reference added.
    virtual UValue* findValue(const char8* name) = 0;
    // A named condition of a skin template.
    virtual bool checkCondition(const char8* name) = 0;
    // A sub-controller or named object; no reference added.
    virtual FUnknown* getObject(const char8* name) = 0;
    // Stores the object under the name (shared: the controller holds a reference of its own);
    // null removes the entry.
    virtual bool setObject(FUnknown* object, const char8* name, bool shared) = 0;
    // A custom view for a named placeholder of a template, or null.
    virtual UView* createView(const char8* name, UIViewElement* element) = 0;
    // Called for each child view built, before it is added; the view returned is added (null: none).
    virtual UView* onViewCreated(UView* view, UIViewElement* element) = 0;
    // Called when a view is finished.
    virtual void onViewBuilt(UView* view, UIViewElement* element) = 0;

    // Told of every controller as it goes away, so that what is kept for a controller by its
    // address (the skin's "local" values) goes with it and no later controller at the same address
    // finds it. One listener; null stops the notices.
    using GoneListener = void (*)(IController* gone);
    // Controllers may go on any thread: the listener decides what it does there.
    static void setGoneListener(GoneListener listener) { goneListener().store(listener); }

protected:
    ~IController() {
        if (GoneListener listener = goneListener().load()) listener(this);
    }

private:
    static std::atomic<GoneListener>& goneListener() {
        static std::atomic<GoneListener> listener{nullptr};
        return listener;
    }
};

class IPlugController : public FUnknown {
public:
    // {B08C9B01-B808-459F-8916-F3C844E358B1}
    static constexpr TUID iid = makeTUID(0xB08C9B01, 0xB808459F, 0x8916F3C8, 0x44E358B1);

    // The plug interface of the value published under the name with a reference added, or null.
    virtual IValuePlug* getPlugValue(const char8* name) = 0;

protected:
    ~IPlugController() = default;
};
