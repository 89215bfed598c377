// `IEditContext`: what other components (scripting, the kernel command interface, plug-in
// editors) use of an edit context without knowing its class: walk the chain of contexts upward,
// reach the object a context shows, create the context of a container inside it, and convert
// between project seconds and ticks. An `MEditContext` answers it through queryInterface
// (meditcontext.h). Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class IEventObject;

class IEditContext : public FUnknown {
public:
    // {568E4858-9A66-4634-8590-6BA0EECBD20F}
    static constexpr TUID iid = makeTUID(0x568E4858, 0x9A664634, 0x85906BA0, 0xEECBD20F);

    // The edit context of the event behind the pointer inside this one, with the one reference of
    // the new object (the caller owns it); null when the pointer carries no event or the event
    // has no content node.
    virtual IEditContext* createChildContext(FUnknown* event) = 0;
    // The parent's interface, or null; no reference added.
    virtual IEditContext* getParentContext() = 0;
    // The event interface of the object the context shows, or null; no reference added.
    virtual IEventObject* getContextObject() = 0;
    // Ticks at a project second and back, through the project's tempo map; 0 without a project.
    virtual double secondsToTicks(double seconds) = 0;
    virtual double ticksToSeconds(double ticks) = 0;

protected:
    ~IEditContext() = default;
};
