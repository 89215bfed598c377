// `IMarkerEvent`, the interface through which views and controllers read and change a marker's
// ID without knowing its class. Every marker event answers it. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class IMarkerEvent : public FUnknown {
public:
    // {0499AB46-4C5F-463D-9BAF-00E704B52D35}
    static constexpr TUID iid = makeTUID(0x0499AB46, 0x4C5F463D, 0x9BAF00E7, 0x04B52D35);

    virtual int32 getID() = 0;
    // Gives the marker a new ID as an undoable edit: editContext must be an edit context whose
    // object is the marker's track (else kInvalidArgument and nothing changes). With a command
    // target the edit is handed to it; without one it is made at once, outside the undo history.
    virtual tresult setID(FUnknown* editContext, int32 id, FUnknown* commandTarget) = 0;

protected:
    ~IMarkerEvent() = default;
};
