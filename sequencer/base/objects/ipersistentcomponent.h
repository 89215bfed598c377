// The persistence interface of components that are known only by class id.
//
// A component answers it when its state can be kept in an attribute tree; the delegating wrapper
// and the class factory's stored-name lookup ask for it. Called on the thread that owns the
// component (in practice the main thread).
#pragma once

#include "sequencer/base/objects/fobject.h"

// The attribute interface part of an attribute tree.
class IAttributeStore;

class IPersistentComponent : public FUnknown {
public:
    // {BA1A4637-3C9F-46D0-A65D-BA0EB85DA829}
    static constexpr TUID iid = makeTUID(0xBA1A4637, 0x3C9F46D0, 0xA65DBA0E, 0xB85DA829);

    virtual tresult getClassId(TUID& classId) = 0;
    // Writes the component's state into the attributes.
    virtual tresult getState(IAttributeStore* attributes) = 0;
    // Restores the component's state from the attributes.
    virtual tresult setState(IAttributeStore* attributes) = 0;

protected:
    ~IPersistentComponent() = default;
};
