// The application's host interface, handed to plug-in modules: the service request by class id.
//
// The application object implements it; modules reach it through the host context their factory
// is given. The created service belongs to the caller (one reference). Called on the main thread.
#pragma once

#include "sequencer/base/objects/fobject.h"

class IHostContext : public FUnknown {
public:
    // {DF13C6E4-0F2D-47F1-9903-599CDA91DBB7}
    static constexpr TUID iid = makeTUID(0xDF13C6E4, 0x0F2D47F1, 0x9903599C, 0xDA91DBB7);

    // kResultOk with the new object when the class factory made one, kResultFalse with null otherwise.
    virtual tresult requestService(const TUID& classId, void** obj) = 0;

protected:
    ~IHostContext() = default;
};
