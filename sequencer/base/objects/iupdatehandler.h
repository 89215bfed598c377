// Interfaces of the process-wide update handler: who watches which object, and the delivery
// of immediate and deferred change notifications to those dependents.
//
// Implemented once by `UpdateHandler`; `FObject` reaches it through
// `FObject::getUpdateHandler`. Every operation may be called from any thread. The handler
// holds bare pointers: a dependent removes its registrations before it goes away.
#pragma once

#include "sequencer/base/objects/fobject.h"

class IUpdateHandler : public FUnknown {
public:
    // {F5246D56-8654-4D60-B026-AFB57B697B37}
    static constexpr TUID iid = makeTUID(0xF5246D56, 0x86544D60, 0xB026AFB5, 0x7B697B37);

    // kResultFalse when the object's identity or the dependent is null.
    virtual tresult addDependent(FUnknown* object, IDependent* dependent) = 0;
    // A null object means every object, a null dependent every dependent of the object;
    // both null gives kResultFalse.
    virtual tresult removeDependent(FUnknown* object, IDependent* dependent) = 0;
    // Delivers at once; kResultOk when at least one dependent heard it.
    virtual tresult triggerUpdates(FUnknown* object, int32 message) = 0;
    // Queues the change for the next delivery; kResultFalse for a null object.
    virtual tresult deferUpdates(FUnknown* object, int32 message) = 0;

protected:
    ~IUpdateHandler() = default;
};

class IUpdateManager : public FUnknown {
public:
    // {030B780C-D6E6-418D-8CE0-0BC209C834D4}
    static constexpr TUID iid = makeTUID(0x030B780C, 0xD6E6418D, 0x8CE00BC2, 0x09C834D4);

    // Drops every queued change of the object.
    virtual tresult cancelDeferedChanges(FUnknown* object) = 0;
    // Delivers the queued changes of the object, or of all objects when it is null.
    virtual tresult deliverDeferedChanges(FUnknown* object) = 0;

protected:
    ~IUpdateManager() = default;
};
